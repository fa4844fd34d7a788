// What the desktop's window manager is told about SDL's windows, in the X11
// desktop conventions (ICCCM and EWMH), through Xlib on SDL's own connection.
// SDL sets a window's state once, when it makes the window; window managers
// drop part of it when a window is hidden, and SDL has no word for a window
// that belongs to another. These calls fill those gaps.
//
// Internal to the SDL backend; free of SDL's and Xlib's headers.
#pragma once

#include <cstdint>

#include "vcl/graphics/Types.h"

struct SDL_Window;

struct TWmState {
  SDL_Window* Owner = nullptr;  // WM_TRANSIENT_FOR; nullptr: none
  bool OnTop = false;           // _NET_WM_STATE_ABOVE
  bool SkipTaskbar = false;     // _NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER
  bool Modal = false;           // _NET_WM_STATE_MODAL (with an owner only)
};

// Writes State onto a window that is not mapped, as the conventions ask of a
// client before it maps a window, with UserTime (the X server time of the
// user's last key or button, 0 when none is known) as _NET_WM_USER_TIME so
// that a window manager that guards the focus lets the new window have it.
void WmPrepareMap(SDL_Window* Window, const TWmState& State, std::uint32_t UserTime);

// Sets or removes WM_TRANSIENT_FOR at once.
void WmSetOwner(SDL_Window* Window, SDL_Window* Owner);

// Brings a mapped window to the front and gives it the keyboard: a request
// to the window manager (_NET_ACTIVE_WINDOW from an application, with
// UserTime), or, without a window manager that takes such requests, the
// input focus set directly. Owner is the window the request comes from, if
// any.
void WmActivate(SDL_Window* Window, SDL_Window* Owner, std::uint32_t UserTime);

// The work area of the current desktop (_NET_WORKAREA) within Screen;
// Screen when the window manager gives none. Any is a window of ours, for
// the connection.
TRect WmWorkArea(SDL_Window* Any, const TRect& Screen);

// The X server time of a user's key or button event carried by an
// SDL_SYSWMEVENT's message, or 0 for any other event.
std::uint32_t WmUserTime(const void* SysWmMessage);
