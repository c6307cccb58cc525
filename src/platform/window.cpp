#include "platform/window.h"

#include <SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/crash.h"
#include "platform/keys.h"
#include "platform/sdl_init.h"
#include "platform/thread_name.h"
#include "platform/window_x11.h"

// Read by window_wake from any thread.
static std::atomic<bool> window_sdl_started{false};
static SDL_Window* window_handle = nullptr;

// What the window thread's wait watches besides its wake-up, chosen by the
// video driver when the window is made:
//   x11: SDL's display connection, while the render thread draws over a
//        connection of its own (platform/gpu), so only the window's events come
//        here. While it draws over this one, a watcher thread waits on the
//        connection in its place (window_set_connection_watched); once the
//        connection is lost nobody does.
//   offscreen, dummy: nothing; events come only from SDL_PushEvent.
//   any other: a look every WINDOW_LOOK_MS.
enum class WindowWaitOn : uint8_t { look, x11, wake_only };
static WindowWaitOn window_wait_on = WindowWaitOn::look;
static void* window_x_display = nullptr;
static int window_x_fd = -1;
static std::atomic<bool> window_connection_watched{false};

// Set by Xlib's I/O error handler on whichever thread saw the connection break;
// reported once by the pump. From then on nothing here calls into Xlib on the
// dead connection (see window_x11_guard): a call would only race the one that
// met the error for the connection's lock.
static std::atomic<bool> window_x_lost{false};
static bool window_x_lost_reported = false;

// Whether a call on the window may reach the X server.
static bool window_reaches_server() { return window_handle != nullptr && !window_x_lost.load(); }

static void window_unwatch();

// How often a waiting window thread looks for the events of a driver whose
// connection it cannot wait on. The game reads its input once a frame.
static constexpr int WINDOW_LOOK_MS = 10;

// A wake-up (or an event queued by another thread) not yet seen by a pump. The
// first one since the last pump also makes the wake-up descriptor readable.
static std::atomic<bool> window_woken{false};

// The descriptor the wait polls for wake-ups. Made once and never closed: a
// wake from another thread may come at any time, even while the window goes.
static int window_wake_fd() {
    static const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
}

static void window_drain_wake_fd() {
    uint64_t count = 0;
    while (read(window_wake_fd(), &count, sizeof count) > 0) {
    }
}

bool window_init() {
    if (window_sdl_started) return true;
    // One window: closing it is a case for the game, not an automatic quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        SDL_Log("window: SDL video start failed: %s", SDL_GetError());
        return false;
    }
    window_sdl_started = true;
    SDL_DisableScreenSaver();
    // Keys arrive as raw key events; no input method composes text.
    SDL_StopTextInput();
    return true;
}

void window_quit() {
    window_destroy();
    if (window_sdl_started) {
        // SDL's video would close its connections, among them one of SDL's own
        // that no guard reaches, where Xlib's handler exit()s mid-shutdown:
        // after a loss it is left as it is, the process being about to end.
        if (!window_x_lost.load()) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        window_sdl_started = false;
    }
}

bool window_create(const char* caption, int x, int y, int client_width, int client_height) {
    if (!window_sdl_started || window_handle != nullptr) return false;
    // The GL executor asks for a 3.3 core context on this window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    window_x_lost = false;
    window_x_lost_reported = false;
    window_handle = SDL_CreateWindow(caption, x, y, client_width, client_height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_handle == nullptr) {
        SDL_Log("window: creation failed: %s", SDL_GetError());
        return false;
    }
    sdl_pin_gl_libraries();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (window_x11_connection(window_handle, window_x_display, window_x_fd)) {
        window_wait_on = WindowWaitOn::x11;
        window_x11_guard(window_x_display);
    } else if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        window_wait_on = WindowWaitOn::wake_only;
    else
        window_wait_on = WindowWaitOn::look;
    return true;
}

void window_destroy() {
    if (window_handle == nullptr) return;
    window_unwatch();
    // After a loss SDL keeps the window in its list; its destruction would
    // speak to the server.
    if (!window_x_lost.load()) SDL_DestroyWindow(window_handle);
    window_handle = nullptr;
    window_wait_on = WindowWaitOn::look;
    window_x_display = nullptr;
    window_x_fd = -1;
}

