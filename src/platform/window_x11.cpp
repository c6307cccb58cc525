#include "platform/window_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <mutex>

// The display's own lock (LockDisplay). Last: it defines min and max.
#include <X11/Xlibint.h>

bool window_x11_connection(SDL_Window* window, void*& display, int& fd) {
    display = nullptr;
    fd = -1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr)
        return false;
    display = info.info.x11.display;
    fd = ConnectionNumber(info.info.x11.display);
    return true;
}

bool window_x11_flush(void* display) {
    Display* d = static_cast<Display*>(display);
    XFlush(d);
    return XEventsQueued(d, QueuedAlready) > 0;
}

bool window_x11_events_queued(void* display, bool read) {
    return XEventsQueued(static_cast<Display*>(display), read ? QueuedAfterReading : QueuedAlready) > 0;
}

namespace {

// libX11 1.7.99 and later; looked up at run time so that an older one still runs.
using XIOErrorExitHandlerFn = void (*)(Display*, void*);
using XSetIOErrorExitHandlerFn = void (*)(Display*, XIOErrorExitHandlerFn, void*);
XSetIOErrorExitHandlerFn x11_set_exit_handler = nullptr;

int x11_io_error(Display*) {
    window_x11_lost();
    if (x11_set_exit_handler == nullptr) {
        // Returning would exit() under the running threads.
        static const char line[] = "window: the connection to the X server was lost\n";
        if (write(STDERR_FILENO, line, sizeof line - 1) < 0) {
        }
        _exit(1);
    }
    return 0;
}

// Xlib's default exits. Returning leaves the connection dead but usable, and
// its two locks as libX11 1.8 leaves them here:
// - the user lock (XLockDisplay) that _XIOError took for the thread that saw
//   the loss, where the other users of the connection (the window thread, when
//   a watcher or the render thread saw it) would wait for it for ever: it is
//   given back;
// - the display's own mutex, which _XIOError gave back before the handlers ran
//   and which the call that met the error gives back once more when this
//   returns: that second unlock would free a mutex another thread holds by
//   then. Taken again here, it is that call's own to give back.
void x11_carry_on(Display* display, void*) {
    XUnlockDisplay(display);
    LockDisplay(display);
}

}  // namespace

void window_x11_guard(void* display) {
    static std::once_flag once;
    std::call_once(once, [] {
        x11_set_exit_handler = reinterpret_cast<XSetIOErrorExitHandlerFn>(dlsym(RTLD_DEFAULT, "XSetIOErrorExitHandler"));
        // Process-wide: any connection that breaks says the server is gone.
        XSetIOErrorHandler(x11_io_error);
    });
    if (x11_set_exit_handler != nullptr) x11_set_exit_handler(static_cast<Display*>(display), x11_carry_on, nullptr);
}
