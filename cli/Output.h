#pragma once
// How kelpack reports: results on standard output, every write of it checked; errors and
// warnings on stderr, each prefixed "kelpack: ".

#include <cstddef>
#include <string>

namespace kelpack {

// printf to standard output. A failed write is remembered with its cause for
// FinishStandardOutput; the command goes on.
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Flushes standard output. False, after reporting "kelpack: standard output: <reason>", when
// any write to it failed: output that did not arrive is an error, as with a full disk.
bool FinishStandardOutput();

void PrintError(const std::string& message);
void PrintWarning(const std::string& message);

// The text with control characters written as escapes (\n, \t, \xNN), so that one value
// stays on one line of a listing.
std::string Printable(const std::string& text);

// "1 item", "3 items"; `plural` for the words that do not just add an "s" ("entries").
std::string Count(size_t count, const std::string& singular, const std::string& plural = "");

}  // namespace kelpack
