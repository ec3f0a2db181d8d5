// The error report's text, and the guard that reports an escaped error.

#include <gtest/gtest.h>

#include "GeneralErrorReport.h"

namespace kel::test {
namespace {

// Each case pairs a message with the text expected back: a full stop is added only when the last
// character sorts after '.', so 'e', '/', '2' and the Chinese endings get one, while ')', ',', '!'
// and '.' itself do not; an empty message stays empty.
TEST(ErrorReportText, AFullStopFollowsALastCharacterThatSortsAfterTheDot) {
    const struct {
        const char* What;
        const char* Shown;
    } cases[] = {
        {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
        {"List index out of bounds (5)", "List index out of bounds (5)"},
        {"already ended.", "already ended."},
        {"Could not convert variant of type (Null) into type (String)",
         "Could not convert variant of type (Null) into type (String)"},
        {"ends in a comma,", "ends in a comma,"},
        {"ends in a slash/", "ends in a slash/."},
        {"version 12", "version 12."},
        {"ends in a bang!", "ends in a bang!"},
        {"真的吗？", "真的吗？."},
        {"文件不存在", "文件不存在."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorReportText(c.What), c.Shown) << c.What;
}

TEST(RunGuarded, ReportsTheEscapedErrorAndGoesOn) {
    std::vector<std::string> reports;
    SetErrorReporter([&reports](const std::string& text) { reports.push_back(text); });
    bool after = false;
    // The message ends in ')', which sorts before '.', so the report keeps it unchanged.
    RunGuarded([] { throw std::runtime_error("List index out of bounds (5)"); });
    // This runs only if the earlier escaped error was caught and reported, not left to end the
    // test.
    RunGuarded([&after] { after = true; });
    // Cleared before the checks, so nothing later reports into this test's local vector.
    SetErrorReporter({});
    EXPECT_EQ(reports, std::vector<std::string>{"List index out of bounds (5)"});
    EXPECT_TRUE(after);
}

}  // namespace
}  // namespace kel::test
