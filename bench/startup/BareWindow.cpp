// The baseline of a start: the least an SDL2 program does to show a window
// of the main window's size with the software frame and present one frame.
// With PELLOX_FIRST_FRAME set it reports that frame as the program does
// ("pellox: first frame at <CLOCK_MONOTONIC nanoseconds>"), then waits for
// events until a signal ends it.
#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A termination signal ends it at once: SDL's own handler would turn it
  // into an event, which its wait can miss when the signal comes just
  // before it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* Window =
      SDL_CreateWindow("Bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 274, 235, SDL_WINDOW_BORDERLESS);
  SDL_Surface* Surface = Window ? SDL_GetWindowSurface(Window) : nullptr;
  if (!Surface) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillRect(Surface, nullptr, SDL_MapRGB(Surface->format, 0x40, 0x80, 0xC0));
  SDL_UpdateWindowSurface(Window);
  if (std::getenv("PELLOX_FIRST_FRAME")) {
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    std::fprintf(stderr, "pellox: first frame at %lld\n",
                 static_cast<long long>(Now.tv_sec) * 1000000000LL + Now.tv_nsec);
  }
  for (SDL_Event E; SDL_WaitEvent(&E) && E.type != SDL_QUIT;) {
    if (E.type == SDL_WINDOWEVENT && E.window.event == SDL_WINDOWEVENT_EXPOSED) SDL_UpdateWindowSurface(Window);
  }
  SDL_DestroyWindow(Window);
  SDL_Quit();
  return 0;
}
