#include "Progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Error.h"

namespace kelpack {

namespace {

constexpr int kBarWidth = 30;
constexpr int kShortestBar = 10;
constexpr int kDefaultColumns = 80;

double MiB(uint64_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

int TerminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return kDefaultColumns;
}

// The code point of the UTF-8 sequence at `text[i]`, and how many bytes it takes; a byte that
// begins no valid sequence stands for itself.
char32_t DecodeAt(const std::string& text, size_t i, size_t& length) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char first = byte(i);
    length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (i + length > text.size())
        length = 1;
    if (length == 1)
        return first;
    char32_t code = first & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
        code = code << 6 | (byte(i + k) & 0x3F);
    return code;
}

// Columns a code point takes on a terminal: two for East Asian wide and full-width characters
// (lesson names are mostly Chinese), none for combining marks, one otherwise.
int ColumnsOf(char32_t c) {
    if ((c >= 0x300 && c <= 0x36F) || (c >= 0x200B && c <= 0x200F))
        return 0;
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

int ColumnsOf(const std::string& text) {
    int columns = 0;
    size_t length = 1;
    for (size_t i = 0; i < text.size(); i += length)
        columns += ColumnsOf(DecodeAt(text, i, length));
    return columns;
}

// The label cut to `columns`, keeping its end (a file name is told apart by its end) after an
// ellipsis.
std::string Fitted(const std::string& label, int columns) {
    if (ColumnsOf(label) <= columns)
        return label;
    if (columns <= 0)
        return {};
    // Code point starts, so that the cut never splits a character.
    std::vector<size_t> starts;
    size_t length = 1;
    for (size_t i = 0; i < label.size(); i += length) {
        DecodeAt(label, i, length);
        starts.push_back(i);
    }
    int used = 1;  // the ellipsis
    size_t keep = label.size();
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        const int width = ColumnsOf(DecodeAt(label, *it, length));
        if (used + width > columns)
            break;
        used += width;
        keep = *it;
    }
    return "\u2026" + label.substr(keep);
}

}  // namespace

ProgressBar::ProgressBar() : FEnabled(isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() {
    Finish();
}

void ProgressBar::Update(const std::string& label, uint64_t done, uint64_t total) {
    if (!FEnabled || total < kProgressThreshold)
        return;
    if (FActive && label != FLabel)
        Finish();
    FActive = true;
    FLabel = label;
    const int permille = static_cast<int>(done >= total ? 1000 : done * 1000 / total);
    // Redraw only when the bar changes visibly; callbacks come for every chunk.
    if (permille == FShownPermille)
        return;
    FShownPermille = permille;
    // The figures as wide as they will ever get, so that the line never grows past the width.
    const std::string figures =
        kel::Format(" %3d%% %.1f/%.1f MiB", permille / 10, MiB(done), MiB(total));
    const int widest =
        static_cast<int>(kel::Format(" 100%% %.1f/%.1f MiB", MiB(total), MiB(total)).size());
    // The last column stays free: writing into it makes some terminals wrap.
    const int room = TerminalColumns() - 1 - 2 - 3 - widest;  // indent, " [" and "]"
    const int labelColumns = ColumnsOf(label);
    const int bar =
        std::clamp(room - labelColumns, std::min(kShortestBar, std::max(room, 0)), kBarWidth);
    const std::string shown = Fitted(label, room - bar);
    const int filled = permille * bar / 1000;
    std::fprintf(stderr, "\r  %s [%s%s]%s", shown.c_str(),
                 std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(bar - filled), ' ').c_str(), figures.c_str());
    std::fflush(stderr);
}

void ProgressBar::Finish() {
    if (!FActive)
        return;
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
    FActive = false;
    FShownPermille = -1;
}

}  // namespace kelpack
