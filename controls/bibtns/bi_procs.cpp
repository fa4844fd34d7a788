#include "controls/bibtns/bi_procs.h"

#include "vcl/backend/Backend.h"

int IntMax(int A, int B) { return B < A ? A : B; }

int IntMin(int A, int B) { return B > A ? A : B; }

int RectWidth(const TRect& R) { return R.Right - R.Left; }

int RectHeight(const TRect& R) { return R.Bottom - R.Top; }

void TransparentBlit(TCanvas* DC, const TBitmap* Bitmap, int X, int Y, int W, int H, const TRect& SrcRect,
                     TColor TransparentColor) {
  const int BW = Bitmap->Width();
  const int BH = Bitmap->Height();
  int SX = SrcRect.Left;
  int SY = SrcRect.Top;
  int PW = IntMin(RectWidth(SrcRect), BW - SX);
  int PH = IntMin(RectHeight(SrcRect), BH - SY);
  // An empty part means the whole bitmap. A part that lies outside the bitmap
  // (negative size) is taken as the whole bitmap too, rather than reading
  // pixels that are not there.
  if (PW <= 0 || PH <= 0) {
    SX = 0;
    SY = 0;
    PW = BW;
    PH = BH;
  }
  if (W == 0 || H == 0) {
    W = PW;
    H = PH;
  }
  if (PW <= 0 || PH <= 0 || W <= 0 || H <= 0) return;

  // The mask is white where the part shows the transparent colour and black
  // elsewhere; the part copy has its transparent pixels cleared to black (the
  // inverse mask ANDed in). Working on a copy leaves Bitmap as it was.
  TBitmap Mask(PW, PH);
  TBitmap Part(PW, PH);
  for (int Row = 0; Row < PH; ++Row) {
    const TColor* Src = Bitmap->ScanLine(SY + Row) + SX;
    TColor* M = Mask.ScanLine(Row);
    TColor* P = Part.ScanLine(Row);
    for (int Col = 0; Col < PW; ++Col) {
      const bool Key = Src[Col] == TransparentColor;
      M[Col] = Key ? clWhite : clBlack;
      P[Col] = Key ? clBlack : Src[Col];
    }
  }

  // Compose in a working copy of the destination rectangle: the scaled mask
  // clears the places of opaque pixels, the scaled part is ORed into them.
  TBitmap Work(W, H);
  BitBlt(Work.Canvas(), 0, 0, W, H, DC, X, Y, SRCCOPY);
  StretchBlt(Work.Canvas(), 0, 0, W, H, Mask.Canvas(), 0, 0, PW, PH, SRCAND);
  StretchBlt(Work.Canvas(), 0, 0, W, H, Part.Canvas(), 0, 0, PW, PH, SRCPAINT);
  BitBlt(DC, X, Y, W, H, Work.Canvas(), 0, 0, SRCCOPY);
}

namespace {

// The plain RGB value of a colour: the palette-relative flag is cleared, then
// a system colour is resolved. A system colour keeps its marker byte so that
// it is still recognised as one.
TColor PlainRGB(TColor Color) {
  if ((Color & clSystemColor) == clSystemColor) return ColorToRGB(Color);
  return ColorToRGB(Color & ~clPaletteRelative);
}

}  // namespace

void DrawBitmapRect(TCanvas* Canvas, int X, int Y, int W, int H, const TRect& SrcRect, TBitmap* Bitmap,
                    TColor TransparentColor) {
  TBitmap Temp;
  if (TransparentColor == clNone) {
    const TRect PartRect =
        RectWidth(SrcRect) != 0 && RectHeight(SrcRect) != 0 ? SrcRect : Rect(0, 0, Bitmap->Width(), Bitmap->Height());
    Temp.SetSize(RectWidth(PartRect), RectHeight(PartRect));
    Temp.Canvas()->CopyRect(Rect(0, 0, Temp.Width(), Temp.Height()), Bitmap->Canvas(), PartRect);
    if (W != 0 && H != 0)
      Canvas->StretchDraw(Bounds(X, Y, W, H), &Temp);
    else
      Canvas->Draw(X, Y, &Temp);
    return;
  }
  Temp.Assign(Bitmap);
  TransparentBlit(Canvas, &Temp, X, Y, W, H, SrcRect, PlainRGB(TransparentColor));
}

void DrawBitmapTransparent(TCanvas* Canvas, int X, int Y, TBitmap* Bitmap, TColor TransparentColor) {
  DrawBitmapRect(Canvas, X, Y, 0, 0, Rect(0, 0, 0, 0), Bitmap, TransparentColor);
}

void GrayOutBitmap(TBitmap* Bitmap, TColor LightColor, TColor ShadowColor) {
  const int W = Bitmap->Width();
  const int H = Bitmap->Height();
  if (static_cast<long long>(W) * H > 10000 || W == 0 || H == 0) return;
  const TColor Key = Bitmap->ScanLine(0)[0];
  const TColor Light = ColorToRGB(LightColor);
  const TColor Shadow = ColorToRGB(ShadowColor);
  bool Changed = false;
  for (int X = 0; X < W; ++X) {
    for (int Y = 0; Y < H; ++Y) {
      TColor& Pixel = Bitmap->ScanLine(Y)[X];
      if (Pixel == Key) continue;
      const TColor C = ColorToRGB(Pixel);
      const int Sum = GetRValue(C) + GetGValue(C) + GetBValue(C);
      if (Sum > 550)
        Pixel = clWhite;
      else if (Sum > 250)
        Pixel = Light;
      else if (Sum > 60)
        Pixel = Shadow;
      else
        Pixel = clBlack;
      Changed = true;
    }
  }
  if (Changed) Bitmap->Changed();
}

void DrawDropDownMark(TCanvas* Canvas, int X, int Y) {
  const TColor Color = Canvas->Font()->Color();
  Canvas->Brush()->SetColor(Color);
  Canvas->Pen()->SetColor(Color);
  Canvas->Polygon({Point(X, Y), Point(X + 3, Y), Point(X + 2, Y + 2)});
}

std::uint8_t ScreenColorBits() {
  // Without a backend nothing is shown; such controls draw as on a
  // true-colour screen, as the headless backend's default does.
  const int BitsPerPixel = Backend() ? Backend()->ScreenBitsPerPixel() : 32;
  const int Planes = 1;
  return static_cast<std::uint8_t>((BitsPerPixel * Planes) & 0xFF);
}

void DrawButtonBevel(TCanvas* Canvas, const TRect& Rect, bool Sunken) {
  Canvas->Brush()->SetStyle(bsClear);
  TRect R = Rect;
  if (!Sunken) {
    DrawEdge(Canvas, R, BDR_RAISEDOUTER, BF_BOTTOMRIGHT);
    --R.Right;
    --R.Bottom;
    DrawEdge(Canvas, R, BDR_RAISEDINNER, BF_TOPLEFT);
    ++R.Left;
    ++R.Top;
    DrawEdge(Canvas, R, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
  } else {
    DrawEdge(Canvas, R, BDR_SUNKENINNER, BF_TOPLEFT);
    DrawEdge(Canvas, R, BDR_SUNKENOUTER, BF_BOTTOMRIGHT);
    InflateRect(R, -1, -1);
    DrawEdge(Canvas, R, BDR_SUNKENOUTER, BF_TOPLEFT);
  }
}
