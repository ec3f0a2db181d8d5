#include "KeyboardFocus.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "X11Windows.h"

namespace kel {

namespace {

constexpr int kWatchMs = 1500;
constexpr int kCheckMs = 50;
constexpr char kReturnName[] = "kelKeyboardFocusReturn";

class TFocusReturn : public QObject {
  public:
    explicit TFocusReturn(QWidget& window) : QObject(&window), FWindow(window) {
        setObjectName(kReturnName);
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 && x11->connection())
            FX11.emplace(x11->connection());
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
        if (!FX11) {
            FWindow.activateWindow();
            FCheck.stop();
            return;
        }
        const auto window = static_cast<platform::XWindow>(FWindow.winId());
        if (!FX11->HasFocusWithin(window))
            FX11->Focus(window);
    }

    QWidget& FWindow;
    std::optional<platform::X11Windows> FX11;
    QTimer FCheck;
    QDeadlineTimer FWatch;
};

}  // namespace

void ReturnKeyboardFocus(QWidget& window) {
    auto* focusReturn = static_cast<TFocusReturn*>(
        window.findChild<QObject*>(kReturnName, Qt::FindDirectChildrenOnly));
    if (!focusReturn)
        focusReturn = new TFocusReturn(window);
    focusReturn->Start();
}

}  // namespace kel
