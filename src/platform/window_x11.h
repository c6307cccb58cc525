// The X11 side of the window: the connection the window thread's wait watches
// (platform/window and platform/gpu only).
#pragma once

struct SDL_Window;

// SDL's display connection of the window and its file descriptor, when the
// window is on SDL's x11 video driver. False on any other driver.
bool window_x11_connection(SDL_Window* window, void*& display, int& fd);
// Sends the requests SDL has buffered on the connection and tells whether
// events already read from it wait in Xlib's queue, where a wait on the file
// descriptor would not see them.
bool window_x11_flush(void* display);
// Whether events wait in Xlib's queue; with read, after reading without
// blocking whatever the connection holds.
bool window_x11_events_queued(void* display, bool read);
