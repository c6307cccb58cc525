// A second connection to the X display of DISPLAY, playing the part of the
// user at a game window: it finds the window, gives and takes the focus,
// presses keys through XTEST, reads pixels and closes the window. libX11 and
// libXtst are opened at run time, so nothing here needs the X headers. The
// records mirror Xlib's (their layout is the library's fixed ABI).
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstring>

using XDisplay = void;
using XWindow = unsigned long;
using XAtom = unsigned long;

struct XClientMessage {
    int type;
    unsigned long serial;
    int send_event;
    XDisplay* display;
    XWindow window;
    XAtom message_type;
    int format;
    long l[5];
};
union XEventRecord {
    int type;
    XClientMessage client;
    long pad[24];
};

constexpr int X_CLIENT_MESSAGE = 33;
constexpr int X_REVERT_TO_PARENT = 2;
constexpr XWindow X_NONE = 0;
constexpr unsigned long X_CURRENT_TIME = 0;
constexpr unsigned long X_KEYSYM_Z = 0x7a;
constexpr unsigned long X_KEYSYM_X = 0x78;

struct XClient {
    void* x11 = nullptr;
    void* xtst = nullptr;
    XDisplay* display = nullptr;
    XDisplay* (*open)(const char*) = nullptr;
    int (*close)(XDisplay*) = nullptr;
    XWindow (*root_of)(XDisplay*) = nullptr;
    int (*tree)(XDisplay*, XWindow, XWindow*, XWindow*, XWindow**, unsigned*) = nullptr;
    int (*name_of)(XDisplay*, XWindow, char**) = nullptr;
    int (*geometry)(XDisplay*, XWindow, XWindow*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*) = nullptr;
    int (*release)(void*) = nullptr;
    int (*sync)(XDisplay*, int) = nullptr;
    unsigned char (*keycode_of)(XDisplay*, unsigned long) = nullptr;
    int (*set_focus)(XDisplay*, XWindow, int, unsigned long) = nullptr;
    XAtom (*atom)(XDisplay*, const char*, int) = nullptr;
    int (*send)(XDisplay*, XWindow, int, long, XEventRecord*) = nullptr;
    void* (*get_image)(XDisplay*, XWindow, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    unsigned long (*get_pixel)(void*, int, int) = nullptr;
    int (*destroy_image)(void*) = nullptr;
    int (*fake_key)(XDisplay*, unsigned, int, unsigned long) = nullptr;

    template <typename F>
    bool find(void* lib, F& fn, const char* name) {
        fn = reinterpret_cast<F>(dlsym(lib, name));
        return fn != nullptr;
    }

    // Opens a connection of its own to the display of DISPLAY; `xtest` also
    // loads the XTEST client library. False when anything is missing.
    bool connect(bool xtest) {
        x11 = dlopen("libX11.so.6", RTLD_NOW);
        if (x11 == nullptr) return false;
        bool ok = find(x11, open, "XOpenDisplay") && find(x11, close, "XCloseDisplay") &&
                  find(x11, root_of, "XDefaultRootWindow") && find(x11, tree, "XQueryTree") &&
                  find(x11, name_of, "XFetchName") && find(x11, geometry, "XGetGeometry") &&
                  find(x11, release, "XFree") && find(x11, sync, "XSync") &&
                  find(x11, keycode_of, "XKeysymToKeycode") && find(x11, set_focus, "XSetInputFocus") &&
                  find(x11, atom, "XInternAtom") && find(x11, send, "XSendEvent") &&
                  find(x11, get_image, "XGetImage") && find(x11, get_pixel, "XGetPixel") &&
                  find(x11, destroy_image, "XDestroyImage");
        if (ok && xtest) {
            xtst = dlopen("libXtst.so.6", RTLD_NOW);
            ok = xtst != nullptr && find(xtst, fake_key, "XTestFakeKeyEvent");
        }
        if (ok) display = open(nullptr);
        return display != nullptr;
    }

    ~XClient() {
        if (display != nullptr) close(display);
        if (xtst != nullptr) dlclose(xtst);
        if (x11 != nullptr) dlclose(x11);
    }

    // The top-level window named `caption` (0 when there is none).
    XWindow window_named(const char* caption) {
        XWindow root = 0, parent = 0, *children = nullptr, found = 0;
        unsigned count = 0;
        if (tree(display, root_of(display), &root, &parent, &children, &count) == 0) return 0;
        for (unsigned i = 0; i < count && found == 0; i++) {
            char* name = nullptr;
            if (name_of(display, children[i], &name) != 0 && name != nullptr) {
                if (std::strcmp(name, caption) == 0) found = children[i];
                release(name);
            }
        }
        if (children != nullptr) release(children);
        return found;
    }

    // The size the X server gives the window.
    bool size_of(XWindow window, unsigned& width, unsigned& height) {
        XWindow root = 0;
        int x = 0, y = 0;
        unsigned border = 0, depth = 0;
        return geometry(display, window, &root, &x, &y, &width, &height, &border, &depth) != 0;
    }

    // The pixel the server shows at (x, y) of the window, 0RGB.
    uint32_t pixel_at(XWindow window, int x, int y) {
        constexpr int z_pixmap = 2;
        void* image = get_image(display, window, x, y, 1, 1, ~0ul, z_pixmap);
        if (image == nullptr) return 0xDEADBEEF;
        const uint32_t pixel = uint32_t(get_pixel(image, 0, 0)) & 0xFFFFFFu;
        destroy_image(image);
        return pixel;
    }

    // What the close button sends through a window manager.
    void send_close(XWindow window) {
        XEventRecord event{};
        event.client.type = X_CLIENT_MESSAGE;
        event.client.window = window;
        event.client.message_type = atom(display, "WM_PROTOCOLS", 0);
        event.client.format = 32;
        event.client.l[0] = long(atom(display, "WM_DELETE_WINDOW", 0));
        event.client.l[1] = long(X_CURRENT_TIME);
        send(display, window, 0, 0, &event);
    }
};
