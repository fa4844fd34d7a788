// Lines and shapes: MoveTo/LineTo, Polyline, Polygon, Rectangle, Ellipse,
// RoundRect and Arc.
//
// A closed shape is described row by row by the columns it covers (its
// spans). The outline of a pen w pixels wide is the shape minus the same
// shape inset by w; the fill is that inner shape. A solid pen wider than one
// pixel is centred on the shape's edge, an inside-frame pen stays within it,
// and without a pen the fill covers only the inside of the one-pixel outline.
// FIXME: dashed and dotted pens dash lines and polylines only; shape outlines
// are drawn solid.
#include <cmath>
#include <numbers>
#include <optional>

#include "vcl/graphics/Graphics.h"
#include "vcl/graphics/Raster.h"

namespace {

// Boxes larger than this on a side are traced with a closed formula instead
// of the stepwise tracer (whose exact arithmetic needs the values to stay
// within the long double mantissa, and whose table grows with the box).
constexpr int MaxTracedSide = 1 << 15;

// Shape coordinates are kept within this range, so that sizes and insets
// never overflow.
constexpr int MaxCoordinate = 1 << 29;

// The left inset of each row of the upper half of the ellipse inscribed in a
// W x H box (row 0 first, through the middle row); the lower half mirrors it.
//
// The outline is traced by the midpoint method over the quarter from the top
// point to the right point, on pixel centres: the half-axes are (W - 1) / 2
// and (H - 1) / 2, so either may be a half, and the trace then starts half a
// pixel off the axis. Each traced point is mirrored into the other quarters.
class TEllipseInsets {
public:
  TEllipseInsets(int W, int H) : FRX((W - 1) * Real(0.5)), FRY((H - 1) * Real(0.5)), FFrac(FRX - std::floor(FRX)) {
    if (W <= MaxTracedSide && H <= MaxTracedSide) Trace((H - 1) / 2 + 1);
  }

  // The inset of row K from the top (or from the bottom).
  int operator()(int K) const {
    if (!FTraced.empty()) return FTraced[static_cast<std::size_t>(K)];
    // The widest pixel-centre offset within the ellipse on the row.
    const Real Y = FRY - K;
    const Real T = FRY > 0 ? std::max<Real>(1 - (Y / FRY) * (Y / FRY), 0) : 1;
    const Real HalfWidth = std::max(FFrac, FFrac + std::floor(FRX * std::sqrt(T) - FFrac));
    return static_cast<int>(FRX - HalfWidth);
  }

private:
  using Real = long double;

  void Trace(int Rows) {
    FTraced.assign(static_cast<std::size_t>(Rows), 0);
    const Real RX2 = FRX * FRX;
    const Real RY2 = FRY * FRY;
    auto F = [&](Real X, Real Y) { return RY2 * X * X + RX2 * Y * Y - RX2 * RY2; };
    Real X = FFrac;
    Real Y = FRY;
    const Real YEnd = FRY - std::floor(FRY);
    // X only grows, so the last point recorded for a row is its widest.
    auto Record = [&] { FTraced[static_cast<std::size_t>(static_cast<int>(FRY - Y))] = static_cast<int>(FRX - X); };
    Record();
    // Where the slope is shallow, step across and decide whether to step down
    // by the midpoint below the next column.
    while ((X + 1) * RY2 < (Y - Real(0.5)) * RX2) {
      if (F(X + 1, Y - Real(0.5)) >= 0) Y -= 1;
      X += 1;
      Record();
    }
    // Where it is steep, step down and decide whether to step across by the
    // midpoint beside the next row.
    while (Y > YEnd) {
      if (F(X + Real(0.5), Y - 1) < 0) X += 1;
      Y -= 1;
      Record();
    }
  }

