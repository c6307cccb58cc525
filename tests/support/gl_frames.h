// Frames on the real OpenGL executor, headless: for the pixel tests and the
// developer tools that look at what the engine draws.
#pragma once

#include <cstdint>
#include <vector>

// A usable device on the running executor with a back buffer of the given size,
// and the game's render targets made on it: device_state ready.
bool gl_device_make_ready(uint32_t width, uint32_t height, bool vsync);
// Starts the gl executor (SDL's offscreen video driver unless one is set) in
// place of the running one, with a ready 640 x 480 device. False, with the
// reason on stderr, when no GL context or device could be made.
bool gl_frames_start();
// The back buffer as 640 x 480 RGBA rows (alpha 255): what the last presented
// frame showed.
bool gl_read_back_rgba(std::vector<uint8_t>& rgba);
