// The baseline of a start: the least a native X11 program does to show a
// window of the main window's size with text in it. It opens the display,
// initialises fontconfig and FreeType, draws one line of text into a
// shared-memory image (MIT-SHM), maps the window and puts the image there.
// With PELLOX_FIRST_FRAME set it reports that frame as the program does
// ("pellox: first frame at <CLOCK_MONOTONIC nanoseconds>"), then answers
// exposures until a signal ends it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int Width = 274, Height = 235;

// The file of the font that fontconfig picks for "sans-serif".
std::string SansFile() {
  std::string File;
  FcPattern* Pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  FcConfigSubstitute(nullptr, Pattern, FcMatchPattern);
  FcDefaultSubstitute(Pattern);
  FcResult Result = FcResultNoMatch;
  if (FcPattern* Match = FcFontMatch(nullptr, Pattern, &Result)) {
    FcChar8* Name = nullptr;
    if (FcPatternGetString(Match, FC_FILE, 0, &Name) == FcResultMatch) File = reinterpret_cast<const char*>(Name);
    FcPatternDestroy(Match);
  }
  FcPatternDestroy(Pattern);
  return File;
}

// Draws Text in white from (X, Baseline) into 32-bit pixels.
void DrawText(FT_Face Face, const char* Text, int X, int Baseline, std::uint32_t* Pixels, int Stride) {
  for (const char* C = Text; *C; ++C) {
    if (FT_Load_Char(Face, static_cast<unsigned char>(*C), FT_LOAD_RENDER) != 0) continue;
    const FT_Bitmap& B = Face->glyph->bitmap;
    for (unsigned Row = 0; Row < B.rows; ++Row)
      for (unsigned Col = 0; Col < B.width; ++Col) {
        const int PX = X + Face->glyph->bitmap_left + static_cast<int>(Col);
        const int PY = Baseline - Face->glyph->bitmap_top + static_cast<int>(Row);
        if (PX < 0 || PY < 0 || PX >= Width || PY >= Height) continue;
        const std::uint32_t A = B.buffer[Row * static_cast<unsigned>(B.pitch) + Col];
        Pixels[PY * Stride + PX] |= (A << 16) | (A << 8) | A;
      }
    X += static_cast<int>(Face->glyph->advance.x >> 6);
  }
}

}  // namespace

int main() {
  Display* D = XOpenDisplay(nullptr);
  if (!D) {
    std::fprintf(stderr, "bare_window: cannot open the display\n");
    return 1;
  }
  FcInit();
  FT_Library Ft = nullptr;
  FT_Face Face = nullptr;
  if (FT_Init_FreeType(&Ft) != 0 || FT_New_Face(Ft, SansFile().c_str(), 0, &Face) != 0) {
    std::fprintf(stderr, "bare_window: no font\n");
    return 1;
  }
  FT_Set_Pixel_Sizes(Face, 0, 13);
  const int Screen = DefaultScreen(D);
  XSetWindowAttributes A{};
  A.event_mask = ExposureMask;
  A.override_redirect = False;
  const Window W = XCreateWindow(D, DefaultRootWindow(D), (DisplayWidth(D, Screen) - Width) / 2,
                                 (DisplayHeight(D, Screen) - Height) / 2, Width, Height, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWEventMask, &A);
  XStoreName(D, W, "Bare window");
  XShmSegmentInfo Shm{};
  XImage* Image =
      XShmCreateImage(D, DefaultVisual(D, Screen), DefaultDepth(D, Screen), ZPixmap, nullptr, &Shm, Width, Height);
  Shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(Image->bytes_per_line) * Height, IPC_CREAT | 0600);
  Shm.shmaddr = Image->data = static_cast<char*>(shmat(Shm.shmid, nullptr, 0));
  Shm.readOnly = False;
  XShmAttach(D, &Shm);
  XSync(D, False);
  shmctl(Shm.shmid, IPC_RMID, nullptr);
  auto* Pixels = reinterpret_cast<std::uint32_t*>(Image->data);
  const int Stride = Image->bytes_per_line / 4;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) Pixels[Y * Stride + X] = 0x4080C0;
  DrawText(Face, "Bare window", 10, 20, Pixels, Stride);
  XMapWindow(D, W);
  XShmPutImage(D, W, DefaultGC(D, Screen), Image, 0, 0, 0, 0, Width, Height, False);
  XFlush(D);
  if (std::getenv("PELLOX_FIRST_FRAME")) {
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    std::fprintf(stderr, "pellox: first frame at %lld\n",
                 static_cast<long long>(Now.tv_sec) * 1000000000LL + Now.tv_nsec);
  }
  for (XEvent E;;) {
    XNextEvent(D, &E);
    if (E.type == Expose) XShmPutImage(D, W, DefaultGC(D, Screen), Image, 0, 0, 0, 0, Width, Height, False);
  }
}