bool window_exists() { return window_handle != nullptr; }

SDL_Window* window_sdl() { return window_handle; }

void window_set_caption(const char* caption) {
    if (window_reaches_server()) SDL_SetWindowTitle(window_handle, caption);
}

const char* window_caption() { return window_handle != nullptr ? SDL_GetWindowTitle(window_handle) : ""; }

void window_show() {
    if (window_reaches_server()) SDL_ShowWindow(window_handle);
}

void window_hide() {
    if (window_reaches_server()) SDL_HideWindow(window_handle);
}

void window_set_bordered(bool bordered) {
    if (window_reaches_server()) SDL_SetWindowBordered(window_handle, bordered ? SDL_TRUE : SDL_FALSE);
}

void window_set_windowed(int client_width, int client_height) {
    if (!window_reaches_server()) return;
    SDL_SetWindowFullscreen(window_handle, 0);
    SDL_SetWindowSize(window_handle, client_width, client_height);
}

// Full screen is the window manager's to grant: an X server without one (a bare
// Xvfb, a kiosk) leaves the window at its size in the corner while SDL reports the
// full size. Placed over the display at that size first, the window covers the
// screen either way, whether it is still hidden (at start-up) or shown.
static void window_cover_display(int width, int height) {
    if ((SDL_GetWindowFlags(window_handle) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0) return;
    SDL_Rect bounds{};
    const int display = SDL_GetWindowDisplayIndex(window_handle);
    if (SDL_GetDisplayBounds(display >= 0 ? display : 0, &bounds) != 0) bounds = SDL_Rect{};
    SDL_SetWindowPosition(window_handle, bounds.x, bounds.y);
    SDL_SetWindowSize(window_handle, width, height);
}

bool window_set_fullscreen_desktop() {
    if (!window_reaches_server()) return false;
    int width = 0, height = 0;
    window_desktop_size(width, height);
    if (width > 0 && height > 0) window_cover_display(width, height);
    return SDL_SetWindowFullscreen(window_handle, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

bool window_set_fullscreen_mode(int width, int height, int refresh_rate) {
    if (!window_reaches_server()) return false;
    SDL_DisplayMode wanted{};
    wanted.w = width;
    wanted.h = height;
    wanted.refresh_rate = refresh_rate;
    SDL_DisplayMode mode{};
    if (SDL_GetClosestDisplayMode(0, &wanted, &mode) == nullptr) return false;
    if (SDL_SetWindowDisplayMode(window_handle, &mode) != 0) return false;
    window_cover_display(mode.w, mode.h);
    return SDL_SetWindowFullscreen(window_handle, SDL_WINDOW_FULLSCREEN) == 0;
}

bool window_is_fullscreen() {
    if (window_handle == nullptr) return false;
    return (SDL_GetWindowFlags(window_handle) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void window_set_position(int x, int y) {
    if (window_reaches_server()) SDL_SetWindowPosition(window_handle, x, y);
}

void window_position(int& x, int& y) {
    x = y = 0;
    if (window_handle != nullptr) SDL_GetWindowPosition(window_handle, &x, &y);
}

void window_client_size(int& width, int& height) {
    width = height = 0;
    if (window_handle != nullptr) SDL_GetWindowSize(window_handle, &width, &height);
}

void window_border_sizes(int& top, int& left, int& bottom, int& right) {
    top = left = bottom = right = 0;
    if (window_handle == nullptr) return;
    if (SDL_GetWindowBordersSize(window_handle, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
}

void window_desktop_size(int& width, int& height) {
    width = height = 0;
    SDL_DisplayMode mode{};
    if (window_sdl_started && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    }
}

void window_show_cursor(bool show) {
    if (window_sdl_started && !window_x_lost.load()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void window_set_icon(const uint8_t* rgba, int width, int height) {
    if (!window_reaches_server() || rgba == nullptr || width <= 0 || height <= 0) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window_handle, surface);
    SDL_FreeSurface(surface);
}

static void window_key_event(const SDL_KeyboardEvent& key, WindowEventFn fn, void* user, int& count) {
    const bool down = key.type == SDL_KEYDOWN;
    const int vk = keys_vk_from_scancode(key.keysym.scancode);
    if (vk != 0) keys_set_vk_state(vk, down);
    WindowEvent event{};
    if (down && key.keysym.scancode == SDL_SCANCODE_F4 && (key.keysym.mod & KMOD_ALT) != 0) {
        // Alt+F4 closes the window like the close button.
        if (key.repeat != 0) return;
        event.kind = WindowEventKind::close;
    } else {
        if (vk == 0) return;
        event.kind = down ? WindowEventKind::key_down : WindowEventKind::key_up;
        event.vk = vk;
        event.repeat = key.repeat != 0;
    }
    ++count;
    if (fn != nullptr) fn(event, user);
}

// The next event SDL has. Once the connection is lost only what SDL queued
// before is taken: its pump would read the dead connection.
static bool window_next_event(SDL_Event& sdl) {
    if (window_x_lost.load()) return SDL_PeepEvents(&sdl, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
    return SDL_PollEvent(&sdl) != 0;
}

// Hands over what SDL has queued.
static int window_pump_queue(WindowEventFn fn, void* user) {
    int count = 0;
    SDL_Event sdl;
    while (window_next_event(sdl)) {
        WindowEvent event{};
        switch (sdl.type) {
        case SDL_QUIT:
            event.kind = WindowEventKind::close;
            break;
        case SDL_WINDOWEVENT:
            switch (sdl.window.event) {
            case SDL_WINDOWEVENT_CLOSE: event.kind = WindowEventKind::close; break;
            case SDL_WINDOWEVENT_MINIMIZED: event.kind = WindowEventKind::minimise; break;
            case SDL_WINDOWEVENT_RESTORED: event.kind = WindowEventKind::restore; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: event.kind = WindowEventKind::activate; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: event.kind = WindowEventKind::deactivate; break;
            default: continue;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            window_key_event(sdl.key, fn, user, count);
            continue;
        case SDL_MOUSEMOTION:
            event.kind = WindowEventKind::mouse_move;
            event.x = sdl.motion.x;
            event.y = sdl.motion.y;
            break;
        default:
            continue;
        }
        ++count;
        if (fn != nullptr) fn(event, user);
    }
    if (window_x_lost.load() && !window_x_lost_reported) {
        // The window is gone with the server: as if closed.
        window_x_lost_reported = true;
        WindowEvent event{};
        event.kind = WindowEventKind::close;
        ++count;
        if (fn != nullptr) fn(event, user);
    }
    return count;
}

// Takes the pending wake-up, if any.
static bool window_take_wake() {
    if (!window_woken.exchange(false)) return false;
    window_drain_wake_fd();
    return true;
}

int window_pump(WindowEventFn fn, void* user) {
    if (!window_sdl_started) return 0;
    // A wake-up nobody waited for is used up here, as its event once was.
    window_take_wake();
    return window_pump_queue(fn, user);
}

int window_wait_pump(WindowEventFn fn, void* user, int timeout_ms) {
    if (!window_sdl_started) return 0;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const bool woken = window_take_wake();
        const int count = window_pump_queue(fn, user);
        if (count > 0 || woken) return count;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return 0;
        // Events that reached Xlib's queue since the pump (read along with a
        // reply) leave the connection quiet: pump them first.
        if (window_wait_on == WindowWaitOn::x11 && !window_x_lost.load() && window_x11_flush(window_x_display))
            continue;
        int wait_ms = int(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
        if (window_wait_on == WindowWaitOn::look || window_wake_fd() < 0) wait_ms = std::min(wait_ms, WINDOW_LOOK_MS);
        const bool on_x = window_wait_on == WindowWaitOn::x11 && !window_connection_watched.load() && !window_x_lost.load();
        pollfd fds[2] = {{window_wake_fd(), POLLIN, 0}, {window_x_fd, POLLIN, 0}};
        // A wake-up is told by its flag at the loop's top; the descriptor only
        // ends the poll, and is emptied here (it may hold a count whose flag a
        // pump took already).
        if (poll(fds, on_x ? 2 : 1, wait_ms) > 0 && (fds[0].revents & POLLIN) != 0) window_drain_wake_fd();
    }
}

// Ends the wait, or the next one when none is under way.
static void window_wake_waiter() {
    if (window_woken.exchange(true)) return;  // signalled already, not yet taken
    const uint64_t one = 1;
    if (write(window_wake_fd(), &one, sizeof one) < 0) {
        // Only a full counter fails, and that is readable already.
    }
}

void window_wake() {
    if (!window_sdl_started) return;
    window_wake_waiter();
}

bool window_connection_lost() { return window_x_lost.load(); }

// The watcher of the window's connection while the render thread draws over it.
// It wakes for every reply to the render thread too, in place of the window
// thread; events it finds queued wake the window thread.
static std::mutex window_watcher_mutex;  // the starts and stops
// Never destroyed: an exit() while it runs must not abort.
static std::thread& window_watcher = *new std::thread;
static std::atomic<bool> window_watcher_stop{false};

// Made once and never closed, like the wake-up descriptor.
static int window_watcher_stop_fd() {
    static const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
}

static bool window_readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

static void window_watch(void* display, int fd) {
    crash_thread_install();
    while (!window_watcher_stop.load() && !window_x_lost.load()) {
        pollfd fds[2] = {{window_watcher_stop_fd(), POLLIN, 0}, {fd, POLLIN, 0}};
        if (poll(fds, 2, -1) <= 0 || (fds[1].revents == 0)) continue;
        // Data that another thread is reading (the render thread waiting for a
        // reply) is not read here, and the events that came with it are queued
        // a moment later: look again until the connection holds nothing unread.
        for (;;) {
            if (window_watcher_stop.load() || window_x_lost.load()) return;
            const bool unread = window_readable(fd);
            if (window_x11_events_queued(display, true)) window_wake_waiter();
            if (!unread) break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
}

static void window_stop_watcher() {
    if (!window_watcher.joinable()) return;
    window_watcher_stop.store(true);
    const uint64_t one = 1;
    if (write(window_watcher_stop_fd(), &one, sizeof one) < 0) {
        // Only a full counter fails, and that is readable already.
    }
    window_watcher.join();
    uint64_t count = 0;
    while (read(window_watcher_stop_fd(), &count, sizeof count) > 0) {
    }
    window_watcher_stop.store(false);
}

static void window_unwatch() {
    std::lock_guard<std::mutex> lock(window_watcher_mutex);
    window_stop_watcher();
    window_connection_watched.store(false);
}

void window_set_connection_watched(bool watched) {
    {
        std::lock_guard<std::mutex> lock(window_watcher_mutex);
        window_stop_watcher();
        if (watched && window_wait_on == WindowWaitOn::x11 && window_watcher_stop_fd() >= 0) {
            window_watcher = std::thread(window_watch, window_x_display, window_x_fd);
            thread_name(window_watcher, "x events");
        }
        window_connection_watched.store(window_watcher.joinable());
    }
    // A wait under way goes back to its top and waits the new way.
    window_wake_waiter();
}

void window_x11_lost() {
    window_x_lost.store(true);
    window_wake_waiter();
}

void window_post_close() {
    if (!window_sdl_started) return;
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    window_wake_waiter();
}

void window_push_key(int sdl_scancode, bool down, bool alt) {
    if (!window_sdl_started) return;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(sdl_scancode);
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    event.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
    event.key.windowID = window_handle != nullptr ? SDL_GetWindowID(window_handle) : 0;
    SDL_PushEvent(&event);
    window_wake_waiter();
}

void window_push_window_event(WindowEventKind kind) {
    if (!window_sdl_started) return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window_handle != nullptr ? SDL_GetWindowID(window_handle) : 0;
    switch (kind) {
    case WindowEventKind::close: event.window.event = SDL_WINDOWEVENT_CLOSE; break;
    case WindowEventKind::minimise: event.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
    case WindowEventKind::restore: event.window.event = SDL_WINDOWEVENT_RESTORED; break;
    case WindowEventKind::activate: event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
    case WindowEventKind::deactivate: event.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
    default: return;
    }
    SDL_PushEvent(&event);
    window_wake_waiter();
}

void window_push_mouse_move(int x, int y) {
    if (!window_sdl_started) return;
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window_handle != nullptr ? SDL_GetWindowID(window_handle) : 0;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
    window_wake_waiter();
}
