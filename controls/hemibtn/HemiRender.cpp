#include "controls/hemibtn/HemiRender.h"

#include <climits>
#include <cmath>
#include <memory>

namespace {

// Intermediate results are computed in extended precision; values that the
// algorithm keeps in variables are stored as doubles.
using Real = long double;

// Converts an already rounded real to an int; out-of-range values and NaN
// (only reachable through absurd looks, such as a NaN AttenControl) are
// pinned instead of being undefined.
int ToInt(Real X) {
  if (!(X == X)) return 0;
  if (X >= static_cast<Real>(INT_MAX)) return INT_MAX;
  if (X <= static_cast<Real>(INT_MIN)) return INT_MIN;
  return static_cast<int>(X);
}
// Nearest integer, ties to even. llrint rounds in the current mode, which is
// never changed from the default (to nearest, ties to even); it is much
// cheaper than nearbyint, which has to keep the inexact flag untouched.
int Round(Real X) {
  if (!(X > static_cast<Real>(INT_MIN) && X < static_cast<Real>(INT_MAX))) return ToInt(X);
  return static_cast<int>(std::llrint(X));
}
int Ceil(Real X) { return ToInt(std::ceil(X)); }
int Floor(Real X) { return ToInt(std::floor(X)); }

// Floor(N / 2) for any integer N.
int FloorHalf(int N) { return N >= 0 ? N / 2 : -((1 - N) / 2); }

int ClampByte(long long C) { return C < 0 ? 0 : (C > 255 ? 255 : static_cast<int>(C)); }

// A pixel write outside the image is dropped.
void PutPixel(TBitmap& Image, int X, int Y, TColor Colour) {
  if (X < 0 || Y < 0 || X >= Image.Width() || Y >= Image.Height()) return;
  Image.ScanLine(Y)[X] = Colour;
}

TColor PixelAt(const TBitmap& Image, int X, int Y) { return Image.ScanLine(Y)[X]; }

// Dest := Src <Mode> Dest over the whole image (both are of one size).
void Combine(TBitmap& Dest, TBitmap& Src, TCopyMode Mode) {
  const TRect R = Rect(0, 0, Dest.Width(), Dest.Height());
  TCanvas* C = Dest.Canvas();
  C->SetCopyMode(Mode);
  C->CopyRect(R, Src.Canvas(), R);
  C->SetCopyMode(SRCCOPY);
}

// A filled black ellipse with its black outline.
void BlackEllipse(TBitmap& Image, int X1, int Y1, int X2, int Y2) {
  TCanvas* C = Image.Canvas();
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetWidth(1);
  C->Pen()->SetColor(clBlack);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clBlack);
  C->Ellipse(X1, Y1, X2, Y2);
}

// Writes the ring of one DrawBevelRing call.
class TRingTracer {
public:
  TRingTracer(TBitmap& Image, int Left, int Top, int Right, int Bottom, int BevelWidth, bool Raised)
      : FImage(Image), FSign(Raised ? 1.0 : -1.0) {
    FR = Ceil(BevelWidth * 0.5L) + 1;
    FRx = (Right - Left - 1) * 0.5L;
    FRy = (Bottom - Top - 1) * 0.5L;
    FCx = Left + static_cast<Real>(FRx);
    FCy = Top + static_cast<Real>(FRy);
  }

  // The midpoint trace of the quarter from the top (x = 0, y = ry) round to
  // the right (y = 0), in reals because the half-axes may be halves.
  void Trace() {
    const Real Rx2 = static_cast<Real>(FRx) * FRx;
    const Real Ry2 = static_cast<Real>(FRy) * FRy;
    double X = 0;
    double Y = FRy;
    double D1 = Ry2 - Rx2 * FRy + 0.25L * Rx2;
    Stamp(Round(X), Round(Y));
    while ((X + 1.0L) * Ry2 < (Y - 0.5L) * Rx2) {
      if (D1 < 0) {
        D1 = D1 + (2.0L * X + 3) * Ry2;
      } else {
        D1 = D1 + (2.0L * X + 3) * Ry2 + (2 - 2.0L * Y) * Rx2;
        Y = Y - 1;
      }
      X = X + 1;
      Stamp(Round(X), Round(Y));
    }
    const Real XH = X + 0.5L;
    const Real YM = Y - 1.0L;
    double D2 = Ry2 * (XH * XH) + Rx2 * (YM * YM) - Rx2 * Ry2;
    while (Y > 0) {
      if (D2 < 0) {
        D2 = D2 + (2.0L * X + 2) * Ry2 + (3 - 2.0L * Y) * Rx2;
        X = X + 1;
        Y = Y - 1;
      } else {
        D2 = D2 + (3 - 2.0L * Y) * Rx2;
        Y = Y - 1;
      }
      Stamp(Round(X), Round(Y));
    }
  }

private:
  // A square of (2R + 1) x (2R + 1) offsets around a traced point, row by row.
  void Stamp(int A, int B) {
    for (int J = B - FR; J <= B + FR; ++J)
      for (int I = A - FR; I <= A + FR; ++I) RingPoint(I, J);
  }

