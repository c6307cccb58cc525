// The X11 side of the window: the connection the window thread's wait watches,
// and the end of a lost connection (platform/window and platform/gpu only).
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
// Xlib ends the process with exit() when a connection breaks (the server went
// away), on whichever thread saw it, while the other threads still run. On a
// connection guarded here it tells the window (window_x11_lost) and the call
// that met the error returns, with the connection's locks as they were before
// it. From then on nothing calls into Xlib on a connection to that server (the pump takes
// only what SDL queued, window calls that reach the server do nothing, the
// render thread stops before its next command and drops its context), the pump
// reports a close and the program ends as a close ends it. An Xlib without
// XSetIOErrorExitHandler (before 1.7.99) cannot carry on: there the loss ends
// the process at once with a line on stderr, without exit()'s destructors and
// without the settings written.
void window_x11_guard(void* display);

// In platform/window: a connection broke (any thread, from inside Xlib).
void window_x11_lost();
