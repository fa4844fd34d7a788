// Putting a window's frame on the screen: the frame's pixels are converted
// into the X server's own image format in a band of rows at a time and put
// onto the window from there. Through a shared-memory segment (MIT-SHM) when
// the server and the program share the machine, else through plain XPutImage
// requests (a remote display, a server without the extension, or
// PELLOX_NO_SHM set). The band holds at most BandBytes of pixels, whatever
// the window's size: a larger change goes in several bands, each one written
// once the server has read the one before. The frame itself stays with the
// program, which presents it again where the window is exposed.
//
// Internal to the X11 backend.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <functional>
#include <map>

#include "vcl/graphics/Graphics.h"
#include "vcl/graphics/Types.h"

// How the pixels of the screen's visual are made from red, green and blue.
class TX11PixelFormat {
public:
  // A pixel of an 8-bit colour map (or of a gray scale) is asked of the
  // server once per colour through AllocColor.
  using TAllocFn = std::function<unsigned long(TColor)>;
  TX11PixelFormat(const Visual* V, TAllocFn Alloc);
  unsigned long Pixel(TColor C);
  // Whether pixels are red, green and blue masks of 8 bits each at 16, 8, 0.
  bool Xrgb() const { return FXrgb; }

private:
  bool FTrue = false;  // true colour: masks
  bool FXrgb = false;
  unsigned long FMask[3] = {};
  int FShift[3] = {}, FBits[3] = {};
  TAllocFn FAlloc;
  std::map<TColor, unsigned long> FAllocated;
};

// What the frames of one connection share: the screen's visual, a graphics
// context, and whether shared memory works with this server.
struct TX11Screen {
  // ErrorsSince(Serial): whether the server refused a request numbered
  // Serial or later (the backend's error route notes them).
  TX11Screen(Display* D, std::function<bool(unsigned long)> ErrorsSince);
  ~TX11Screen();
  TX11Screen(const TX11Screen&) = delete;
  TX11Screen& operator=(const TX11Screen&) = delete;

  Display* D;
  int Number;
  Visual* V;
  int Depth;
  GC Gc;
  TX11PixelFormat Format;
  // Cleared for good when an attach fails (a server on another machine).
  bool ShmUsable = false;
  int Completion = -1;  // the event of a finished shared put
  // While a shared image is attached: an error then only says the server
  // cannot reach our memory.
  bool Attaching = false;
  std::function<bool(unsigned long)> ErrorsSince;
};

class TX11Frame {
public:
  // The most pixel bytes a band holds: a 274 x 235 frame at scale 1 goes in
  // three bands, a large one a few rows at a time.
  static constexpr int BandBytes = 96 * 1024;

  explicit TX11Frame(TX11Screen& S) : FS(S) {}
  ~TX11Frame();
  TX11Frame(const TX11Frame&) = delete;
  TX11Frame& operator=(const TX11Frame&) = delete;

  // Writes Frame's pixels within Dirty (frame coordinates), each one an
  // N x N square, and puts them on W (device pixels from its origin), a band
  // of rows at a time. Before the shared band is written again, waits (at
  // most 100 ms) for the server to have read the last put.
  void Present(Window W, const TBitmap& Frame, const TRect& Dirty, int N);
  // Whether the whole frame was put on the window by requests that the
  // server handled after the one numbered Serial (the serial of an event:
  // the last request handled before it).
  bool WholeAfter(unsigned long Serial) const { return FWholeSerial != 0 && Serial < FWholeSerial; }
  // The server finished reading the shared band.
  void Completed() { FPending = false; }
  bool Shared() const { return FShm.shmaddr != nullptr; }

private:
  bool Reserve(int Width, int Height);
  void Release();
  void AwaitCompletion(Window W);

  TX11Screen& FS;
  XImage* FImage = nullptr;  // the band: full device rows
  XShmSegmentInfo FShm{};
  bool FPending = false;           // a shared put not yet read by the server
  unsigned long FWholeSerial = 0;  // the first request of the last whole frame's puts
};