  // Shades the pixel at offset (I, J) from the centre and its three mirrors.
  void RingPoint(int I, int J) {
    if (I == 0 && J == 0) {
      // The centre offset has no direction of its own: it faces straight up
      // (gray 202) and is written at the same four places as any other
      // offset, which is one pixel when the centre is whole and the 2 x 2
      // middle block when it is a half.
      ShadeRingPixel(Ceil(FCx), Ceil(FCy), 0, 0, 1);
      ShadeRingPixel(Ceil(FCx), Floor(FCy), 0, 0, 1);
      ShadeRingPixel(Floor(FCx), Floor(FCy), 0, 0, 1);
      ShadeRingPixel(Floor(FCx), Ceil(FCy), 0, 0, 1);
      return;
    }
    const Real I2 = static_cast<Real>(I) * I;
    const Real J2 = static_cast<Real>(J) * J;
    const double R = std::sqrt(I2 + J2);
    const double Len = std::sqrt(static_cast<Real>(R) * R + I2 + J2);
    const double A = I / static_cast<Real>(Len);
    const double B = J / static_cast<Real>(Len);
    const double C = R / static_cast<Real>(Len);
    const double S = FSign;
    ShadeRingPixel(Ceil(FCx + I), Ceil(FCy - J), S * A, -S * B, C);
    ShadeRingPixel(Ceil(FCx + I), Floor(FCy + J), S * A, S * B, C);
    ShadeRingPixel(Floor(FCx - I), Floor(FCy + J), -S * A, S * B, C);
    ShadeRingPixel(Floor(FCx - I), Ceil(FCy - J), -S * A, -S * B, C);
  }

  void ShadeRingPixel(int X, int Y, double P1, double P2, double P3) {
    const int G = RingGray(P1, P2, P3);
    PutPixel(FImage, X, Y, RGB(G, G, G));
  }

  TBitmap& FImage;
  double FSign;
  int FR = 0;
  double FRx = 0, FRy = 0, FCx = 0, FCy = 0;
};

// One rebuild: the work images live exactly as long as this object, so they
// are freed however the rebuild ends.
class TFaceRenderer {
public:
  TFaceRenderer(const THemisphereLook& Look, TBitmap& ImageOut, TBitmap& ImageIn, TBitmap& ImageMask)
      : L(Look), W(Look.Width), H(Look.Height), BW(Look.BevelWidth), FImageOut(ImageOut), FImageIn(ImageIn),
        FImageMask(ImageMask) {}

  void Run() {
    Scratch = std::make_unique<TBitmap>(W, H);
    InFace = std::make_unique<TBitmap>(W, H);
    OutFace = std::make_unique<TBitmap>(W, H);
    OuterArea = std::make_unique<TBitmap>(W, H);
    InnerArea = std::make_unique<TBitmap>(W, H);
    DrawFaceMasks();
    DrawBevels();
    RenderFace();
    DrawFaceCaption();
    ComposeImages();
  }

private:
  bool HasOuter() const { return L.BevelOuter != hbNone; }
  bool HasInner() const { return L.BevelInner != hbNone; }

