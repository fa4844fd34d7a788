// Reading pixels of the X screen, kept apart from the program's headers
// (Xlib's macros clash with their names).
#pragma once

#include <memory>
#include <vector>

struct TScreenPoint {
  int X, Y;
  unsigned long Pixel;  // 0xRRGGBB
};

class TScreenWatch {
public:
  // Opens the display named by DISPLAY; Valid() tells whether it could.
  TScreenWatch();
  ~TScreenWatch();
  bool Valid() const;
  int Width() const;
  int Height() const;
  // Whether every point, offset by Left and Top, shows its pixel.
  bool Shows(int Left, int Top, const std::vector<TScreenPoint>& Points) const;

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
