// The rate at which the player's Flash control draws a movie, full screen: loads the movie as the
// player does, lets it run for a second, then counts the frames its page draws for a while and
// prints them per second. The emulator draws its frame in the page's frame, so a movie whose
// drawing takes longer than the display's frame lowers the count.
//
// Usage: bench_flash_fps MOVIE [SECONDS]
//   SECONDS defaults to 5. KELPLAYER_FLASH_RENDERER=canvas measures the canvas renderer. The line
//   naming the renderer comes on standard error, as from the player.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>

#include "Common.h"
#include "FlashControl.h"
#include "LessonWeb.h"
#include "Session.h"

namespace {

constexpr int kSettleMs = 1000;
constexpr int kLoadTimeoutMs = 30000;

// Counts the page's frames from now on; the movie draws in the same frames.
constexpr char kStartCounting[] =
    "window.benchFrames = 0;"
    "(function count() { window.benchFrames++; requestAnimationFrame(count); })();";

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench_flash_fps MOVIE [SECONDS]\n");
        return 2;
    }
    const QFileInfo movie(QString::fromLocal8Bit(argv[1]));
    const int seconds = argc == 3 ? std::atoi(argv[2]) : 5;
    if (!movie.isFile() || seconds <= 0) {
        std::fprintf(stderr, "bench_flash_fps: no movie %s, or no time to count\n", argv[1]);
        return 2;
    }

    // As the player runs: its private folder, and the engine's renderers sandboxed as root.
    kel::InitCommon();
    kel::platform::AllowWebEngineAsRoot(kel::TempDir());
    kel::PrepareWebEngine();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    if (kel::DataDir().empty()) {
        std::fprintf(stderr, "bench_flash_fps: the Flash emulator is not installed\n");
        return 1;
    }
    kel::TLessonWeb web(
        {movie.canonicalPath() + "/", QString::fromStdString(kel::DataDir()), QString()});
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    auto* flash = new kel::TWebFlashControl(web, &window);
    auto* fill = new QVBoxLayout(&window);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(flash);
    window.showFullScreen();

    int status = 1;
    QTimer::singleShot(kLoadTimeoutMs, &app, [&app] {
        std::fprintf(stderr, "bench_flash_fps: the movie did not load\n");
        app.exit(1);
    });
    flash->OnReadyStateChange = [&](int state) {
        if (state != 4)
            return;
        QWebEnginePage* page = flash->findChild<QWebEngineView*>()->page();
        QTimer::singleShot(kSettleMs, &app, [&, page] {
            page->runJavaScript(kStartCounting);
            auto* clock = new QElapsedTimer;
            clock->start();
            QTimer::singleShot(seconds * 1000, &app, [&, page, clock] {
                page->runJavaScript("window.benchFrames", [&, clock](const QVariant& frames) {
                    const double elapsed = clock->elapsed() / 1000.0;
                    delete clock;
                    std::printf("%.1f\n", frames.toDouble() / elapsed);
                    status = 0;
                    app.exit(0);
                });
            });
        });
    };
    flash->SetMovie(movie.canonicalFilePath());
    app.exec();
    return status;
}
