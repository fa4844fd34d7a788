/*
 * Works out where the parts of a vertical scroll bar lie, draws them and tells which part a point
 * hits. The arrow height gives the track, and the track with Max, Page and Position gives the
 * thumb. Painting and hit testing both start from these, so they agree on where each part is.
 * Nothing here changes a field: each call computes afresh from the current values.
 */
#include "vcl/controls/ScrollBar.h"

#include <algorithm>

namespace {

// A raised classic button face: light outer and white inner top-left edges,
// black outer and grey inner bottom-right edges.
void DrawButton(TCanvas* Canvas, TRect R, bool Down) {
  Canvas->Brush()->SetColor(ColorToRGB(clBtnFace));
  Canvas->FillRect(R);
  if (Down) {
    Canvas->Brush()->SetColor(ColorToRGB(clBtnShadow));
    Canvas->FrameRect(R);
  } else {
    DrawEdge(Canvas, R, EDGE_RAISED, BF_RECT);
  }
}

// A solid triangle of arrow pointing up or down, centred in R.
void DrawArrow(TCanvas* Canvas, const TRect& R, bool Up, bool Down, bool Enabled) {
  const int Half = std::max(1, std::min(R.Width(), R.Height()) / 4);  // 4 rows for a 16-pixel button
  const int CX = R.Left + (R.Width() - 1) / 2 + (Down ? 1 : 0);
  const int Top = R.Top + (R.Height() - Half) / 2 + (Down ? 1 : 0);
  auto Paint = [&](int DX, int DY, TColor C) {
    for (int Row = 0; Row < Half; ++Row) {
      // W is the reach to each side of CX: with Half 4 an up arrow's rows are 1, 3, 5 and 7 pixels
      // wide, a down arrow's the reverse.
      const int W = Up ? Row : Half - 1 - Row;
      for (int X = CX - W; X <= CX + W; ++X) Canvas->SetPixel(X + DX, Top + Row + DY, C);
    }
  };
  if (Enabled) {
    Paint(0, 0, ColorToRGB(clBtnText));
  } else {
    // The highlight goes first, one pixel down and right; drawn second, it would cover part of the
    // grey arrow.
    Paint(1, 1, ColorToRGB(clBtnHighlight));
    Paint(0, 0, ColorToRGB(clBtnShadow));
  }
}

}  // namespace

// A bar too short for two full buttons is split between them: 20 pixels give two of 10 and an
// empty track.
int TVScrollBar::ArrowHeight() const { return std::min(BarWidth, Bounds.Height() / 2); }

TRect TVScrollBar::TrackRect() const {
  const int A = ArrowHeight();
  return Rect(Bounds.Left, Bounds.Top + A, Bounds.Right, Bounds.Bottom - A);
}

TRect TVScrollBar::ThumbRect() const {
  const TRect Track = TrackRect();
  const int Len = Track.Height();
  // Past this line Max is at least 1, so it can be divided by, and Len is at least MinThumb, as
  // the bounds of std::clamp must not cross.
  if (!Enabled || Max <= 0 || Len < MinThumb) return Rect(0, 0, 0, 0);
  const long long Range = static_cast<long long>(Max) + Page;
  int Thumb = static_cast<int>(static_cast<long long>(Len) * Page / Range);
  Thumb = std::clamp(Thumb, MinThumb, Len);
  const int Free = Len - Thumb;
  const int Pos = std::clamp(Position, 0, Max);
  // Len 168, Max 30 and Page 10 give a thumb of 168 * 10 / 40 = 42 and Free 126; Position 15 puts
  // it 63 below the track's top.
  const int Top = Track.Top + static_cast<int>(static_cast<long long>(Free) * Pos / Max);
  return Rect(Bounds.Left, Top, Bounds.Right, Top + Thumb);
}

TVScrollBar::THit TVScrollBar::HitTest(TPoint P) const {
  if (!Bounds.Contains(P)) return shNone;
  const TRect Track = TrackRect();
  if (P.Y < Track.Top) return shLineUp;
  if (P.Y >= Track.Bottom) return shLineDown;
  const TRect Thumb = ThumbRect();
  // Without a thumb the track reports no hit, while the arrow buttons still do.
  if (Thumb.Height() == 0) return shNone;
  if (P.Y < Thumb.Top) return shPageUp;
  if (P.Y >= Thumb.Bottom) return shPageDown;
  return shThumb;
}

// The inverse of ThumbRect: with Free 126 and Max 30, an offset of 63 gives (1890 + 63) / 126 =
// 15.
int TVScrollBar::PositionAt(int ThumbTop) const {
  const TRect Track = TrackRect();
  const TRect Thumb = ThumbRect();
  const int Free = Track.Height() - Thumb.Height();
  if (Free <= 0 || Max <= 0) return 0;
  const int Offset = std::clamp(ThumbTop - Track.Top, 0, Free);
  // Rounded to the nearest position, so the thumb follows the pointer evenly.
  return static_cast<int>((static_cast<long long>(Offset) * Max + Free / 2) / Free);
}

void TVScrollBar::Paint(TCanvas* Canvas) const {
  const int A = ArrowHeight();
  const TRect UpRect = Rect(Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Top + A);
  const TRect DownRect = Rect(Bounds.Left, Bounds.Bottom - A, Bounds.Right, Bounds.Bottom);
  const bool Active = Enabled && Max > 0;
  DrawButton(Canvas, UpRect, Pressed == shLineUp);
  DrawArrow(Canvas, UpRect, true, Pressed == shLineUp, Active);
  DrawButton(Canvas, DownRect, Pressed == shLineDown);
  DrawArrow(Canvas, DownRect, false, Pressed == shLineDown, Active);

  // The track: a checkerboard of white and button face, as the classic
  // desktop draws it, anchored at the frame's origin.
  const TRect Track = TrackRect();
  if (Track.Height() > 0) {
    const TColor Light = ColorToRGB(clBtnHighlight), Face = ColorToRGB(clBtnFace);
    for (int Y = Track.Top; Y < Track.Bottom; ++Y)
      for (int X = Track.Left; X < Track.Right; ++X) {
        const TPoint T = Canvas->Origin();
        Canvas->SetPixel(X, Y, ((X + T.X + Y + T.Y) & 1) ? Face : Light);
      }
  }
  const TRect Thumb = ThumbRect();
  if (Thumb.Height() > 0) DrawButton(Canvas, Thumb, false);
}
