// Help and About of the player window: the help file unpacked once into the work folder and
// handed to the viewer at every request, the box when the bundle has none, the About box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "BundleFixture.h"
#include "GeneralErrorReport.h"
#include "HelpSegment.h"
#include "HelpViewer.h"
#include "QtTranslations.h"
#include "TestControls.h"
#include "TestUtil.h"
#include "Trailer.h"
#include "UnitAbout.h"
#include "UnitPlay.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// Every modal window that comes up while it watches goes to the inspection that Expect set up,
// or, unexpected, fails the test; either way it is closed, so a fault never leaves a test hanging
// in a window's modal loop.
class ModalWatch {
  public:
    // Polls every 10 ms because open() blocks inside the modal window's own event loop, where this
    // timer still fires, so Check sees the window while it is up.
    ModalWatch() {
        QObject::connect(&FPoll, &QTimer::timeout, [this] { Check(); });
        FPoll.start(10);
    }

    // Runs `open`, which must show one modal window; `inspect` gets it while it is up.
    void Expect(const std::function<void()>& open, std::function<void(QWidget&)> inspect) {
        // Check clears FInspect when it hands the window over, so an FInspect still set after
        // open() returns means no modal window came up; resetting it afterwards keeps that unused
        // inspection from catching a later window.
        FInspect = std::move(inspect);
        open();
        EXPECT_TRUE(FInspect == nullptr) << "no modal window came up";
        FInspect = nullptr;
    }

  private:
    // The inspection is taken out with std::exchange before it runs, so each Expect inspects at
    // most one window and any further one counts as unexpected.
    void Check() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (FInspect)
            std::exchange(FInspect, nullptr)(*modal);
        else
            ADD_FAILURE() << "unexpected modal window \"" << modal->windowTitle().toStdString()
                          << "\"";
        // Closing whatever the inspection left open ends the window's modal loop, so open()
        // returns even when a failed assertion stopped the inspection early.
        if (modal->isVisible())
            modal->close();
    }

    QTimer FPoll;
    std::function<void(QWidget&)> FInspect;
};

// Each test gets a fresh temporary folder for the bundle and the player's temp folder, with error
// reports and help-viewer requests collected in vectors rather than shown.
class HelpAndAbout : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both hooks capture this, so TearDown clears them before the fixture they write into is
        // gone.
        SetErrorReporter([this](const std::string& text) { Reports.push_back(text); });
        SetHelpViewer([this](const std::string& path) { Opened.push_back(path); });
        // Created here because Open hands Folder/"temp/" to every window it builds.
        fs::create_directory(Folder.Path() / "temp");
    }
    void TearDown() override {
        SetErrorReporter({});
        SetHelpViewer({});
    }

    // Builds a bundle with one text lesson and, when helpFile names a file, that file as its help;
    // the default empty path gives the bundle without help that the no-help tests use.
    std::unique_ptr<TfrmZRPlay> Open(const std::string& helpFile = {}) {
        const std::string bundle =
            BuildBundle(Folder.Path().string(), {{"a.txt", Bytes("lesson"), {}}}, {}, {}, helpFile);
        auto window =
            std::make_unique<TfrmZRPlay>(TPlayerSetup{bundle, Folder / "temp/", TestControls()});
        window->show();
        return window;
    }

    // Where ShowHelp unpacks the help file and what it hands to the viewer: the window's work
    // folder followed by kHelpFileName.
    std::string HelpPath(const TfrmZRPlay& window) const {
        return window.WorkFolder() + kHelpFileName;
    }

    TempFolder Folder;
    std::vector<std::string> Reports;
    std::vector<std::string> Opened;
    ModalWatch Modals;
};

TEST_F(HelpAndAbout, BundleWithoutHelpSaysSoInAnInformationBox) {
    auto window = Open();
    // ShowHelp runs the box modally; the inspection presses Return to close it, which lets
    // ShowHelp return.
    Modals.Expect([&] { window->ShowHelp(nullptr); },
                  [](QWidget& modal) {
                      auto* box = qobject_cast<QMessageBox*>(&modal);
                      ASSERT_NE(box, nullptr);
                      EXPECT_EQ(box->text(), QString::fromUtf8("包中没有应用指南"));
                      EXPECT_EQ(box->windowTitle(), QString::fromUtf8("提示"));
                      EXPECT_EQ(box->icon(), QMessageBox::Information);
                      EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
                      QTest::keyClick(box, Qt::Key_Return);
                  });
    // The box is the only outcome: no viewer request and no file written at the help path.
    EXPECT_TRUE(Opened.empty());
    EXPECT_FALSE(fs::exists(HelpPath(*window)));

    // A help file already in the work folder is opened even so.
    WriteAll(HelpPath(*window), "placed");
    // No box is expected this time; ModalWatch would fail the test if one came up.
    window->ShowHelp(nullptr);
    EXPECT_EQ(Opened, std::vector<std::string>{HelpPath(*window)});
    EXPECT_TRUE(Reports.empty());
}

