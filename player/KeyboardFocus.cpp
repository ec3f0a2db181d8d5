/*
 * Gives a window the keyboard back repeatedly for a short while. There is one watcher per window,
 * found by object name among its direct children. After each call it checks every 50 ms for 1.5 s.
 * The watch ends once the time is up or the window is hidden or minimised. A check is skipped
 * while a modal box or popup is open. Otherwise the native window is focused again whenever the
 * focus is outside it.
 */
#include "KeyboardFocus.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "NativeWindows.h"

namespace kel {

namespace {

constexpr int kWatchMs = 1500;
constexpr int kCheckMs = 50;
constexpr char kReturnName[] = "kelKeyboardFocusReturn";

class TFocusReturn : public QObject {
  public:
    explicit TFocusReturn(QWidget& window)
        : QObject(&window), FWindow(window), FNative(platform::CreateNativeWindows()) {
        setObjectName(kReturnName);
        FCheck.setInterval(kCheckMs);
        FCheck.callOnTimeout(this, [this] { Check(); });
    }

    void Start() {
        FWatch = QDeadlineTimer(kWatchMs);
        FCheck.start();
        Check();
    }

  private:
    void Check() {
        if (FWatch.hasExpired() || !FWindow.isVisible() || FWindow.isMinimized()) {
            FCheck.stop();
            return;
        }
        // A box or a menu needs the keyboard itself; it gives it back when it closes.
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        // Without native window access, only one Qt activation is tried, and the watch ends.
        if (!FNative) {
            FWindow.activateWindow();
            FCheck.stop();
            return;
        }
        const auto window = static_cast<platform::WindowId>(FWindow.winId());
        if (!FNative->HasFocusWithin(window))
            FNative->Focus(window);
    }

    QWidget& FWindow;
    std::unique_ptr<platform::NativeWindows> FNative;
    QTimer FCheck;
    QDeadlineTimer FWatch;
};

}  // namespace

void ReturnKeyboardFocus(QWidget& window) {
    // The watcher is a child of the window, so repeated calls reuse it and restart its deadline
    // instead of adding timers.
    auto* focusReturn = static_cast<TFocusReturn*>(
        window.findChild<QObject*>(kReturnName, Qt::FindDirectChildrenOnly));
    if (!focusReturn)
        focusReturn = new TFocusReturn(window);
    focusReturn->Start();
}

}  // namespace kel
