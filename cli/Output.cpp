#include "Output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Error.h"

namespace kelpack {

namespace {

// The cause of the first failed write to standard output; 0 while every write succeeded.
int gStdoutError = 0;

void NoteStdoutFailure() {
    if (gStdoutError == 0)
        gStdoutError = errno != 0 ? errno : EIO;
}

}  // namespace

void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    errno = 0;
    if (std::vprintf(format, args) < 0)
        NoteStdoutFailure();
    va_end(args);
}

bool FinishStandardOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        NoteStdoutFailure();
    if (gStdoutError == 0)
        return true;
    std::fprintf(stderr, "kelpack: standard output: %s\n", std::strerror(gStdoutError));
    return false;
}

void PrintError(const std::string& message) {
    // What went before goes out before the error, so a terminal shows both in order.
    if (std::fflush(stdout) != 0)
        NoteStdoutFailure();
    std::fprintf(stderr, "kelpack: %s\n", message.c_str());
}

void PrintWarning(const std::string& message) {
    PrintError("warning: " + message);
}

std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (byte < 0x20 || byte == 0x7F)
            out += kel::Format("\\x%02X", byte);
        else
            out += c;
    }
    return out;
}

std::string Count(size_t count, const std::string& singular, const std::string& plural) {
    const std::string& word = count == 1 ? singular : !plural.empty() ? plural : singular + "s";
    return kel::Format("%zu %s", count, word.c_str());
}

}  // namespace kelpack
