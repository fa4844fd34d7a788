// The vertical scroll bar that the list box and the memo draw inside their
// own rectangle: two arrow buttons, a dithered track and a thumb whose
// length shows the visible share. Positions run from 0 to Max; one page is
// Page units.
#pragma once

#include "vcl/graphics/Graphics.h"

class TVScrollBar {
public:
  static constexpr int BarWidth = 16;
  static constexpr int MinThumb = 8;

  enum THit { shNone, shLineUp, shLineDown, shPageUp, shPageDown, shThumb };

  TRect Bounds;  // in the owning control's coordinates
  int Max = 0;
  int Page = 1;
  int Position = 0;
  bool Enabled = true;
  THit Pressed = shNone;  // the part held down by the pointer, drawn pushed

  int ArrowHeight() const;
  TRect TrackRect() const;
  TRect ThumbRect() const;  // empty when there is no thumb
  THit HitTest(TPoint P) const;
  // The position that puts the thumb's top at ThumbTop (clamped to 0..Max).
  int PositionAt(int ThumbTop) const;
  // Ends a press on the bar; true when one was in progress (the bar must be repainted).
  bool Release() {
    if (Pressed == shNone) return false;
    Pressed = shNone;
    return true;
  }
  void Paint(TCanvas* Canvas) const;

  // Thumb dragging: the pointer's distance from the thumb's top at the press.
  int DragOffset = 0;
};
