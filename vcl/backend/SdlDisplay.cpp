// The X connection behind SDL's windows, kept apart from the rest of the SDL
// backend because the window-manager header brings in Xlib's macros.
#include <SDL.h>
#include <SDL_syswm.h>

int SdlDisplayFd(SDL_Window* Window) {
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  if (!SDL_GetWindowWMInfo(Window, &Info) || Info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(Info.info.x11.display);
}
