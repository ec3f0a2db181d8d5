// Choosing a presenter by the file's extension.

#include "ContentType.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

// An extension matches when it is a case-insensitive prefix of a listed type, so "SW", "s" and
// "jp" still match but "jpeg" does not; the empty extension after a final dot matches the first
// list, Flash.
TEST(PresenterFor, TheFirstTypeListHoldingTheExtensionDecides) {
    const struct {
        const char* Path;
        TPresenter Expected;
    } cases[] = {
        {"/w/a.swf", TPresenter::Flash},        {"/w/a.SW", TPresenter::Flash},
        {"/w/a.s", TPresenter::Flash},          {"/w/ends in dot.", TPresenter::Flash},
        {"/w/a.bmp", TPresenter::Picture},      {"/w/a.JPG", TPresenter::Picture},
        {"/w/a.jp", TPresenter::Picture},       {"/w/a.bm", TPresenter::Picture},
        {"/w/a.avi", TPresenter::Video},        {"/w/a.Wmv", TPresenter::Video},
        {"/w/a.wm", TPresenter::Video},         {"/w/a.exe", TPresenter::LessonProgram},
        {"/w/a.ex", TPresenter::LessonProgram}, {"/w/a.html", TPresenter::Browser},
        {"/w/a.htm", TPresenter::Browser},      {"/w/a.doc", TPresenter::Browser},
        {"/w/a.flv", TPresenter::FlashVideo},   {"/w/a.fl", TPresenter::FlashVideo},
        {"/w/a.jpeg", TPresenter::None},        {"/w/a.png", TPresenter::None},
        {"/w/a.mp3", TPresenter::None},         {"/w/a.bmp.txt", TPresenter::None},
        {"/w/no extension", TPresenter::None},  {"/w.swf/no extension", TPresenter::None},
        {"/w/课件.SWF", TPresenter::Flash},
    };
    // Only the last path component counts: the dot in "/w.swf" is ignored, and in "a.bmp.txt" only
    // "txt" is taken.
    for (const auto& c : cases)
        EXPECT_EQ(PresenterFor(c.Path), c.Expected) << c.Path;
}

TEST(ShownTypes, EachTypeOfTheListsIsShownByItsPresenter) {
    const std::vector<std::string> expected{".SWF", ".BMP",  ".JPG", ".AVI", ".WMV",
                                            ".EXE", ".HTML", ".DOC", ".FLV"};
    // The list is upper case with leading dots in a fixed order, and every entry, put after "a",
    // must reach a presenter.
    EXPECT_EQ(ShownTypes(), expected);
    for (const std::string& type : ShownTypes())
        EXPECT_NE(PresenterFor("a" + type), TPresenter::None) << type;
}

}  // namespace
}  // namespace kel
