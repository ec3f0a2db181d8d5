#pragma once
// The Flash control: the Flash emulator in a web page of the player's own, driven through a
// small bridge that offers exactly the control's operations.
//
// The window's calls are synchronous, the page is not. The control keeps on its side what the
// page has reported (the ready state, the callbacks the movie registered) and numbers each load,
// so events of a movie that has been replaced are dropped.
//
// An AVM1 movie is served with a loader of the bridge movie added (see MovieBridge.h), which
// reaches its clips and variables. Such a movie is at ready state 4 once it has drawn its first
// frame and the bridge has come, so that what is done at 4 reaches the clips. A movie set during a
// command is loaded when the command has ended, together with the background colour set in the same
// command, so that colour is the one the emulator starts the movie with.

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include "LessonControls.h"

class QWebEngineView;

namespace kel {

class TLessonWeb;

// The object the page sees as "flash" on its web channel.
class TFlashBridge : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    Q_INVOKABLE void pageReady();
    Q_INVOKABLE void loaded(int id, const QStringList& callbacks);
    Q_INVOKABLE void fsCommand(int id, const QString& command, const QString& args,
                               const QStringList& callbacks);
    Q_INVOKABLE void bridgeReady(int id, const QStringList& callbacks);
    // How the emulator draws the first movie of the page: "canvas", or WebGL and its renderer.
    Q_INVOKABLE void rendererUsed(const QString& renderer);

  signals:
    void loadMovie(int id, const QString& url, const QString& colour);
    void unloadMovie();
    void backgroundChanged(const QString& colour);
    void callMovie(int id, const QString& name, const QVariantList& args);
    void fontChosen(const QString& family);
    // Makes the emulator ready before its first movie.
    void prepareEmulator();
    // The emulator's renderer to use; empty: the best it finds.
    void rendererChosen(const QString& renderer);

    // For the control.
    void ready();
    void movieLoaded(int id, const QStringList& callbacks);
    void movieCommand(int id, const QString& command, const QString& args,
                      const QStringList& callbacks);
    void movieBridgeReady(int id, const QStringList& callbacks);
    void rendererReported(const QString& renderer);
};

class TWebFlashControl : public TFlashControl {
  public:
    TWebFlashControl(TLessonWeb& web, QWidget* parent);

    QString Movie() const override { return FMovie; }
    void SetMovie(const QString& movie) override;
    int BackgroundColor() const override { return FBackgroundColor; }
    void SetBackgroundColor(int color) override;
    // Through the bridge; fails while it has not come (an AVM2 movie, one that could not be
    // read, one still loading). The bridge acts later, on the page: a clip that is not there
    // is not reported.
    void TSetProperty(const QString& target, int property, const QString& value) override;
    // Through the bridge (held until it has come, so a movie's first frame may already ask for
    // a variable), else the movie's own ExternalInterface callback "SetVariable"; fails for a
    // movie with neither. A value naming a file of the work folder is handed over as its lesson
    // URL.
    void SetVariable(const QString& name, const QString& value) override;
    // Starts the engine with the control's page, and the emulator in it, when nothing else has
    // started the engine yet.
    void WarmUp() override;

    int ReadyState() const { return FReadyState; }
    // True once this control has started the web engine.
    bool EngineStarted() const { return FView != nullptr; }

  private:
    void ScheduleCommit();
    // Brings the page in line with Movie and BackgroundColor at the end of a command.
    void Commit();
    void StartPage();
    void PaintBackground();
    void MovieLoaded(int id, const QStringList& callbacks);
    void MovieCommand(int id, const QString& command, const QString& args,
                      const QStringList& callbacks);
    void BridgeReady(int id, const QStringList& callbacks);
    // Ready state 4 once the first frame is drawn and, for a bridged movie, the bridge has come.
    void ReportCompleteWhenReady();

    TLessonWeb& FWeb;
    TFlashBridge* FBridge;
    QWebEngineView* FView = nullptr;
    QWidget* FCover = nullptr;
    bool FPageReady = false;
    bool FCommitScheduled = false;
    bool FLoadPending = false;

    QString FMovie;
    int FBackgroundColor = 0xFFFFFF;
    int FLoadId = 0;
    int FReadyState = 0;
    QStringList FCallbacks;
    bool FFirstFrameDrawn = false;
    bool FBridged = false;  // the movie is served with the bridge loader
    bool FBridgeReady = false;
    QList<QVariantList> FHeldVariables;  // name and value, for the bridge once it has come
};

}  // namespace kel
