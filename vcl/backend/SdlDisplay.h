// The X server behind SDL's windows, asked directly (SdlDisplay.cpp). This
// header stays free of Xlib's headers (and their macros).
#pragma once

#include "vcl/graphics/Types.h"

struct SDL_Window;

// The descriptor of SDL's connection to the display, or -1.
int SdlDisplayFd(SDL_Window* Window);
// The pointer's position on the screen, asked of the X server itself.
bool SdlQueryPointer(SDL_Window* Window, int& X, int& Y);
// Whether Xlib holds events it has read but nobody has taken yet.
bool SdlEventsQueued(SDL_Window* Window);
// Bits a pixel of the default screen takes in the X server's images, or 0
// when the server cannot be reached.
int XScreenBitsPerPixel();
// For an X pointer event carried by an SDL_SYSWMEVENT's message: its window
// and the pointer's place on the screen.
bool SdlPointerEvent(const void* SysWmMessage, unsigned long& XWindow, TPoint& Screen);
// For an exposure carried by an SDL_SYSWMEVENT's message: its window and the
// number of the last request the server had taken when it made it.
bool SdlExposure(const void* SysWmMessage, unsigned long& XWindow, unsigned long& Serial);
// The X window behind an SDL window, or 0.
unsigned long SdlXWindow(SDL_Window* Window);
// The number the next request on SDL's connection will take.
unsigned long SdlNextRequest(SDL_Window* Window);
