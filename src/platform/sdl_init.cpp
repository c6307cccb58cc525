/*
 * Walks the loaded shared objects and pins those whose file name looks like a GL library's; only
 * what is loaded by then is reached, so call it after SDL has made its window.
 */
#include "platform/sdl_init.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

static bool sdl_is_gl_library(const char* path) {
    static const char* const names[] = {"libEGL", "libGLX", "libGL.so", "libGLdispatch", "libglapi", "_dri.so",
                                        "libgallium"};
    // Directories are left out: /opt/libEGL/libfoo.so does not match.
    const char* base = std::strrchr(path, '/');
    base = base != nullptr ? base + 1 : path;
    for (const char* name : names)
        if (std::strstr(base, name) != nullptr) return true;
    return false;
}

static int sdl_pin_one(struct dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0' || !sdl_is_gl_library(info->dlpi_name)) return 0;
    // A second reference with NODELETE: the library stays after SDL lets go of it.
    if (void* handle = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
    // A non-zero result would end the walk at this object.
    return 0;
}

void sdl_pin_gl_libraries() { dl_iterate_phdr(sdl_pin_one, nullptr); }
