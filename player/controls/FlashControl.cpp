/*
 * Drives the Flash emulator's page over a web channel. TFlashBridge turns the page's calls into
 * signals for the control, and the control emits bridge signals that the page acts on. SetMovie
 * and SetBackgroundColor only record changes; one Commit queued on the event loop applies them,
 * starting the page when first needed and waiting for its pageReady before loading. Each load
 * bumps FLoadId, and page events carrying any other id are dropped. Ready state 4 is reported once
 * per load, after the first frame and, for a bridged movie, after the bridge has come; variables
 * set before then are held until it comes.
 */
#include "FlashControl.h"

#include <QFileInfo>
#include <QStackedLayout>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <utility>

#include "Error.h"
#include "LessonWeb.h"
#include "MovieBridge.h"

namespace kel {

namespace {

constexpr int kReadyStateComplete = 4;

// Splits 0xRRGGBB into its channels and ignores higher bits. For example, 0x336699 gives (51, 102,
// 153).
QColor ColourOf(int rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

// These methods only re-emit; the constructor's connections route them to the control.
void TFlashBridge::pageReady() {
    emit ready();
}

void TFlashBridge::loaded(int id, const QStringList& callbacks) {
    emit movieLoaded(id, callbacks);
}

void TFlashBridge::fsCommand(int id, const QString& command, const QString& args,
                             const QStringList& callbacks) {
    emit movieCommand(id, command, args, callbacks);
}

void TFlashBridge::bridgeReady(int id, const QStringList& callbacks) {
    emit movieBridgeReady(id, callbacks);
}

void TFlashBridge::rendererUsed(const QString& renderer) {
    emit rendererReported(renderer);
}

TWebFlashControl::TWebFlashControl(TLessonWeb& web, QWidget* parent)
    : TFlashControl(parent), FWeb(web), FBridge(new TFlashBridge(this)) {
    setAutoFillBackground(true);
    PaintBackground();
    // Font and renderer are sent before Commit, so the emulator has them before any movie loads. A
    // Commit that was waiting for the page then loads its movie.
    connect(FBridge, &TFlashBridge::ready, this, [this] {
        FPageReady = true;
        emit FBridge->fontChosen(FWeb.Setup().ChineseFont);
        emit FBridge->rendererChosen(FWeb.Graphics().PreferredRenderer);
        Commit();
        // Started ahead of its first movie: the emulator's code is fetched and compiled now.
        if (FWeb.LessonUrl(FMovie).isEmpty())
            emit FBridge->prepareEmulator();
    });
    connect(FBridge, &TFlashBridge::rendererReported, this,
            [this](const QString& renderer) { FWeb.ReportFlashRenderer(renderer); });
    connect(FBridge, &TFlashBridge::movieLoaded, this, &TWebFlashControl::MovieLoaded);
    connect(FBridge, &TFlashBridge::movieCommand, this, &TWebFlashControl::MovieCommand);
    connect(FBridge, &TFlashBridge::movieBridgeReady, this, &TWebFlashControl::BridgeReady);
}

void TWebFlashControl::SetMovie(const QString& movie) {
    // The view shows the last frame it drew until it draws again: the cover keeps the previous
    // movie out of sight until the new one has drawn its first frame.
    if (FCover)
        FCover->show();
    // Resets every per-load field. The new FLoadId makes late events of the previous movie
    // mismatch.
    FMovie = movie;
    ++FLoadId;
    FReadyState = 0;
    FCallbacks.clear();
    FFirstFrameDrawn = false;
    FBridged = false;
    FBridgeReady = false;
    FHeldVariables.clear();
    FLoadPending = true;
    ScheduleCommit();
}

void TWebFlashControl::SetBackgroundColor(int color) {
    // Kept to 24 bits: 0x1FF0000 is stored as 0xFF0000.
    FBackgroundColor = color & 0xFFFFFF;
    PaintBackground();
    ScheduleCommit();
}

void TWebFlashControl::TSetProperty(const QString& target, int property, const QString& value) {
    if (!FBridgeReady)
        throw Error("The movie's clips cannot be reached: property " + std::to_string(property) +
                    " of " + target.toStdString() + " is not set");
    emit FBridge->callMovie(
        FLoadId, "kelTSetProperty",
        {QString::fromStdString(BridgeTarget(target.toStdString())), property, value});
}

void TWebFlashControl::SetVariable(const QString& name, const QString& value) {
    const QUrl file = QFileInfo(value).isAbsolute() ? FWeb.LessonUrl(value) : QUrl();
    const QString handed = file.isEmpty() ? value : file.toString(QUrl::FullyEncoded);
    const QVariantList bridged{QString::fromStdString(BridgeVariable(name.toStdString())), handed};
    // The order of cases matters: while a bridged movie is still waiting for its bridge, the value
    // is held rather than sent to the movie's own callback.
    if (FBridgeReady)
        emit FBridge->callMovie(FLoadId, "kelSetVariable", bridged);
    else if (FBridged)
        FHeldVariables << bridged;
    else if (FCallbacks.contains("SetVariable"))
        emit FBridge->callMovie(FLoadId, "SetVariable", {name, handed});
    else
        throw Error("The movie cannot take the variable " + name.toStdString());
}

void TWebFlashControl::WarmUp() {
    if (!FView && !FWeb.Started())
        StartPage();
}

void TWebFlashControl::ScheduleCommit() {
    if (FCommitScheduled)
        return;
    // Several changes within one command coalesce into a single Commit that runs after the
    // command.
    FCommitScheduled = true;
    QTimer::singleShot(0, this, [this] {
        FCommitScheduled = false;
        Commit();
    });
}

void TWebFlashControl::Commit() {
    const QString colour = ColourOf(FBackgroundColor).name();
    // With no load pending, only the colour is updated on a page that is already running.
    if (!FLoadPending) {
        if (FPageReady)
            emit FBridge->backgroundChanged(colour);
        return;
    }
    // "0", a path that is not a lesson file: nothing to show, and no reason to start the engine.
    const QUrl url = FWeb.LessonUrl(FMovie);
    if (url.isEmpty()) {
        FLoadPending = false;
        FWeb.ServeWithBridge({});
        if (FPageReady)
            emit FBridge->unloadMovie();
        return;
    }
    // Until the page is ready, FLoadPending stays true, and the ready handler's Commit performs
    // the load.
    if (!FView)
        StartPage();
    if (!FPageReady)
        return;  // the page's start commits again
    FLoadPending = false;
    // Decided before loadMovie, so bridgeReady events for this id are accepted.
    FBridged = FWeb.ServeWithBridge(FMovie);
    emit FBridge->loadMovie(FLoadId, url.toString(QUrl::FullyEncoded), colour);
}

void TWebFlashControl::StartPage() {
    FView = FWeb.NewView(this);
    auto* fill = new QStackedLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    // Stacks the view and the cover over each other; the raised cover hides the view until
    // MovieLoaded.
    fill->setStackingMode(QStackedLayout::StackAll);
    fill->addWidget(FView);
    FCover = new QWidget(this);
    FCover->setAutoFillBackground(true);
    fill->addWidget(FCover);
    FCover->raise();
    QWebEnginePage* page = FView->page();
    auto* channel = new QWebChannel(page);
    channel->registerObject("flash", FBridge);
    page->setWebChannel(channel);
    // Makes the page's empty area match the movie's background until the movie draws.
    page->setBackgroundColor(ColourOf(FBackgroundColor));
    // The emulator's own menu is the movie's right-click menu.
    FView->setContextMenuPolicy(Qt::NoContextMenu);
    FView->setUrl(FWeb.PlayerFileUrl("host.html"));
}

void TWebFlashControl::PaintBackground() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColourOf(FBackgroundColor));
    setPalette(palette);
    if (FView)
        FView->page()->setBackgroundColor(ColourOf(FBackgroundColor));
}

void TWebFlashControl::MovieLoaded(int id, const QStringList& callbacks) {
    // Events of a replaced movie are ignored.
    if (id != FLoadId)
        return;
    FCallbacks = callbacks;
    FFirstFrameDrawn = true;
    if (FCover)
        FCover->hide();
    ReportCompleteWhenReady();
}

void TWebFlashControl::BridgeReady(int id, const QStringList& callbacks) {
    // A bridge report from a movie served without the loader is ignored.
    if (id != FLoadId || !FBridged)
        return;
    FCallbacks = callbacks;
    FBridgeReady = true;
    // Held variables go out in the order they were set and before ready state 4, so that what the
    // window does at 4 finds them set.
    for (const QVariantList& variable : std::exchange(FHeldVariables, {}))
        emit FBridge->callMovie(FLoadId, "kelSetVariable", variable);
    ReportCompleteWhenReady();
}

void TWebFlashControl::ReportCompleteWhenReady() {
    // Reports only once per load, because SetMovie resets FReadyState.
    if (FReadyState == kReadyStateComplete || !FFirstFrameDrawn || (FBridged && !FBridgeReady))
        return;
    FReadyState = kReadyStateComplete;
    if (OnReadyStateChange)
        OnReadyStateChange(kReadyStateComplete);
}

void TWebFlashControl::MovieCommand(int id, const QString& command, const QString& args,
                                    const QStringList& callbacks) {
    if (id != FLoadId)
        return;
    // The callback list is refreshed at every event, since the movie may have registered more.
    FCallbacks = callbacks;
    if (OnFSCommand)
        OnFSCommand(command, args);
}

}  // namespace kel
