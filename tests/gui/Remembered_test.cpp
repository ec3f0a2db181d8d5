// What the player remembers between runs: kept in the user's configuration folder, one value per
// bundle by its package GUID and size, nothing for a bundle never played.

#include "Remembered.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSettings>
#include <filesystem>

#include "TestUtil.h"

namespace kel::test {
namespace {

// The configuration folder points into the test's own folder while the test runs.
class RememberedStore : public ::testing::Test {
  protected:
    void SetUp() override {
        // Remembered's settings file is found through this variable, so the store lands under the
        // test's folder, as config/kelplayer/kelplayer.conf (checked below).
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((Folder.Path() / "config").string()));
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", FConfig); }

    TempFolder Folder;

  private:
    // The member initializer runs before SetUp changes the variable, so this holds the caller's
    // value for TearDown to put back.
    const QByteArray FConfig = qgetenv("XDG_CONFIG_HOME");
};

const TBundleIdentity kBundle{"{67452301-AB89-EFCD-FEDC-BA9876543210}", 123456};

TEST_F(RememberedStore, TheLastLessonComesBackFromTheUsersConfigurationFolder) {
    // -1 is the "nothing stored" answer; 0 is a real lesson, as the last check shows.
    EXPECT_EQ(remembered::LastLesson(kBundle), -1) << "never played";
    remembered::SetLastLesson(kBundle, 4);
    const QString file = remembered::SettingsFile();
    EXPECT_EQ(file, QString::fromStdString((Folder.Path() / "config/kelplayer/kelplayer.conf")));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(remembered::LastLesson(kBundle), 4);
    remembered::SetLastLesson(kBundle, 0);
    EXPECT_EQ(remembered::LastLesson(kBundle), 0) << "the first lesson is a lesson too";
}

TEST_F(RememberedStore, BundlesAreKeptApartByTheirPackagesGuidAndSize) {
    const TBundleIdentity bundles[] = {
        kBundle,
        {kBundle.PackageGuid, kBundle.PackageSize + 1},
        {"{00000000-0000-0000-0000-000000000001}", kBundle.PackageSize},
        {"{00000000-0000-0000-0000-000000000000}", 0},
    };
    // Each identity gets its own value, 10 to 13. If the key ignored the size, bundles[1]'s 11
    // would overwrite bundles[0]'s 10 and show up as a wrong read.
    for (int i = 0; i < static_cast<int>(std::size(bundles)); ++i)
        remembered::SetLastLesson(bundles[i], 10 + i);
    for (int i = 0; i < static_cast<int>(std::size(bundles)); ++i) {
        SCOPED_TRACE(bundles[i].PackageGuid + " " + std::to_string(bundles[i].PackageSize));
        EXPECT_EQ(remembered::LastLesson(bundles[i]), 10 + i);
    }
    // This GUID was never stored, so the answer is -1 even though its size matches the last entry.
    EXPECT_EQ(remembered::LastLesson({"{00000000-0000-0000-0000-000000000002}", 0}), -1);
}

TEST_F(RememberedStore, AValueThatIsNoLessonIsNone) {
    remembered::SetLastLesson(kBundle, 2);
    QSettings settings(remembered::SettingsFile(), QSettings::IniFormat);
    // One stored lesson gives exactly one key, so the test can find it without knowing how keys
    // are built.
    ASSERT_EQ(settings.allKeys().size(), 1);
    const QString key = settings.allKeys().front();
    for (const char* stored : {"", "two", "-3"}) {
        SCOPED_TRACE(stored);
        // The temporary QSettings writes the raw text when it is destroyed at the end of this
        // statement, before LastLesson reads it back.
        QSettings(remembered::SettingsFile(), QSettings::IniFormat).setValue(key, stored);
        EXPECT_EQ(remembered::LastLesson(kBundle), -1);
    }
}

TEST_F(RememberedStore, TheScreenAndTheLessonsKeepTheirOwnKeys) {
    EXPECT_EQ(remembered::PlayerScreen(), "");
    remembered::SetPlayerScreen("HDMI-1");
    // Storing a lesson after the screen must leave the screen's value as it was.
    remembered::SetLastLesson(kBundle, 1);
    EXPECT_EQ(remembered::PlayerScreen(), "HDMI-1");
    EXPECT_EQ(remembered::LastLesson(kBundle), 1);
}

}  // namespace
}  // namespace kel::test
