/*
 * Maps a lesson file to its presenter through one table of extension lists: the upper-cased
 * extension is looked up as a substring of each list in turn, and ShownTypes splits the same
 * lists, so both follow one order.
 */
#include "ContentType.h"

#include <array>
#include <utility>

#include "PathUtil.h"

namespace kel {

namespace {

// Each list is its extensions run together, each with its leading dot; the first list containing
// the extension wins, so order decides.
const std::array<std::pair<const char*, TPresenter>, 6> kTypeLists{{
    {".SWF", TPresenter::Flash},
    {".BMP.JPG", TPresenter::Picture},
    {".AVI.WMV", TPresenter::Video},
    {".EXE", TPresenter::LessonProgram},
    {".HTML.DOC", TPresenter::Browser},
    {".FLV", TPresenter::FlashVideo},
}};

}  // namespace

std::string FileExtension(const std::string& path) {
    std::string name = LastPathComponent(path);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string extension = name.substr(dot);
    // Only ASCII letters change, so ".jpg" becomes ".JPG" while other bytes pass as they are.
    for (char& c : extension)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return extension;
}

TPresenter PresenterFor(const std::string& path) {
    std::string extension = FileExtension(path);
    if (extension.empty())
        return TPresenter::None;
    for (const auto& [list, presenter] : kTypeLists)
        if (std::string(list).find(extension) != std::string::npos)
            return presenter;
    return TPresenter::None;
}

std::vector<std::string> ShownTypes() {
    std::vector<std::string> types;
    for (const auto& entry : kTypeLists) {
        const std::string list = entry.first;
        for (size_t start = 0; start < list.size();) {
            // Searching from start + 1 skips the current dot; npos makes substr take the rest, so
            // ".BMP.JPG" gives ".BMP" then ".JPG".
            const size_t next = list.find('.', start + 1);
            types.push_back(list.substr(start, next - start));
            start = next == std::string::npos ? list.size() : next;
        }
    }
    return types;
}

}  // namespace kel