  Real FRX, FRY, FFrac;
  std::vector<int> FTraced;
};

enum class TShape { Rect, Ellipse, RoundRect };

// The columns a filled shape covers on each row, [Left, Right] inclusive,
// worked out row by row.
class TShapeRows {
public:
  TShapeRows(TShape Shape, TRect Box, int Inset, int CW, int CH) {
    InflateRect(Box, -Inset, -Inset);
    FBox = Box;
    if (Box.IsEmpty()) return;
    if (Shape == TShape::Ellipse) {
      FCorner.emplace(Box.Width(), Box.Height());
      FCornerH = Box.Height();
    } else if (Shape == TShape::RoundRect) {
      // An inset outline keeps its corners parallel to the outer one.
      const int W = std::clamp(CW - 2 * Inset, 0, Box.Width());
      const int H = std::clamp(CH - 2 * Inset, 0, Box.Height());
      if (W >= 2 && H >= 2) {
        FCorner.emplace(W, H);
        FCornerH = H;
      }
    }
  }

  int Top() const { return FBox.Top; }
  int Bottom() const { return FBox.Bottom; }

  std::optional<std::pair<int, int>> Row(int Y) const {
    if (FBox.IsEmpty() || Y < FBox.Top || Y >= FBox.Bottom) return std::nullopt;
    int Inset = 0;
    if (FCorner) {
      // Rows within the corner ellipse's upper or lower half take its insets.
      const int K = std::min(Y - FBox.Top, FBox.Bottom - 1 - Y);
      if (K <= (FCornerH - 1) / 2) Inset = (*FCorner)(K);
    }
    return std::make_pair(FBox.Left + Inset, FBox.Right - 1 - Inset);
  }

private:
  TRect FBox;
  std::optional<TEllipseInsets> FCorner;
  int FCornerH = 0;
};

TRect NormalBox(int X1, int Y1, int X2, int Y2) {
  auto C = [](int V) { return std::clamp(V, -MaxCoordinate, MaxCoordinate); };
  return Rect(C(std::min(X1, X2)), C(std::min(Y1, Y2)), C(std::max(X1, X2)), C(std::max(Y1, Y2)));
}

// The outline's outer inset (negative: outward) and its width for a pen.
struct TPenFrame {
  bool Visible;
  int Outer;
  int Width;
};

TPenFrame PenFrame(const TPen& Pen) {
  if (Pen.Style() == psClear) return {false, 0, 1};
  const int W = std::max(1, Pen.Width());
  if (Pen.Style() == psInsideFrame || W == 1) return {true, 0, W};
  return {true, -(W / 2), W};
}

// The columns of Outer's row that Inner's row does not cover: up to two runs.
template <class Fn>
void ForEachRingRun(const std::pair<int, int>& Outer, const std::optional<std::pair<int, int>>& Inner, Fn Run) {
  if (!Inner || Inner->first > Outer.second || Inner->second < Outer.first) {
    Run(Outer.first, Outer.second);
    return;
  }
  if (Inner->first > Outer.first) Run(Outer.first, Inner->first - 1);
  if (Inner->second < Outer.second) Run(Inner->second + 1, Outer.second);
}

// Whether the direction (DX, DY) from an ellipse's centre lies on the arc
// running counter-clockwise on the screen from angle From to angle To.
bool OnArc(long double DX, long double DY, long double From, long double Sweep) {
  constexpr long double TwoPi = 2 * std::numbers::pi_v<long double>;
  long double A = std::atan2(-DY, DX) - From;
  A = std::fmod(A, TwoPi);
  if (A < 0) A += TwoPi;
  return A <= Sweep;
}

// The pixels of a Bresenham line from A to B, without B.
template <class Fn>
void ForEachLinePoint(TPoint A, TPoint B, Fn Point) {
  const long long DX = std::llabs(static_cast<long long>(B.X) - A.X);
  const long long DY = std::llabs(static_cast<long long>(B.Y) - A.Y);
  const int SX = A.X < B.X ? 1 : -1;
  const int SY = A.Y < B.Y ? 1 : -1;
  long long Err = DX - DY;
  int X = A.X, Y = A.Y;
  while (X != B.X || Y != B.Y) {
    Point(X, Y);
    const long long E2 = 2 * Err;
    if (E2 > -DY) {
      Err -= DY;
      X += SX;
    }
    if (E2 < DX) {
      Err += DX;
      Y += SY;
    }
  }
}

// Dash patterns of one-pixel pens, as alternating on and off lengths.
std::span<const int> DashPattern(TPenStyle Style) {
  static constexpr int Dash[] = {18, 6};
  static constexpr int Dot[] = {3, 3};
  static constexpr int DashDot[] = {9, 6, 3, 6};
  static constexpr int DashDotDot[] = {9, 3, 3, 3, 3, 3};
  switch (Style) {
    case psDash:
      return Dash;
    case psDot:
      return Dot;
    case psDashDot:
      return DashDot;
    case psDashDotDot:
      return DashDotDot;
    default:
      return {};
  }
}

// Draws one segment with the canvas's pen, without its last point.
void PenLine(const TCanvasAccess& A, const TPen& Pen, TPoint From, TPoint To) {
  if (Pen.Style() == psClear) return;
  const TColor C = PixelColor(Pen.Color());
  // Wider tips than any surface are pointless and would only cost time.
  const int W = std::clamp(Pen.Width(), 1, 4096);
  if (W > 1) {
    // A square pen tip, centred on the line.
    const int Lo = -(W / 2);
    ForEachLinePoint(From, To, [&](int X, int Y) {
      for (int J = 0; J < W; ++J) A.Span(X + Lo, X + Lo + W - 1, Y + Lo + J, C);
    });
    return;
  }
  const std::span<const int> Dashes = DashPattern(Pen.Style());
  if (Dashes.empty()) {
    ForEachLinePoint(From, To, [&](int X, int Y) { A.Plot(X, Y, C); });
    return;
  }
  std::size_t Part = 0;
  int Left = Dashes[0];
  ForEachLinePoint(From, To, [&](int X, int Y) {
    if (Part % 2 == 0) A.Plot(X, Y, C);
    if (--Left == 0) {
      Part = (Part + 1) % Dashes.size();
      Left = Dashes[Part];
    }
  });
}

// Outlines and fills a closed shape; with a sweep, draws only the part of the
// outline on that arc instead.
struct TArc {
  long double From;
  long double Sweep;
};

void DrawShape(TCanvas& Canvas, TShape Shape, const TRect& Box, int CW, int CH,
               std::optional<TArc> Arc = std::nullopt) {
  const TCanvasAccess A(Canvas);
  if (!A.Valid() || Box.IsEmpty()) return;
  const TPenFrame Pen = PenFrame(*Canvas.Pen());
  const TBrush& Brush = *Canvas.Brush();
  const TRect Clip = A.CanvasClip();

  const int InnerInset = Pen.Visible ? Pen.Outer + Pen.Width : 1;
  const TShapeRows Outer(Shape, Box, Pen.Outer, CW, CH);
  const TShapeRows Inner(Shape, Box, InnerInset, CW, CH);

  if (!Arc && Brush.Style() != bsClear) {
    const int Y0 = std::max(Inner.Top(), Clip.Top);
    const int Y1 = std::min(Inner.Bottom(), Clip.Bottom);
    for (int Y = Y0; Y < Y1; ++Y)
      if (auto R = Inner.Row(Y)) A.BrushSpan(R->first, R->second, Y, Brush);
  }
  if (Pen.Visible) {
    const TColor C = PixelColor(Canvas.Pen()->Color());
    // The centre of the shape's box, in pixel coordinates.
    const long double CX = (Box.Left + Box.Right - 1) * 0.5L;
    const long double CY = (Box.Top + Box.Bottom - 1) * 0.5L;
    const int Y0 = std::max(Outer.Top(), Clip.Top);
    const int Y1 = std::min(Outer.Bottom(), Clip.Bottom);
    for (int Y = Y0; Y < Y1; ++Y) {
      const auto R = Outer.Row(Y);
      if (!R) continue;
      ForEachRingRun(*R, Inner.Row(Y), [&](int L, int Rt) {
        if (!Arc) {
          A.Span(L, Rt, Y, C);
          return;
        }
        for (int X = std::max(L, Clip.Left); X <= std::min(Rt, Clip.Right - 1); ++X)
          if (OnArc(X - CX, Y - CY, Arc->From, Arc->Sweep)) A.Plot(X, Y, C);
      });
    }
  }
  CanvasChanged(Canvas);
}

// Fills a polygon by the alternate (even-odd) rule, sampling pixel centres.
void FillPolygon(const TCanvasAccess& A, const TBrush& Brush, std::span<const TPoint> P) {
  if (P.size() < 3 || Brush.Style() == bsClear) return;
  int MinY = P[0].Y, MaxY = P[0].Y;
  for (const TPoint& Q : P) {
    MinY = std::min(MinY, Q.Y);
    MaxY = std::max(MaxY, Q.Y);
  }
  const TRect Clip = A.CanvasClip();
  MinY = std::max(MinY, Clip.Top);
  MaxY = std::min(MaxY, Clip.Bottom);
  std::vector<long double> Xs;
  for (int Y = MinY; Y < MaxY; ++Y) {
    const long double YC = Y + 0.5L;
    Xs.clear();
    for (std::size_t I = 0; I < P.size(); ++I) {
      const TPoint& U = P[I];
      const TPoint& V = P[(I + 1) % P.size()];
      if (U.Y == V.Y) continue;
      const bool Crosses = (U.Y <= YC && YC < V.Y) || (V.Y <= YC && YC < U.Y);
      if (!Crosses) continue;
      Xs.push_back(U.X + (YC - U.Y) * (V.X - U.X) / static_cast<long double>(V.Y - U.Y));
    }
    std::sort(Xs.begin(), Xs.end());
    for (std::size_t I = 0; I + 1 < Xs.size(); I += 2) {
      // Pixels whose centre lies in [Xs[I], Xs[I + 1]).
      const long double L = std::ceil(Xs[I] - 0.5L);
      const long double R = std::ceil(Xs[I + 1] - 0.5L) - 1;
      if (L > R) continue;
      A.BrushSpan(static_cast<int>(std::max<long double>(L, Clip.Left - 1)),
                  static_cast<int>(std::min<long double>(R, Clip.Right)), Y, Brush);
    }
  }
}

}  // namespace

