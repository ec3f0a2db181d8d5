#include "UnitPlay.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QStackedLayout>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "Common.h"
#include "ContentType.h"
#include "FlashLesson.h"
#include "GeneralErrorReport.h"
#include "HelpViewer.h"
#include "KeyTable.h"
#include "KeyboardFocus.h"
#include "LessonProgram.h"
#include "LessonProgramRun.h"
#include "Panels.h"
#include "Screen.h"
#include "TeacherCommands.h"
#include "ToolbarActions.h"
#include "Trailer.h"
#include "UnitAbout.h"
#include "UnitDraw.h"
#include "UnitToolbar.h"
#include "UnitTrans.h"
#include "UnitUtils.h"
#include "UnitWriting.h"

namespace kel {

namespace {

const char kNoWritingStyle[] = "动画";
constexpr int kWritingLowered = 2;
constexpr int kWritingRaised = 14;
// From the window's first drawing to warming the lesson controls: the window manager has made
// the window full-screen and the first lesson is drawn, before the engine's start holds up the
// user interface for a moment.
constexpr int kWarmUpDelayMs = 300;

// The hourglass from the start of showing an entry until its presentation has ended, also
// when a step fails.
class TBusyCursor {
  public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// The player's screen in the window's own coordinates.
QRect ScreenRect() {
    return QRect(QPoint(0, 0), platform::PlayerScreenGeometry().size());
}

QFont PixelFont(const char* family, int pixels) {
    QFont font(QString::fromUtf8(family));
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

TfrmZRPlay::TfrmZRPlay(TPlayerSetup setup)
    : QWidget(nullptr), FSetup(std::move(setup)), FSession(FSetup.TempDir, ShellDelete) {
    BuildLayout();
    RunGuarded([this] { FormCreate(); });
}

// FormDestroy: the controls, readers and tools go with the window; the hook must not outlive it.
TfrmZRPlay::~TfrmZRPlay() {
    if (FHookInstalled)
        qApp->removeEventFilter(this);
}

void TfrmZRPlay::BuildLayout() {
    setWindowFlag(Qt::FramelessWindowHint);
    // The screen's place and size already in the normal state: without a window manager nobody
    // carries out the full-screen state, and the window would keep a default size.
    setScreen(platform::PlayerScreen());
    setGeometry(platform::PlayerScreenGeometry());
    setWindowTitle(QCoreApplication::translate("TfrmZRPlay", "Korvat教育 Lumivo播放器"));
    setFont(PixelFont("宋体", 12));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    FClient = new TPanel(Qt::white, this);
    auto* fill = new QStackedLayout;
    fill->setContentsMargins(0, 0, 0, 0);
    setLayout(fill);
    fill->addWidget(FClient);

    // Every surface fills pnlClient; the one raised last is seen. pnlFlash, made last, starts
    // in front.
    auto* stack = new QStackedLayout(FClient);
    stack->setStackingMode(QStackedLayout::StackAll);
    FWebBrowser = FSetup.Controls.WebBrowser(FClient);
    stack->addWidget(FWebBrowser);
    FVideoPanel = new TPanel(Qt::white, FClient);
    stack->addWidget(FVideoPanel);
    FMediaPlayer = FSetup.Controls.MediaPlayer(FVideoPanel);
    FPicturePanel = new TPanel(Qt::white, FClient);
    stack->addWidget(FPicturePanel);
    FImage = new TImageView(FPicturePanel);
    auto* pictureFill = new QStackedLayout(FPicturePanel);
    pictureFill->addWidget(FImage);
    FFlashPanel = new TPanel(Qt::white, FClient);
    FFlashPanel->setFont(PixelFont("黑体", 48));
    FFlashPanel->SetCaption(QCoreApplication::translate("TfrmZRPlay", "Korvat软件 - Lumivo"));
    stack->addWidget(FFlashPanel);
    FFlash = FSetup.Controls.Flash(FFlashPanel);
    FFlashPanel->raise();
    FFlashPanel->OnClick = [this] { RunGuarded([this] { pnlFlashClick(); }); };

    FLessonProgram = std::make_unique<TLessonProgramRun>(
        FSetup.LessonPrograms ? FSetup.LessonPrograms : DefaultLessonHost(WorkFolder()),
        *FFlashPanel, *this);
    FFlashLesson = std::make_unique<TFlashLesson>(*FFlashPanel, *FFlash, WorkFolder());
}

void TfrmZRPlay::FormCreate() {
    FMediaPlayer->setEnableContextMenu(false);
    FMediaPlayer->setStretchToFit(true);
    FMediaPlayer->setUiMode("none");

    FToolbar = std::make_unique<TfrmToolbar>();
    FTrans = std::make_unique<TfrmTrans>(*this);
    FDraw = std::make_unique<TfrmDraw>(*FTrans);
    FToolbar->SetOverlay(FTrans.get());
    FWritingBoard = std::make_unique<TfrmWriting>(this);
    FWritingBoard->Player = this;

    BindPlayerCommands(*FToolbar, *this);
    FTeacherCommands = std::make_unique<TTeacherCommands>(*this);

    FSession.ClearWorkFolder();

    if (ReadTrailer()) {
        // Reported here rather than ending the creation, so that the keyboard still steps past
        // a broken first entry.
        RunGuarded([this] { LoadCatalogue(CatalogueFile()); });
    } else {
        FTerminateRequested = true;
    }

    qApp->installEventFilter(this);
    FHookInstalled = true;
}

bool TfrmZRPlay::ReadTrailer() {
    try {
        FSession.ApplyTrailer(FSetup.ExecutablePath, ReadBundle(FSetup.ExecutablePath));
        return true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kelPlayer: the lesson bundle cannot be read: %s\n", error.what());
        return false;
    }
}

void TfrmZRPlay::ChangeBundle(const std::string& path) {
    std::error_code unused;
    if (std::filesystem::equivalent(path, FSession.BundlePath(), unused))
        return;
    // Read before anything of this bundle is closed, so that a file that changed since the later
    // start checked it leaves this bundle playing.
    const TBundleContents bundle = ReadBundle(path);
    FormClose();
    FTrans->ClearMarks();
    FToolbar->atPrevious->setEnabled(false);
    FSession.ApplyTrailer(path, bundle);
    LoadCatalogue(CatalogueFile());
}

std::string TfrmZRPlay::WorkFolder() const {
    return FSession.WorkFolder();
}

std::string TfrmZRPlay::CatalogueFile() const {
    return FSession.CatalogueFile();
}

void TfrmZRPlay::LoadCatalogue(const std::string& path) {
    FSession.LoadCatalogue(path);
    OpenCatalogue();
}

void TfrmZRPlay::OpenCatalogue() {
    FSession.OpenCatalogue();
    FTeacherCommands->BundleOpened();
    ShowEntry();
    FToolbar->atNext->setEnabled(FSession.HasNext());
}

void TfrmZRPlay::CloseCatalogue() {
    FSession.CloseCatalogue();
}

void TfrmZRPlay::ResolveEntry() {
    FSession.ResolveEntry();
    FCurrentFile = FSession.CurrentFile();
    FWritingBoard->SetWritingText(FSession.WritingText());
}

void TfrmZRPlay::ShowEntry() {
    TBusyCursor busy;
    FTeacherCommands->EntryChanging();
    ResolveEntry();
    FTeacherCommands->EntryShown();
    if (FWritingBoard->BoardOpen())
        FWritingBoard->ToggleBoard();
    TAction& writing = *FToolbar->atWriting;
    writing.setChecked(false);
    writing.setEnabled(FSession.Style() != kNoWritingStyle);
    writing.ImageIndex = kWritingLowered;
    TDrawingLock lock(*this);
    StopCurrentContent();
    PresentCurrentFile();
}

bool TfrmZRPlay::MovePrevious() {
    if (!FSession.MovePrevious())
        return false;
    FToolbar->atPrevious->setEnabled(FSession.HasPrevious());
    FToolbar->atNext->setEnabled(FSession.HasNext());
    return true;
}

bool TfrmZRPlay::MoveNext() {
    if (!FSession.MoveNext())
        return false;
    FToolbar->atNext->setEnabled(FSession.HasNext());
    FToolbar->atPrevious->setEnabled(FSession.HasPrevious());
    return true;
}

void TfrmZRPlay::PlayEntry(int index) {
    if (!FSession.MoveTo(index))
        return;
    FToolbar->atPrevious->setEnabled(FSession.HasPrevious());
    FToolbar->atNext->setEnabled(FSession.HasNext());
    ShowEntry();
}

TBundleIdentity TfrmZRPlay::BundleIdentity() const {
    return {FSession.PackageGuid(), FSession.PackageSize()};
}

void TfrmZRPlay::PlayPrevious(QObject*) {
    if (MovePrevious())
        ShowEntry();
}

void TfrmZRPlay::PlayNext(QObject*) {
    if (MoveNext())
        ShowEntry();
}

void TfrmZRPlay::ExitPlayer(QObject*) {
    close();
}

void TfrmZRPlay::ToggleWriting(QObject*) {
    TAction& writing = *FToolbar->atWriting;
    if (!writing.isEnabled())
        return;
    bool open = FWritingBoard->ToggleBoard();
    writing.setChecked(open);
    writing.ImageIndex = open ? kWritingRaised : kWritingLowered;
}

void TfrmZRPlay::PlaceOnScreen(QScreen& screen) {
    if (&screen == platform::PlayerScreen())
        return;
    platform::SetPlayerScreen(&screen);
    // A full-screen window is one the window manager keeps on its screen: it leaves that state
    // to be moved, and takes it again on the new screen.
    const Qt::WindowStates states = windowState();
    if (states & Qt::WindowFullScreen)
        setWindowState(states & ~Qt::WindowFullScreen);
    setScreen(&screen);
    setGeometry(platform::PlayerScreenGeometry());
    if (states & Qt::WindowFullScreen)
        setWindowState(states);
    FFlash->setGeometry(ScreenRect());
    FMediaPlayer->setGeometry(ScreenRect());
    FTrans->Cover(platform::PlayerScreenPixels(), platform::PlayerScreenScale(),
                  [this](const QRect& area) { return platform::CreateOverlayWindow(*this, area); });
    FDraw->Cover();
    FToolbar->PlaceOnScreen();
    FWritingBoard->PlaceOnScreen();
}

void TfrmZRPlay::ShowAbout(QObject*) {
    TfrmAbout about(this);
    about.exec();
}

void TfrmZRPlay::ShowHelp(QObject*) {
    const std::string helpFile = FSession.HelpFile();
    if (helpFile.empty())
        ShowNoHelpBox(this);
    else
        OpenHelpFile(helpFile);
}

// Raised, not brought out: a toolbar withdrawn to its strip stays there, since the mouse is over
// the panel and the toolbar would withdraw again at its next check.
void TfrmZRPlay::pnlFlashClick() {
    FToolbar->raise();
}

TToolbarActions& TfrmZRPlay::Toolbar() {
    return *FToolbar;
}

QWidget* TfrmZRPlay::FrontContainer() const {
    const QObjectList& stacked = FClient->children();
    for (auto it = stacked.rbegin(); it != stacked.rend(); ++it)
        if (*it == FWebBrowser || *it == FVideoPanel || *it == FPicturePanel || *it == FFlashPanel)
            return static_cast<QWidget*>(*it);
    return nullptr;
}

QWidget* TfrmZRPlay::PicturePanel() const {
    return FPicturePanel;
}

QWidget* TfrmZRPlay::VideoPanel() const {
    return FVideoPanel;
}

QWidget* TfrmZRPlay::FlashPanel() const {
    return FFlashPanel;
}

uint64_t TfrmZRPlay::LessonWindow() const {
    return FLessonProgram->LessonWindow();
}

bool TfrmZRPlay::LessonPolling() const {
    return FLessonProgram->Polling();
}

void TfrmZRPlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    RunGuarded([this] { FormShow(); });
}

void TfrmZRPlay::WarmUpLessonControls() {
    bool flash = false;
    bool browser = false;
    for (const std::string& file : FSession.EntryFiles()) {
        const TPresenter presenter = PresenterFor(file);
        flash = flash || presenter == TPresenter::Flash || presenter == TPresenter::FlashVideo;
        browser = browser || presenter == TPresenter::Browser;
    }
    // Flash first: its control's page holds the emulator, the slowest part to start.
    if (flash)
        FFlash->WarmUp();
    if (browser)
        FWebBrowser->WarmUp();
}

void TfrmZRPlay::FormShow() {
    FFlash->setGeometry(ScreenRect());
    FMediaPlayer->setGeometry(ScreenRect());
    FToolbar->show();
    FToolbar->ShowToolbar();
    FDraw->Show();
    // The overlay is not mapped until a tool is chosen: beneath the full-screen player it would
    // take no input anyway, and unmapped it cannot catch clicks meant for other windows while
    // the player is minimised.
    FWritingBoard->show();
}

void TfrmZRPlay::closeEvent(QCloseEvent* event) {
    RunGuarded([this] { FormClose(); });
    event->accept();
}

void TfrmZRPlay::FormClose() {
    StopCurrentContent();
    FSession.CleanUp();
}

bool TfrmZRPlay::eventFilter(QObject* watched, QEvent* event) {
    // A key press from the window system reaches its window first and is then passed on to the
    // widgets, so acting only on the window's copy runs each key once.
    if (event->type() == QEvent::KeyPress && watched->isWindowType())
        RunGuarded([&] { AppMessage(static_cast<const QKeyEvent&>(*event)); });
    // A box or a menu closing: the keyboard comes back here, once it is closed.
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        const auto* widget = static_cast<const QWidget*>(watched);
        if (widget != this && widget->isWindow() &&
            (widget->isModal() || widget->windowType() == Qt::Popup))
            QTimer::singleShot(0, this, [this] { ReturnKeyboardFocus(*this); });
    }
    // The window's first drawing, whichever of its widgets draws first.
    if (!FWarmUpScheduled && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        FWarmUpScheduled = true;
        QTimer::singleShot(kWarmUpDelayMs, this,
                           [this] { RunGuarded([this] { WarmUpLessonControls(); }); });
    }
    return false;
}

void TfrmZRPlay::AppMessage(const QKeyEvent& key) {
    TAction* action = ActionForKey(*FToolbar, key.key(), key.modifiers());
    if (!FTeacherCommands->TakeKey(key, action) && action)
        action->Execute();
}

void TfrmZRPlay::StopCurrentContent() {
    FTeacherCommands->Video().SetVideoShown(false);
    try {
        FLessonProgram->StopPolls();
        FFlashLesson->StopMovie();
        FImage->hide();
        if (TMediaPlayerControl::Playing(FMediaPlayer->playState())) {
            FMediaPlayer->controls().stop();
            FMediaPlayer->close();
        }
        FMediaPlayer->hide();
        FLessonProgram->StopLessonProgram();
    } catch (...) {
        // Stopping is best effort: content that cannot be stopped stays as it is.
    }
}

void TfrmZRPlay::PresentCurrentFile() {
    // The presenter of each content type; a type without one shows nothing.
    static constexpr struct {
        TPresenter Type;
        void (TfrmZRPlay::*Present)();
    } kPresenters[] = {
        {TPresenter::Flash, &TfrmZRPlay::PresentFlash},
        {TPresenter::Picture, &TfrmZRPlay::PresentPicture},
        {TPresenter::Video, &TfrmZRPlay::PresentVideo},
        {TPresenter::LessonProgram, &TfrmZRPlay::PresentLessonProgram},
        {TPresenter::Browser, &TfrmZRPlay::PresentBrowser},
        {TPresenter::FlashVideo, &TfrmZRPlay::PresentFlashVideo},
    };
    const TPresenter type = PresenterFor(FCurrentFile);
    for (const auto& presenter : kPresenters)
        if (presenter.Type == type)
            (this->*presenter.Present)();
}

void TfrmZRPlay::PresentFlash() {
    FFlashLesson->PresentFlash(FCurrentFile);
}

void TfrmZRPlay::PresentPicture() {
    FPicturePanel->raise();
    FImage->LoadPicture(FCurrentFile);
    FImage->show();
    std::remove(FCurrentFile.c_str());
}

void TfrmZRPlay::PresentVideo() {
    FVideoPanel->raise();
    FMediaPlayer->show();
    FMediaPlayer->setURL(QString::fromStdString(FCurrentFile));
    FMediaPlayer->setGeometry(ScreenRect());
    FTeacherCommands->Video().SetVideoShown(true);
}

void TfrmZRPlay::PresentLessonProgram() {
    FLessonProgram->StartLessonProgram(FCurrentFile);
}

void TfrmZRPlay::PresentBrowser() {
    FWebBrowser->raise();
    FWebBrowser->Navigate(QString::fromStdString(FCurrentFile));
    FWebBrowser->SetVisible(true);
}

void TfrmZRPlay::PresentFlashVideo() {
    FFlashLesson->PresentFlashVideo(FCurrentFile);
}

}  // namespace kel
