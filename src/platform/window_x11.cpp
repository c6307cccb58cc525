#include "platform/window_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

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
