// The gl executor's context on an X window, over a display connection that only
// the render thread uses.
//
// SDL makes its GLX context on its own display connection, the one the window
// thread waits on for input. Every swap's image upload and query then went over
// it too, and each reply woke the window thread (or was read into Xlib's queue
// by the render thread, behind the wait's back). The X window is the server's;
// any connection may draw into it.
//
// GLX here comes straight from libGL, not through libepoxy (whose GLX header
// cannot share a file with the system's): libepoxy finds this context current
// and dispatches the executor's GL calls to it.
#include <SDL.h>
#include <SDL_syswm.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstring>

#include "platform/gpu_internal.h"
#include "platform/window_x11.h"

namespace {

struct Glx {
    Display* display;
    Window window;
    GLXContext context;
    PFNGLXSWAPINTERVALEXTPROC swap_interval_ext;
    PFNGLXSWAPINTERVALMESAPROC swap_interval_mesa;
};

Glx glx{};

// What gpu_glx_abandon dropped, where a leak checker looks (volatile: nothing
// reads it).
void* volatile glx_abandoned[3];

// Set by the error handler while the context is made: Xlib's own handler (and
// SDL's in front of it) would end the process on a refused request.
bool glx_error_seen;

int glx_note_error(Display*, XErrorEvent*) {
    glx_error_seen = true;
    return 0;
}

bool glx_has_extension(int screen, const char* name) {
    const char* list = glXQueryExtensionsString(glx.display, screen);
    const size_t length = std::strlen(name);
    for (const char* p = list; p != nullptr && (p = std::strstr(p, name)) != nullptr; p += length)
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
    return false;
}

// The frame buffer configuration of the window's own visual (SDL chose it for
// the window's GL attributes).
GLXFBConfig glx_config_of(int screen, VisualID visual) {
    const int wanted[] = {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True,
                          None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(glx.display, screen, wanted, &count);
    GLXFBConfig found = nullptr;
    for (int i = 0; i < count && found == nullptr; ++i) {
        int id = 0;
        if (glXGetFBConfigAttrib(glx.display, configs[i], GLX_VISUAL_ID, &id) == Success && VisualID(id) == visual)
            found = configs[i];
    }
    if (configs != nullptr) XFree(configs);
    return found;
}

bool glx_make_context(Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(glx.display, window, &attributes) == 0) {
        std::fprintf(stderr, "gpu: the X window is gone\n");
        return false;
    }
    const int screen = XScreenNumberOfScreen(attributes.screen);
    GLXFBConfig config = glx_config_of(screen, XVisualIDFromVisual(attributes.visual));
    auto create = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    if (config == nullptr || create == nullptr) {
        std::fprintf(stderr, "gpu: no GLX configuration for the window's visual\n");
        return false;
    }
    const int attributes_3_3[] = {GLX_CONTEXT_MAJOR_VERSION_ARB,
                                  3,
                                  GLX_CONTEXT_MINOR_VERSION_ARB,
                                  3,
                                  GLX_CONTEXT_PROFILE_MASK_ARB,
                                  GLX_CONTEXT_CORE_PROFILE_BIT_ARB,
                                  None};
    // The window thread waits for this start, so no other X call runs while
    // the process-wide error handler is ours.
    glx_error_seen = false;
    XErrorHandler previous = XSetErrorHandler(glx_note_error);
    glx.context = create(glx.display, config, nullptr, True, attributes_3_3);
    XSync(glx.display, False);
    const bool current = glx.context != nullptr && !glx_error_seen &&
                         glXMakeContextCurrent(glx.display, window, window, glx.context) == True;
    XSync(glx.display, False);
    XSetErrorHandler(previous);
    if (!current || glx_error_seen) {
        std::fprintf(stderr, "gpu: no GLX 3.3 core context on the window\n");
        return false;
    }
    glx.window = window;
    if (glx_has_extension(screen, "GLX_EXT_swap_control"))
        glx.swap_interval_ext = reinterpret_cast<PFNGLXSWAPINTERVALEXTPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
    else if (glx_has_extension(screen, "GLX_MESA_swap_control"))
        glx.swap_interval_mesa = reinterpret_cast<PFNGLXSWAPINTERVALMESAPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
    return true;
}

}  // namespace

GpuGlxStart gpu_glx_start(SDL_Window* window) {
    glx = Glx{};
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return GpuGlxStart::not_x11;
    glx.display = XOpenDisplay(DisplayString(info.info.x11.display));
    if (glx.display == nullptr) {
        std::fprintf(stderr, "gpu: no second connection to the X display\n");
        return GpuGlxStart::failed;
    }
    window_x11_guard(glx.display);
    if (!glx_make_context(info.info.x11.window)) {
        gpu_glx_stop();
        return GpuGlxStart::failed;
    }
    return GpuGlxStart::made;
}

bool gpu_glx_running() { return glx.context != nullptr; }

void gpu_glx_swap() { glXSwapBuffers(glx.display, glx.window); }

void gpu_glx_set_swap_interval(int interval) {
    if (glx.swap_interval_ext != nullptr) glx.swap_interval_ext(glx.display, glx.window, interval);
    else if (glx.swap_interval_mesa != nullptr) glx.swap_interval_mesa(unsigned(interval));
}

void gpu_glx_stop() {
    if (glx.display == nullptr) return;
    if (glx.context != nullptr) {
        glXMakeContextCurrent(glx.display, None, None, nullptr);
        glXDestroyContext(glx.display, glx.context);
    }
    XCloseDisplay(glx.display);
    glx = Glx{};
}

void gpu_glx_abandon(void* sdl_context) {
    glx_abandoned[0] = glx.display;
    glx_abandoned[1] = glx.context;
    glx_abandoned[2] = sdl_context;
    glx = Glx{};
}