  void DrawFaceMasks() {
    if (!HasOuter() && !HasInner())
      BlackEllipse(*OuterArea, 0, 0, W, H);
    else
      BlackEllipse(*OuterArea, BW, BW, W - BW, H - BW);
    if (HasOuter() && HasInner())
      BlackEllipse(*InnerArea, 2 * BW, 2 * BW, W - 2 * BW, H - 2 * BW);
    else
      Combine(*InnerArea, *OuterArea, SRCCOPY);

    FImageMask.SetSize(W, H);
    TCanvas* C = FImageMask.Canvas();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clWhite);
    C->FillRect(Rect(0, 0, W, H));
    BlackEllipse(FImageMask, 0, 0, W, H);
  }

  void DrawBevels() {
    BevelCount = 0;
    if (!HasOuter() && !HasInner()) return;
    if (!HasOuter()) {
      // The only ring is centred on the line at Ceil(BW / 2) from the edge.
      BevelCount = 1;
      OuterRing = std::make_unique<TBitmap>(W, H);
      const int A = Ceil(BW * 0.5L);
      DrawBevelRing(*OuterRing, A, A, W - A, H - A, BW, L.BevelInner == hbRaised);
      Combine(*OuterRing, *OuterArea, SRCAND);
      return;
    }
    BevelCount = 1;
    OuterRing = std::make_unique<TBitmap>(W, H);
    const int A = Floor(BW * 0.5L);
    DrawBevelRing(*OuterRing, A, A, W - A, H - A, BW, L.BevelOuter == hbRaised);
    Combine(*OuterRing, *OuterArea, SRCAND);
    if (HasInner()) {
      BevelCount = 2;
      InnerRing = std::make_unique<TBitmap>(W, H);
      const int B = Ceil(BW + BW * 0.5L);
      DrawBevelRing(*InnerRing, B, B, W - B, H - B, BW, L.BevelInner == hbRaised);
      Combine(*InnerRing, *InnerArea, SRCAND);
      Combine(*Scratch, *OuterArea, NOTSRCCOPY);
      Combine(*InnerRing, *Scratch, SRCAND);
    }
  }

  void RenderFace() {
    const int K = BevelCount;
    const TBitmap* Strip = L.Glyph;
    if (Strip) T = Strip->GetPixel(0, Strip->Height() - 1);
    if (L.GlyphValid && Strip) {
      Glyph = Strip;
      Gh = Strip->Height();
      // A cell count below 1 would divide by zero: such a strip is one cell.
      if (L.NumGlyphs <= 1) {
        Cw = Strip->Width();
        X0 = 0;
      } else {
        Cw = Strip->Width() / L.NumGlyphs;
        X0 = (L.GlyphIndex - 1) * Cw;
      }
    }
    Hx = W * 0.5;
    Hy = H * 0.5;
    const int Fw = W - K * BW;
    const int Fh = H - K * BW;
    const int N = Floor(Fh * 0.5L);
    if (N < 0) return;
    for (int J = 0; J <= N; ++J) {
      const double V = J / static_cast<Real>(Hy);
      const int RowUp = Floor(Hy - J);
      const int RowDown = Ceil(J + static_cast<Real>(Hy));
      const int M = Ceil(std::sqrt(1 - static_cast<Real>(V) * V) * Fw * 0.5L);
      // A row whose half-extent is 0 or 1 is left unpainted.
      if (M <= 1) continue;
      for (int I = 0; I <= M; ++I) {
        const double U = I / static_cast<Real>(Hx);
        const double Z = 1 - std::sqrt(static_cast<Real>(U) * U + static_cast<Real>(V) * V);
        const int ColLeft = Floor(Hx - I);
        const int ColRight = Ceil(I + static_cast<Real>(Hx));
        FacePixel(ColRight, RowUp, U, -V, Z);
        FacePixel(ColRight, RowDown, U, V, Z);
        FacePixel(ColLeft, RowDown, -U, V, Z);
        FacePixel(ColLeft, RowUp, -U, -V, Z);
      }
    }
  }

  void FacePixel(int X, int Y, double P1, double P2, double P3) {
    if (X < 0 || Y < 0 || X >= W || Y >= H) return;
    bool Found = false;
    TColor Colour = RGB(L.FaceR, L.FaceG, L.FaceB);
    if (Glyph) {
      int Gx, Gy;
      if (L.GlyphMapped) {
        Gx = Floor(std::atan2(static_cast<Real>(P3), -static_cast<Real>(P1)) * (Cw - 1) * InvPi);
        Gy = Floor(std::atan2(static_cast<Real>(P3), -static_cast<Real>(P2)) * (Gh - 1) * InvPi);
      } else {
        // The cell is centred on the control: Floor(cw / 2 + x - W / 2), taken
        // exactly in integers as Floor((cw + 2x - W) / 2).
        Gx = FloorHalf(Cw + 2 * X - W);
        Gy = FloorHalf(Gh + 2 * Y - H);
      }
      if (Gx >= 0 && Gx < Cw && Gy >= 0 && Gy < Gh) {
        // A cell reaching past the strip reads 0xFFFFFFFF: opaque white.
        const TColor C = Glyph->GetPixel(X0 + Gx, Gy);
        if (!L.GlyphTransparent || C != T) {
          Colour = RGB(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
          Found = true;
        }
      }
    }
    if (!Found && L.FaceTransparent) {
      if (PixelAt(*InnerArea, X, Y) != clWhite) PutPixel(FImageMask, X, Y, clWhite);
      return;
    }
    if ((!Found && L.FaceShaded) || (Found && L.GlyphShaded)) {
      const double S = (-LightK * P1 - LightK * P2 + LightK * P3) * L.AttenControl;
      PutPixel(*OutFace, X, Y, ShadeColor(Colour, S));
      PutPixel(*InFace, X, Y, ShadeColor(Colour, -S));
    } else {
      PutPixel(*OutFace, X, Y, Colour);
      PutPixel(*InFace, X, Y, Colour);
    }
  }

  void DrawFaceCaption() {
    if (L.Caption.empty()) return;
    for (TBitmap* Face : {OutFace.get(), InFace.get()}) {
      TCanvas* C = Face->Canvas();
      if (L.Font) C->SetFont(L.Font);
      C->Brush()->SetStyle(bsClear);
    }
    TCanvas* Out = OutFace->Canvas();
    const int Tx = Round((W - 2 - Out->TextWidth(L.Caption)) * 0.5L);
    const int Ty = Round((H - 2 - Out->TextHeight(L.Caption)) * 0.5L);
    Out->TextOut(Tx, Ty, L.Caption);
    InFace->Canvas()->TextOut(Tx, Ty, L.Caption);
    if (L.FaceTransparent) {
      // The letters stay opaque on a see-through face.
      TCanvas* M = FImageMask.Canvas();
      if (L.Font) M->SetFont(L.Font);
      M->Font()->SetColor(clBlack);
      M->Brush()->SetStyle(bsClear);
      M->TextOut(Tx, Ty, L.Caption);
    }
  }

  void ComposeImages() {
    Combine(*Scratch, *InnerArea, NOTSRCCOPY);
    if (BevelCount > 0) {
      Combine(*OutFace, *Scratch, SRCAND);
      Combine(*InFace, *Scratch, SRCAND);
    }
    FImageOut.Assign(OutFace.get());
    FImageIn.Assign(InFace.get());
    for (TBitmap* Ring : {OuterRing.get(), InnerRing.get()}) {
      if (!Ring) continue;
      Combine(FImageOut, *Ring, SRCPAINT);
      Combine(FImageIn, *Ring, SRCPAINT);
    }
    if (L.BorderStyle == bsSingle) {
      const int E = BevelCount * BW;
      for (TBitmap* Image : {&FImageOut, &FImageIn}) {
        TCanvas* C = Image->Canvas();
        C->Pen()->SetStyle(psSolid);
        C->Pen()->SetWidth(1);
        C->Pen()->SetColor(ColorToRGB(L.BorderColor));
        C->Brush()->SetStyle(bsClear);
        C->Ellipse(E, E, W - E, H - E);
      }
    }
  }

  const THemisphereLook& L;
  const int W, H, BW;
  TBitmap& FImageOut;
  TBitmap& FImageIn;
  TBitmap& FImageMask;

  std::unique_ptr<TBitmap> Scratch, InFace, OutFace, OuterArea, InnerArea, OuterRing, InnerRing;
  int BevelCount = 0;

  // The glyph as RenderFace prepared it for FacePixel (nullptr: no glyph).
  const TBitmap* Glyph = nullptr;
  TColor T = 0xFFFFFFFF;  // the transparent key: the strip's bottom-left pixel
  int Cw = 0, Gh = 0, X0 = 0;
  double Hx = 0, Hy = 0;
};

}  // namespace

