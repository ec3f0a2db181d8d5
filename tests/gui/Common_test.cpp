// The start-up helpers: the private temporary folder, deleting without following links, the
// program's resources, the one-instance channel and the bundle threshold.

#include "Common.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include "ElfImage.h"
#include "Error.h"
#include "TestUtil.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// Owner used to give a folder away in the "someone else's" case.
constexpr uid_t kNobody = 65534;

// Points TMPDIR somewhere else for one test.
class ScopedTmpDir {
  public:
    // Remembers whether TMPDIR was set at all, so the destructor can restore it or unset it; an
    // empty value and no value are told apart.
    explicit ScopedTmpDir(const std::string& value) {
        const char* old = std::getenv("TMPDIR");
        FHadOld = old != nullptr;
        FOld = old ? old : "";
        setenv("TMPDIR", value.c_str(), 1);
    }
    ~ScopedTmpDir() {
        if (FHadOld)
            setenv("TMPDIR", FOld.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

  private:
    bool FHadOld;
    std::string FOld;
};

TEST(TempDir, IsAPrivateFolderUnderTmpdir) {
    TempFolder base;
    // TMPDIR ends in a slash, yet the expected folder has a single one.
    ScopedTmpDir tmp(base.Path().string() + "/");
    const std::string folder = base.Path().string() + "/kelplayer-" + std::to_string(geteuid());
    EXPECT_EQ(GetTempDir(), folder + "/");
    struct stat info;
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    // Only the permission bits are compared: owner-only 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(GetTempDir(), folder + "/");  // an existing private folder is taken as it is
}

TEST(TempDir, RefusesFoldersOthersCouldRedirect) {
    // Each case puts something at the folder's place; Reason is text the error message must
    // contain.
    const struct {
        const char* Name;
        void (*Make)(const fs::path& folder, const fs::path& elsewhere);
        const char* Reason;
    } cases[] = {
        {"symbolic link",
         [](const fs::path& folder, const fs::path& elsewhere) {
             // The target itself is private, so only the link is there to refuse.
             fs::create_directory(elsewhere);
             chmod(elsewhere.c_str(), 0700);
             fs::create_directory_symlink(elsewhere, folder);
         },
         "symbolic link"},
        {"open to the group",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directory(folder);
             chmod(folder.c_str(), 0770);
         },
         "0700"},
        {"a file", [](const fs::path& folder, const fs::path&) { std::ofstream(folder) << "x"; },
         "not a folder"},
        {"someone else's",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directory(folder);
             chmod(folder.c_str(), 0700);
             // As a normal user chown fails; the folder is removed and the check below skips the
             // case.
             if (chown(folder.c_str(), kNobody, kNobody) != 0)
                 fs::remove(folder);  // only root can give a folder away; nothing to refuse then
         },
         "another user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder base;
        // Unlike the first test, TMPDIR has no trailing slash here.
        ScopedTmpDir tmp(base.Path().string());
        const fs::path folder = base.Path() / ("kelplayer-" + std::to_string(geteuid()));
        c.Make(folder, base.Path() / "other");
        // symlink_status does not follow a link, so the link case counts as present.
        if (!fs::exists(fs::symlink_status(folder)))
            continue;
        try {
            GetTempDir();
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find(c.Reason), std::string::npos) << error.what();
        }
    }
}

TEST(ShellDelete, DeletesFoldersFilesAndShellPatternsWithoutFollowingLinks) {
    TempFolder folder;
    const fs::path root = folder.Path();
    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.ept") << "outside";
    fs::create_directories(root / "work" / "sub");
    std::ofstream(root / "work" / "sub" / "f.txt") << "x";
    // A link inside the tree points outside; deleting the tree must remove the link and keep
    // keep.ept.
    fs::create_directory_symlink(outside, root / "work" / "sub" / "link");
    for (const char* name : {"a.ept", "b.ept", ".hidden.ept", "c.txt"})
        std::ofstream(root / name) << name;

    // A folder named with a trailing slash is deleted with all it holds.
    EXPECT_TRUE(ShellDelete((root / "work").string() + "/"));
    EXPECT_FALSE(fs::exists(root / "work"));
    EXPECT_TRUE(fs::exists(outside / "keep.ept"));

    // A shell pattern deletes each matching file.
    EXPECT_TRUE(ShellDelete((root / "*.ept").string()));
    EXPECT_FALSE(fs::exists(root / "a.ept"));
    EXPECT_FALSE(fs::exists(root / "b.ept"));
    EXPECT_TRUE(fs::exists(root / ".hidden.ept"));  // like the shell, "*" skips a leading dot
    EXPECT_TRUE(fs::exists(root / "c.txt"));

    // False when the pattern matches nothing or the path does not exist.
    EXPECT_FALSE(ShellDelete((root / "*.ept").string()));
    EXPECT_FALSE(ShellDelete((root / "missing").string()));
    EXPECT_TRUE(ShellDelete((root / "c.txt").string()));
    EXPECT_FALSE(fs::exists(root / "c.txt"));
}

