#pragma once
// What the web-based lesson controls share: the URL scheme that serves lesson files to the web
// engine, and the engine's profile, made at the first lesson that needs it.
//
// Lesson content reaches the engine only as "kel://lesson/<path in the work folder>", so a movie
// or page can read files of the work folder and nothing else: no "..", no link that points out
// of it, no file:// reads. The player's own page and the Flash emulator are served under
// "kel://lesson/~kelplayer/", from the program's resources and its installed data.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include "WebGraphics.h"

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace kel {

inline constexpr char kLessonScheme[] = "kel";
inline constexpr char kLessonHost[] = "lesson";
// The path under which the player's own files are served; a lesson file of this name in the
// work folder would be shadowed by them.
inline constexpr char kPlayerFilesPath[] = "/~kelplayer/";

// Must run before the application object is made (the engine reads its schemes and the
// shared-context attribute once, when it starts).
void PrepareWebEngine();

// The file a lesson URL path ("/sub/movie.swf", percent-decoded) names inside `folder` (a
// canonical folder path without a trailing "/"), or empty when that path leaves the folder,
// passes through a link that points out of it, or is not a regular file.
QString LessonFileInFolder(const QString& folder, const QString& urlPath);

struct TLessonWebSetup {
    QString WorkFolder;   // ends in "/"
    QString DataDir;      // the player's installed data, ends in "/"; empty when not installed
    QString ChineseFont;  // the installed family that stands for "宋体", "黑体" and the like
};

// The one lesson file served otherwise than as it lies in the work folder: the Flash control's
// movie, with the bridge loader added. Shared with the scheme handler, which the engine's
// profile owns.
struct TServedMovie {
    QString File;  // canonical path
    QByteArray Bytes;
};

class TLessonWeb {
  public:
    explicit TLessonWeb(TLessonWebSetup setup);
    ~TLessonWeb();
    TLessonWeb(const TLessonWeb&) = delete;
    TLessonWeb& operator=(const TLessonWeb&) = delete;

    // The lesson URL of a file inside the work folder; an empty URL for any other path.
    QUrl LessonUrl(const QString& path) const;
    QUrl PlayerFileUrl(const QString& name) const;
    const TLessonWebSetup& Setup() const { return FSetup; }
    // True once a page has been made, that is once the engine runs.
    bool Started() const { return FProfile != nullptr; }
    // A view of a new page of the lesson profile, a page that never shows a box of its own
    // (alerts, dialogs, pop-up windows and file choosers are refused). The first one starts the
    // engine.
    QWebEngineView* NewView(QWidget* parent);

    // What the engine was given for the display's graphics; read when the engine starts.
    const TWebGraphics& Graphics() const { return FGraphics; }
    // Says on standard error, once a run, how the Flash emulator draws (for support).
    void ReportFlashRenderer(const QString& renderer);

    // From now on the lesson file `path` is served with the bridge movie's loader added to its
    // first frame, as long as it is the last file given here; true when it could be (an AVM1
    // movie that reads), false when it is served as it lies. An empty path serves every file
    // as it lies.
    bool ServeWithBridge(const QString& path);

  private:
    QWebEngineProfile& Profile();

    TLessonWebSetup FSetup;
    QWebEngineProfile* FProfile = nullptr;
    std::shared_ptr<TServedMovie> FServed = std::make_shared<TServedMovie>();
    TWebGraphics FGraphics;
    bool FRendererReported = false;
};

}  // namespace kel
