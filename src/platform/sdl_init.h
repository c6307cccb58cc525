// Shared SDL helpers of the platform layer.
#pragma once

// Keeps the OpenGL driver libraries that SDL has loaded (EGL/GLX, the GL
// dispatch and the Mesa driver) in memory for the rest of the process. SDL
// unloads them whenever its video subsystem stops; loading them again for
// every window costs time, and the drivers do not free what they allocated.
void sdl_pin_gl_libraries();
