#pragma once
// What the application's own windows need of the X11 window system directly. Without an X11
// connection (the offscreen platform of the window tests) these do nothing, an atom is 0 and a
// client message filter takes no message.

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

namespace kel::platform {

// The atom of the name, interned on the application's X11 connection.
uint32_t InternAtom(const char* name);

// No window of the application has a taskbar (or pager) entry: every top-level window it
// creates from now on, and every one created but not yet shown, gets the window states
// _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER before it is mapped.
void KeepWindowsOffTaskbar();

// Takes the application's own messages from other programs: X11 client messages of the type
// `atom`, in 32-bit words, sent to the window that `window` names (its native id, 0 while it has
// none), whoever sent them. `receive` gets each one's first data word. With the atom 0 it takes
// none.
class ClientMessageFilter : public QAbstractNativeEventFilter {
  public:
    ClientMessageFilter(uint32_t atom, std::function<uint64_t()> window,
                        std::function<void(uint32_t word)> receive);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    uint32_t FAtom;
    std::function<uint64_t()> FWindow;
    std::function<void(uint32_t)> FReceive;
};

}  // namespace kel::platform
