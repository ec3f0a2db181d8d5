#pragma once
// The player's main window: full screen, borderless, one stacked surface per kind of lesson
// content. It reads the bundle appended to the executable, walks the catalogue's entries,
// unpacks each entry's file into the work folder just before showing it and cleans the
// temporary files up when it is closed.

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "LessonControls.h"
#include "LessonProgram.h"
#include "LessonSession.h"
#include "PlayerCommands.h"
#include "Remembered.h"
#include "Trailer.h"

class QKeyEvent;
class QScreen;

namespace kel {

class TFlashLesson;
class TImageView;
class TLessonProgramRun;
class TPanel;
class TTeacherCommands;
class TToolbarActions;
class TfrmDraw;
class TfrmToolbar;
class TfrmTrans;
class TfrmWriting;

struct TPlayerSetup {
    std::string ExecutablePath;  // the file that carries the bundle
    std::string TempDir;         // the private temporary folder, ending in "/"
    TLessonControlFactory Controls;
    // How lesson programs run; none given: X11 when the player runs on it, else nothing runs.
    std::shared_ptr<TLessonHost> LessonPrograms = nullptr;
};

class TfrmZRPlay : public QWidget, public TPlayerCommands {
  public:
    // Runs FormCreate: reads the bundle, loads the catalogue and shows its first entry.
    explicit TfrmZRPlay(TPlayerSetup setup);
    // FormDestroy.
    ~TfrmZRPlay() override;

    void LoadCatalogue(const std::string& path);
    void OpenCatalogue();
    void CloseCatalogue();
    void ResolveEntry();
    void ShowEntry();
    bool MovePrevious();
    bool MoveNext();
    // The catalogue's entries, the shown one's place among them (from 0; -1: none) and a move to
    // another one, which is then shown.
    int EntryCount() const { return FSession.EntryCount(); }
    int EntryIndex() const { return FSession.EntryIndex(); }
    void PlayEntry(int index);
    // Every entry named by its item, for the lesson list.
    std::vector<TEntryTitle> EntryTitles() { return FSession.EntryTitles(); }
    // What tells this bundle's lessons from another's.
    TBundleIdentity BundleIdentity() const;
    void PlayPrevious(QObject* sender) override;
    void PlayNext(QObject* sender) override;
    void ExitPlayer(QObject* sender) override;
    void ToggleWriting(QObject* sender) override;
    // Shows the player, its tools and its own windows on `screen`, which becomes the player's
    // screen; the marks are cleared into bitmaps of its size. Nothing happens on the player's
    // screen.
    void PlaceOnScreen(QScreen& screen);
    // The modal About box.
    void ShowAbout(QObject* sender) override;
    // Opens the help file, unpacked from the bundle into the work folder the first time; says so
    // when the bundle carries none.
    void ShowHelp(QObject* sender) override;

    // Plays the bundle of `path` (a later start's) instead of this one, unless it is the same file:
    // this bundle is closed as at the end (stopped, its work folder and catalogue file deleted)
    // and the other one opened as at the start, showing its first entry. Throws, with this bundle
    // still playing, when the other one cannot be read.
    void ChangeBundle(const std::string& path);
    const std::string& BundlePath() const { return FSession.BundlePath(); }

    // True when the trailer could not be read: the caller ends the application without showing
    // the window.
    bool TerminateRequested() const { return FTerminateRequested; }

    std::string WorkFolder() const;     // TempDir + "Korvat_ZR/"
    std::string CatalogueFile() const;  // TempDir + "TeachMaterial.xml"
    const std::string& CurrentFile() const { return FCurrentFile; }
    const std::string& Style() const { return FSession.Style(); }
    TToolbarActions& Toolbar();
    TfrmToolbar& ToolbarWindow() { return *FToolbar; }
    // The screen annotation's overlay and drawing surface.
    TfrmTrans& Overlay() { return *FTrans; }
    TfrmDraw& DrawingSurface() { return *FDraw; }
    TfrmWriting& WritingBoard() { return *FWritingBoard; }
    TTeacherCommands& TeacherCommands() { return *FTeacherCommands; }
    // The content surface brought to the front last: WebBrowser, pnlVideo, pnlPicture or
    // pnlFlash.
    QWidget* FrontContainer() const;
    QWidget* PicturePanel() const;
    QWidget* VideoPanel() const;
    QWidget* FlashPanel() const;
    // The lesson program's window taken in by the latest poll (0: none), and whether polls are
    // still to come.
    uint64_t LessonWindow() const;
    bool LessonPolling() const;
    TFlashControl& Flash() const { return *FFlash; }
    TMediaPlayerControl& MediaPlayer() const { return *FMediaPlayer; }
    TBrowserControl& WebBrowser() const { return *FWebBrowser; }
    const TImageView& Image() const { return *FImage; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildLayout();
    void FormCreate();
    void FormShow();
    void FormClose();
    bool ReadTrailer();
    // A click on the bare Flash panel: the toolbar comes to the front, above every window.
    void pnlFlashClick();
    // The keyboard hook: runs toolbar actions for the player's keys, or hands them to an open
    // lesson list or key card, and never consumes a key.
    void AppMessage(const QKeyEvent& key);

    // Stops whatever is showing; a failing step ends it there, silently.
    void StopCurrentContent();
    // Shows FCurrentFile with the presenter its extension chooses.
    void PresentCurrentFile();
    void PresentFlash();
    void PresentPicture();
    void PresentVideo();
    void PresentLessonProgram();
    void PresentBrowser();
    void PresentFlashVideo();
    // Warms the controls that lessons of the catalogue will need (the web engine takes about a
    // second to start), so the first such lesson comes as fast as a later one.
    void WarmUpLessonControls();

    TPlayerSetup FSetup;

    TPanel* FClient = nullptr;
    TBrowserControl* FWebBrowser = nullptr;
    TPanel* FVideoPanel = nullptr;
    TMediaPlayerControl* FMediaPlayer = nullptr;
    TPanel* FPicturePanel = nullptr;
    TImageView* FImage = nullptr;
    TPanel* FFlashPanel = nullptr;
    TFlashControl* FFlash = nullptr;
    // The Flash movies and Flash video shown in pnlFlash.
    std::unique_ptr<TFlashLesson> FFlashLesson;
    // The lesson program of the shown entry: its polls, its watch, its end.
    std::unique_ptr<TLessonProgramRun> FLessonProgram;
    // Declared first of the tool windows, so that it is freed last.
    std::unique_ptr<TfrmToolbar> FToolbar;
    std::unique_ptr<TfrmTrans> FTrans;
    std::unique_ptr<TfrmDraw> FDraw;
    // Freed right after the package readers, before the annotation windows and the toolbar.
    std::unique_ptr<TfrmWriting> FWritingBoard;
    std::unique_ptr<TTeacherCommands> FTeacherCommands;

    // The bundle, its packages and catalogue, the current entry and the temporary files.
    TLessonSession FSession;
    // The current entry's file as the presenters show it.
    std::string FCurrentFile;

    bool FShown = false;
    bool FWarmUpScheduled = false;
    bool FHookInstalled = false;
    bool FTerminateRequested = false;
};

}  // namespace kel