TEST(ResourceToFile, WritesTheResourceFoundWithoutRegardToCase) {
    TempFolder folder;
    const std::string target = folder / "sample.txt";
    // An older, longer file, so the check shows the resource replaced it entirely.
    std::ofstream(target) << "an older and longer file to be replaced";
    // Found with "TEST" and "Sample" here and with "test" and "sample" below.
    ResourceToFile("TEST", "Sample", target);
    EXPECT_EQ(ReadAll(target), Bytes("resource bytes\n"));

    // A missing resource throws and leaves no file behind.
    EXPECT_THROW(ResourceToFile("test", "absent", folder / "absent.txt"), Error);
    EXPECT_FALSE(std::filesystem::exists(folder / "absent.txt"));
    try {
        ResourceToFile("test", "sample", folder / "no-such-folder/sample.txt");
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const Error& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("Cannot create file")) << error.what();
    }
}

// A later start reaches the running player with the bundle it names, whatever the file's name
// holds, or with none.
TEST(OneInstance, ALaterStartReachesTheRunningPlayerWithItsBundle) {
    TempFolder base;
    ScopedTmpDir tmp(base.Path().string());
    InitCommon();
    // A non-ASCII title checks that the channel copes with any text.
    const std::string title = "测试播放器";
    // No listener exists yet, so no running player is found.
    EXPECT_FALSE(ActivateRunningInstance(title));

    std::vector<std::string> received;
    TInstanceListener listener(
        title, [&received](const std::string& bundle) { received.push_back(bundle); });
    ASSERT_TRUE(listener.Listening());
    // An empty name, non-ASCII text with spaces, a line break with percent signs, and a 3001-byte
    // path.
    for (const std::string& bundle : std::vector<std::string>{
             "", "/home/教师/课件 第一册.exe", "/tmp/odd name\nwith a line break %20 and 100%",
             "/" + std::string(3000, 'x')}) {
        received.clear();
        // Activation runs on another thread while this one processes events for up to 10 seconds,
        // which is when the listener's callback runs.
        auto found =
            std::async(std::launch::async, [&] { return ActivateRunningInstance(title, bundle); });
        QDeadlineTimer deadline(10000);
        while (received.empty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // get() waits for the activation's result.
        EXPECT_TRUE(found.get()) << bundle;
        ASSERT_EQ(received.size(), 1u) << bundle;
        EXPECT_EQ(received[0], bundle);
    }
    // A different title reaches no listener.
    EXPECT_FALSE(ActivateRunningInstance("another title"));
}

TEST(ElfImageEnd, AppendedBytesLieBeyondTheImage) {
    TempFolder folder;
    // The running test binary, with nothing appended to it.
    const std::vector<uint8_t> self = ReadAll("/proc/self/exe");
    const std::optional<uint64_t> end = platform::ElfImageEnd("/proc/self/exe");
    ASSERT_TRUE(end.has_value());
    // With nothing appended, the image ends at the file's size.
    EXPECT_EQ(*end, self.size());

    std::vector<uint8_t> bundled = self;
    // 100 bytes appended leave the image's end where it was.
    bundled.insert(bundled.end(), 100, 0x42);
    WriteAll(folder / "bundled", bundled);
    EXPECT_EQ(platform::ElfImageEnd(folder / "bundled"), end);

    // Only the first 200 bytes, so the image is cut short.
    WriteAll(folder / "cut", std::vector<uint8_t>(self.begin(), self.begin() + 200));
    EXPECT_EQ(platform::ElfImageEnd(folder / "cut"), std::nullopt);
    WriteAll(folder / "text", Bytes("#!/bin/sh\necho not an executable image\n"));
    EXPECT_EQ(platform::ElfImageEnd(folder / "text"), std::nullopt);
    EXPECT_EQ(platform::ElfImageEnd(folder / "missing"), std::nullopt);
}

}  // namespace
}  // namespace kel::test