void TCanvas::MoveTo(int X, int Y) { FPenPos = Point(X, Y); }

void TCanvas::LineTo(int X, int Y) {
  const TCanvasAccess A(*this);
  if (A.Valid()) PenLine(A, FPen, FPenPos, Point(X, Y));
  FPenPos = Point(X, Y);
  CanvasChanged(*this);
}

void TCanvas::Polyline(std::span<const TPoint> Points) {
  const TCanvasAccess A(*this);
  if (!A.Valid()) return;
  for (std::size_t I = 1; I < Points.size(); ++I) PenLine(A, FPen, Points[I - 1], Points[I]);
  CanvasChanged(*this);
}

void TCanvas::Polygon(std::span<const TPoint> Points) {
  const TCanvasAccess A(*this);
  if (!A.Valid() || Points.empty()) return;
  FillPolygon(A, FBrush, Points);
  for (std::size_t I = 0; I < Points.size(); ++I) PenLine(A, FPen, Points[I], Points[(I + 1) % Points.size()]);
  if (Points.size() == 1 && FPen.Style() != psClear) A.Plot(Points[0].X, Points[0].Y, PixelColor(FPen.Color()));
  CanvasChanged(*this);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  DrawShape(*this, TShape::Rect, NormalBox(X1, Y1, X2, Y2), 0, 0);
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  DrawShape(*this, TShape::Ellipse, NormalBox(X1, Y1, X2, Y2), 0, 0);
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  DrawShape(*this, TShape::RoundRect, NormalBox(X1, Y1, X2, Y2), std::abs(X3), std::abs(Y3));
}

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  const TRect Box = NormalBox(X1, Y1, X2, Y2);
  const long double CX = (Box.Left + Box.Right - 1) * 0.5L;
  const long double CY = (Box.Top + Box.Bottom - 1) * 0.5L;
  const long double From = std::atan2(-(Y3 - CY), X3 - CX);
  const long double To = std::atan2(-(Y4 - CY), X4 - CX);
  constexpr long double TwoPi = 2 * std::numbers::pi_v<long double>;
  long double Sweep = std::fmod(To - From, TwoPi);
  if (Sweep < 0) Sweep += TwoPi;
  // Equal rays give the whole outline.
  if (Sweep == 0) Sweep = TwoPi;
  DrawShape(*this, TShape::Ellipse, Box, 0, 0, TArc{From, Sweep});
}