const TIdentMap& HemisphereBevelIdents() {
  static const TIdentMap Map{{hbNone, "hbNone"}, {hbLowered, "hbLowered"}, {hbRaised, "hbRaised"}};
  return Map;
}

TColor ShadeColor(TColor Colour, double S) {
  const auto Shade = [S](int C) { return ClampByte(static_cast<long long>(C) + Round(C * static_cast<Real>(S))); };
  return RGB(Shade(GetRValue(Colour)), Shade(GetGValue(Colour)), Shade(GetBValue(Colour)));
}

int RingGray(double P1, double P2, double P3) {
  return ClampByte(static_cast<long long>(Round((-LightK * P1 - LightK * P2 + LightK * P3) * 128)) + 128);
}

void DrawBevelRing(TBitmap& Image, int Left, int Top, int Right, int Bottom, int BevelWidth, bool Raised) {
  TRingTracer(Image, Left, Top, Right, Bottom, BevelWidth, Raised).Trace();
}

bool RenderHemisphere(const THemisphereLook& Look, TBitmap& ImageOut, TBitmap& ImageIn, TBitmap& ImageMask) {
  if (Look.Width < 2 || Look.Height < 2) return false;
  TFaceRenderer(Look, ImageOut, ImageIn, ImageMask).Run();
  return true;
}
