/*
 * Keeps the player's wine prefix on disk and builds the sandbox requests and mounts that use it.
 * NeedsSetUp decides whether SetUp's wineboot run is needed. After that run ends, FinishSetUp
 * removes drive Z: and makes the mount points, and DiscardUnfinished drops a prefix that never got
 * its registry. Before each program, InstallHelper copies the helper in and ProgramMounts rebuilds
 * the scratch copy of the user folders, which Clean removes again.
 */
#include "WinePrefix.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FileRemoval.h"

namespace kel::platform {

namespace fs = std::filesystem;

namespace {

// These are appended straight to FFolder, which is why the constructor strips trailing slashes:
// "/p/" would otherwise give "/p//drive_c/lesson".
constexpr char kLessonFolder[] = "/drive_c/lesson";
constexpr char kHelperFolder[] = "/drive_c/kelplayer";
constexpr char kUsersFolder[] = "/drive_c/users";
constexpr char kTempFolder[] = "/drive_c/windows/temp";

// A missing or unreadable file reads as an empty string, so a missing installed helper or stamp
// simply compares as different.
std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A lone "/" is kept so the root stays a path; "/a/b//" becomes "/a/b".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

WinePrefix::WinePrefix(std::string folder, std::string scratch)
    : FFolder(WithoutTrailingSlash(std::move(folder))),
      FScratch(WithoutTrailingSlash(std::move(scratch))) {}

// wine brings a prefix up to date when the modification time of its wine.inf differs from the
// one the prefix recorded; it would do so in the program's run, where the prefix is read-only.
bool WinePrefix::NeedsSetUp(const std::string& wine) const {
    // No registry, or no lesson mount point, means a set-up that never finished.
    if (!fs::exists(FFolder + "/system.reg") || !fs::exists(FFolder + kLessonFolder))
        return true;
    std::error_code error;
    // canonical follows links, so a PATH entry such as a link to <prefix>/bin/wine resolves to
    // <prefix>/share/wine/wine.inf two levels up.
    const fs::path command = fs::canonical(wine, error);
    struct stat info {};
    const fs::path inf = command.parent_path().parent_path() / "share" / "wine" / "wine.inf";
    // Without a readable wine.inf nothing shows the prefix to be stale, so an existing prefix is
    // kept.
    if (error || ::stat(inf.c_str(), &info) != 0)
        return false;
    // Trailing newline and spaces are trimmed so a stamp of "12345\n" compares equal to to_string
    // of a modification time of 12345.
    std::string stamp = Contents(FFolder + "/.update-timestamp");
    while (!stamp.empty() && (stamp.back() == '\n' || stamp.back() == ' '))
        stamp.pop_back();
    // A stamp of "disable" keeps wine from updating the prefix, so no set-up is needed then
    // either.
    return stamp != "disable" && stamp != std::to_string(info.st_mtime);
}

SandboxRequest WinePrefix::SetUp(const std::string& wine,
                                 const std::vector<std::string>& environment) const {
    std::error_code error;
    // The folder must exist before it can be mounted; errors here are dropped.
    fs::create_directories(FFolder, error);
    std::vector<std::string> variables = environment;
    // Points wineboot at this prefix instead of the user's.
    variables.push_back("WINEPREFIX=" + FFolder);
    // The prefix is the working folder and the only writable mount, at the same path at which
    // ProgramMounts later mounts it read-only.
    return {{wine, "wineboot"},
            FFolder,
            {{SandboxMount::ReadWrite, FFolder, FFolder}},
            variables,
            false,
            true,
            -1,
            -1};
}

void WinePrefix::FinishSetUp() const {
    // Without dosdevices/z: the prefix has no drive Z:, the drive through which the whole file
    // system would be reachable.
    RemoveTree(FFolder + "/dosdevices/z:");
    std::error_code error;
    // Made now, while the prefix is writable: in a program's run it is read-only and they could
    // not be made.
    fs::create_directories(FFolder + kLessonFolder, error);
    fs::create_directories(FFolder + kHelperFolder, error);
}

void WinePrefix::DiscardUnfinished() const {
    // system.reg is the same mark NeedsSetUp checks first.
    if (!fs::exists(FFolder + "/system.reg"))
        RemoveTree(FFolder);
}

std::string WinePrefix::InstallHelper(const std::string& helper) const {
    const std::string installed =
        FFolder + kHelperFolder + "/" + fs::path(helper).filename().string();
    // Whole contents are compared, so an unchanged helper is not copied again.
    if (Contents(installed) != Contents(helper)) {
        std::error_code error;
        fs::create_directories(FFolder + kHelperFolder, error);
        fs::copy_file(helper, installed, fs::copy_options::overwrite_existing, error);
    }
    return installed;
}

std::string WinePrefix::LessonPath(const std::string& workFolder, const std::string& file) const {
    // The added "/" keeps "/work2/x" from matching a work folder "/work". With "/w/" and
    // "/w/a/b.exe" the result is FFolder + "/drive_c/lesson/a/b.exe"; a file outside the work
    // folder comes back unchanged.
    const std::string work = WithoutTrailingSlash(workFolder) + "/";
    if (file.compare(0, work.size(), work) != 0)
        return file;
    return FFolder + kLessonFolder + "/" + file.substr(work.size());
}

std::vector<SandboxMount> WinePrefix::ProgramMounts(const std::string& workFolder) const {
    // Emptying the scratch first keeps one program's changes to the user folders from reaching the
    // next.
    Clean();
    std::error_code error;
    const std::string users = FScratch + "/users";
    fs::create_directories(FScratch, error);
    fs::copy(FFolder + kUsersFolder, users,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    // Copy errors are ignored; this makes sure the mount's source exists even when the prefix had
    // no user folders.
    fs::create_directories(users, error);
    // The last three targets lie inside FFolder, over the read-only prefix.
    return {{SandboxMount::ReadOnly, FFolder, FFolder},
            {SandboxMount::ReadWrite, users, FFolder + kUsersFolder},
            {SandboxMount::Empty, "", FFolder + kTempFolder},
            {SandboxMount::ReadWrite, WithoutTrailingSlash(workFolder), FFolder + kLessonFolder}};
}

void WinePrefix::Clean() const {
    RemoveTree(FScratch);
}

}  // namespace kel::platform