// Qt's own texts, the box's button among them, read in Chinese like the player's where Qt's
// translations are installed, and stay English where they are not.
TEST_F(HelpAndAbout, NoHelpBoxButtonFollowsQtTranslations) {
    auto window = Open();
    // A folder that is never created, so no translation can be loaded from it.
    const QString absent = QString::fromStdString(Folder / "no-translations");
    const struct {
        const char* Where;
        std::function<std::unique_ptr<QTranslator>()> Install;
        bool Installed;
        const char* Button;
    } cases[] = {
        {"Qt's translations folder", [] { return InstallQtTranslations(); }, true, "确定"},
        {"a folder without them", [&] { return InstallQtTranslations(absent); }, false, "OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Where);
        // The translator lives for one pass of the loop; destroying it at the end of the pass
        // removes it from the application, so the second case sees none of the first case's
        // Chinese texts.
        const std::unique_ptr<QTranslator> translations = c.Install();
        // A null result means nothing was installed: the first case stops with the package hint
        // when Qt's Chinese translations are missing, and the second checks that the missing
        // folder yields null.
        ASSERT_EQ(translations != nullptr, c.Installed)
            << "Qt's Chinese translations (qt6-translations-l10n) are not installed";
        Modals.Expect([&] { window->ShowHelp(nullptr); },
                      [&](QWidget& modal) {
                          auto* box = qobject_cast<QMessageBox*>(&modal);
                          ASSERT_NE(box, nullptr);
                          ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
                          EXPECT_EQ(box->button(QMessageBox::Ok)->text(),
                                    QString::fromUtf8(c.Button));
                          QTest::keyClick(box, Qt::Key_Return);
                      });
    }
}

TEST_F(HelpAndAbout, HelpIsUnpackedOnceAndOpenedAtEveryRequest) {
    const std::string help = Folder / "guide.chm";
    // 100000 bytes of sample content, compared byte for byte with what gets unpacked.
    const std::vector<uint8_t> content = SampleBytes(100000, 7);
    WriteAll(help, content);
    auto window = Open(help);
    // No lesson has been unpacked: the work folder is not there yet.
    fs::remove_all(window->WorkFolder());

    window->ShowHelp(nullptr);
    const std::string path = HelpPath(*window);
    EXPECT_EQ(Opened, std::vector<std::string>{path});
    EXPECT_EQ(ReadAll(path), content);

    // A second request finds the file and does not unpack it again.
    WriteAll(path, "changed by the viewer");
    window->ShowHelp(nullptr);
    EXPECT_EQ(Opened, (std::vector<std::string>{path, path}));
    EXPECT_EQ(ReadAll(path), Bytes("changed by the viewer"));
    EXPECT_TRUE(Reports.empty());
}

TEST_F(HelpAndAbout, DamagedHelpSegmentIsReportedAndNothingIsOpened) {
    const std::string help = Folder / "guide.chm";
    WriteAll(help, SampleBytes(100000, 7));
    auto window = Open(help);
    const TBundleTrailer trailer = ReadBundle(Folder / "bundle.bin").Trailer;
    {
        std::fstream bundle(Folder / "bundle.bin", std::ios::in | std::ios::out | std::ios::binary);
        // Aims at the middle of the help segment, whose offset counts from MainOffset; the sum is
        // taken in 64 bits.
        bundle.seekp(uint64_t{trailer.MainOffset} + trailer.HelpOffset + trailer.HelpSize / 2);
        // Eight 0xFF bytes overwrite the data there; the enclosing block closes the stream, so
        // they reach the file before ShowHelp reads the bundle.
        bundle.write("\xff\xff\xff\xff\xff\xff\xff\xff", 8);
    }

    // RunGuarded catches what ShowHelp throws for the damaged segment and passes it to the
    // reporter, giving exactly one report.
    RunGuarded([&] { window->ShowHelp(nullptr); });
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_NE(Reports[0].find("help segment"), std::string::npos) << Reports[0];
    EXPECT_TRUE(Opened.empty());
    // No partial help file is left behind for a later request to open.
    EXPECT_FALSE(fs::exists(HelpPath(*window)));
}

// Without the desktop's opener nothing is shown; one line on stderr says why.
TEST_F(HelpAndAbout, MissingOpenerIsSaidOnStderrOnly) {
    // Cleared so OpenHelpFile goes through the desktop opener rather than the fixture's recorder.
    SetHelpViewer({});
    fs::create_directory(Folder.Path() / "bin");
    const QByteArray path = qgetenv("PATH");
    // PATH holds only an empty folder, so xdg-open cannot be found and fails to start.
    qputenv("PATH", QByteArray::fromStdString(Folder / "bin"));
    testing::internal::CaptureStderr();
    OpenHelpFile(Folder / "guide.chm");
    const std::string said = testing::internal::GetCapturedStderr();
    // PATH is put back before the check, so a failing expectation does not leave it pointing at
    // the empty folder.
    qputenv("PATH", path);
    EXPECT_EQ(said, "kelPlayer: the help file cannot be opened: xdg-open did not start\n");
}

TEST_F(HelpAndAbout, AboutBoxShowsTheProductAndClosesWithOK) {
    auto window = Open();
    // The About box is checked for size, caption, the place and visibility of each line, its
    // banner image and its buttons, then closed with its OK button.
    Modals.Expect([&] { window->ShowAbout(nullptr); },
                  [](QWidget& modal) {
                      auto* about = dynamic_cast<TfrmAbout*>(&modal);
                      ASSERT_NE(about, nullptr);
                      EXPECT_EQ(about->windowTitle(),
                                QString::fromUtf8("关于 Korvat教育 - Lumivo播放器"));
                      EXPECT_EQ(about->size(), QSize(480, 300));
                      const struct {
                          QLabel* Label;
                          QPoint Place;
                          const char* Text;
                      } lines[] = {
                          {about->Label1,
                           {40, 130},
                           "Korvat教育Lumivo多媒体教学软件   Lumivo Multimedia Teaching Software"},
                          {about->Label2, {40, 154}, "版本 v4.0"},
                          {about->Label3, {40, 178}, nullptr},
                          {about->Label4, {40, 202}, nullptr},
                      };
                      for (const auto& line : lines) {
                          EXPECT_EQ(line.Label->pos(), line.Place);
                          EXPECT_TRUE(line.Label->isVisible());
                          // A null Text checks only the line's place and visibility, leaving the
                          // wording of Label3 and Label4 unchecked.
                          if (line.Text) {
                              EXPECT_EQ(line.Label->text(), QString::fromUtf8(line.Text));
                          }
                      }
                      EXPECT_EQ(about->Image1->geometry(), QRect(0, 0, 480, 100));
                      EXPECT_FALSE(about->Image1->pixmap().isNull());
                      EXPECT_FALSE(about->btnAuthor->isVisible());
                      EXPECT_EQ(about->btnOK->text(), QString::fromUtf8("确定"));
                      EXPECT_EQ(about->btnOK->geometry(), QRect(365, 263, 75, 23));
                      // Clicking OK must hide the box and accept it, which also ends ShowAbout's
                      // modal loop.
                      QTest::mouseClick(about->btnOK, Qt::LeftButton);
                      EXPECT_FALSE(about->isVisible());
                      EXPECT_EQ(about->result(), QDialog::Accepted);
                  });
}

// The player's texts and Qt's own follow the language chosen for the locale: the About box's
// caption and lines, the no-help box and its button. Every line of the About box fits in it in
// either language.
TEST_F(HelpAndAbout, TextsFollowTheChosenLanguage) {
    const struct {
        TLanguage Language;
        const char* AboutCaption;
        const char* Version;
        const char* NoHelp;
        const char* Button;
    } cases[] = {
        {TLanguage::Chinese, "关于 Korvat教育 - Lumivo播放器", "版本 v4.0", "包中没有应用指南",
         "确定"},
        {TLanguage::English, "About Korvat Education - Lumivo Player", "Version v4.0",
         "The bundle has no help file", "OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.AboutCaption);
        // The translator stays installed for the whole pass and a new window is opened under it,
        // so both boxes of one pass are shown in one language.
        const std::unique_ptr<QTranslator> translations = InstallTranslations(c.Language);
        ASSERT_NE(translations, nullptr) << "the translation was not found";
        auto window = Open();
        Modals.Expect(
            [&] { window->ShowAbout(nullptr); },
            [&](QWidget& modal) {
                auto* about = dynamic_cast<TfrmAbout*>(&modal);
                ASSERT_NE(about, nullptr);
                EXPECT_EQ(about->windowTitle(), QString::fromUtf8(c.AboutCaption));
                EXPECT_EQ(about->Label2->text(), QString::fromUtf8(c.Version));
                EXPECT_EQ(about->btnOK->text(), QString::fromUtf8(c.Button));
                // A label whose right edge lies left of the box's width ends inside the box in
                // this language.
                for (QLabel* line : {about->Label1, about->Label2, about->Label3, about->Label4})
                    EXPECT_LT(line->geometry().right(), about->width())
                        << line->text().toStdString();
            });
        // No key is pressed here: ModalWatch closes the box once the inspection returns.
        Modals.Expect([&] { window->ShowHelp(nullptr); },
                      [&](QWidget& modal) {
                          auto* box = qobject_cast<QMessageBox*>(&modal);
                          ASSERT_NE(box, nullptr);
                          EXPECT_EQ(box->text(), QString::fromUtf8(c.NoHelp));
                          ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
                          EXPECT_EQ(box->button(QMessageBox::Ok)->text(),
                                    QString::fromUtf8(c.Button));
                      });
    }
}

// Chinese for a Chinese locale and for none or the C locale, English for every other; LC_ALL
// before LC_MESSAGES before LANG, as the C library reads them.
TEST(Language, FollowsTheLocaleForMessages) {
    const struct {
        const char* LcAll;
        const char* LcMessages;
        const char* Lang;
        TLanguage Language;
    } cases[] = {
        {nullptr, nullptr, nullptr, TLanguage::Chinese},
        {nullptr, nullptr, "C", TLanguage::Chinese},
        {nullptr, nullptr, "C.UTF-8", TLanguage::Chinese},
        {nullptr, nullptr, "POSIX", TLanguage::Chinese},
        {nullptr, nullptr, "zh_CN.UTF-8", TLanguage::Chinese},
        {nullptr, nullptr, "zh_TW.Big5", TLanguage::Chinese},
        {nullptr, nullptr, "zh", TLanguage::Chinese},
        {nullptr, nullptr, "en_US.UTF-8", TLanguage::English},
        {nullptr, nullptr, "de_DE@euro", TLanguage::English},
        {nullptr, nullptr, "fr", TLanguage::English},
        {"", "", "en_GB.UTF-8", TLanguage::English},
        {nullptr, "zh_CN.UTF-8", "en_US.UTF-8", TLanguage::Chinese},
        {"C.UTF-8", "en_US.UTF-8", "en_US.UTF-8", TLanguage::Chinese},
        {"en_US.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", TLanguage::English},
    };
    const char* const names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Each variable's value, or its absence, is saved so that an unset variable is unset again
    // afterwards and not left empty.
    std::vector<std::optional<QByteArray>> saved;
    for (const char* name : names)
        saved.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                        : std::nullopt);
    for (const auto& c : cases) {
        const char* const values[] = {c.LcAll, c.LcMessages, c.Lang};
        for (int i = 0; i < 3; ++i)
            values[i] ? qputenv(names[i], values[i]) : qunsetenv(names[i]);
        EXPECT_EQ(UserLanguage(), c.Language)
            << "LC_ALL=" << (c.LcAll ? c.LcAll : "(unset)")
            << " LC_MESSAGES=" << (c.LcMessages ? c.LcMessages : "(unset)")
            << " LANG=" << (c.Lang ? c.Lang : "(unset)");
    }
    // Restores the saved values, so later tests see the environment they started with.
    for (int i = 0; i < 3; ++i)
        saved[i] ? qputenv(names[i], *saved[i]) : qunsetenv(names[i]);
}

TEST(AboutBox, AuthorButtonOpensTheAuthorsTextAndClosesItAgain) {
    // Built and shown on its own, without a player window or a modal loop, so btnAuthorClick can
    // be called directly.
    TfrmAbout about(nullptr);
    about.show();
    // At 480 by 300 the author text lies outside the box; each click switches the height, to 400
    // where the text fits and back to 300.
    EXPECT_FALSE(about.rect().contains(about.moAuthor->geometry()));
    about.btnAuthorClick();
    EXPECT_EQ(about.size(), QSize(480, 400));
    EXPECT_TRUE(about.rect().contains(about.moAuthor->geometry()));
    about.btnAuthorClick();
    EXPECT_EQ(about.size(), QSize(480, 300));
}

}  // namespace
}  // namespace kel::test
