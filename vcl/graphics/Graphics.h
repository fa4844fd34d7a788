// Fonts, pens, brushes, bitmaps and canvases, and the free drawing routines
// (BitBlt, StretchBlt, Frame3D, DrawEdge, DrawText).
//
// One pixel format in memory: a bitmap is Width x Height TColor values
// (0x00BBGGRR), rows top-down. Conversions happen only at the edges (BMP
// files, the backend).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vcl/core/Classes.h"
#include "vcl/core/TypInfo.h"
#include "vcl/graphics/Types.h"

class TBitmap;
class TCanvas;

// ---- Fonts ----

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
using TFontCharset = std::uint8_t;

constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;
constexpr TFontCharset HANGEUL_CHARSET = 129;
constexpr TFontCharset GB2312_CHARSET = 134;
constexpr TFontCharset CHINESEBIG5_CHARSET = 136;
constexpr TFontCharset OEM_CHARSET = 255;
constexpr TFontCharset JOHAB_CHARSET = 130;
constexpr TFontCharset HEBREW_CHARSET = 177;
constexpr TFontCharset ARABIC_CHARSET = 178;
constexpr TFontCharset GREEK_CHARSET = 161;
constexpr TFontCharset TURKISH_CHARSET = 162;
constexpr TFontCharset VIETNAMESE_CHARSET = 163;
constexpr TFontCharset THAI_CHARSET = 222;
constexpr TFontCharset EASTEUROPE_CHARSET = 238;
constexpr TFontCharset RUSSIAN_CHARSET = 204;
constexpr TFontCharset BALTIC_CHARSET = 186;

// A font description. Height < 0 is the character height in pixels (at 96
// pixels per inch, Size = -Height * 72 / 96); Height > 0 is the cell height.
// The default font is "MS Sans Serif", Height -11, clWindowText, DEFAULT_CHARSET.
class TFont : public TPersistent {
public:
  TFont();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  void Assign(const TPersistent* Source) override;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  int Size() const;
  void SetSize(int Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset Value);

  bool operator==(const TFont& O) const;

  TNotifyEvent OnChange;

protected:
  void Changed();

private:
  std::string FName = "MS Sans Serif";
  int FHeight = -11;
  TFontStyles FStyle;
  TColor FColor = clWindowText;
  TFontCharset FCharset = DEFAULT_CHARSET;
};

const TIdentMap& CharsetIdents();
const TIdentMap& FontStyleIdents();

// Starts the font engine (FreeType, and fontconfig reading its configuration
// and font lists, the longest part) on a thread of its own, so that a
// program's start can do other work meanwhile, such as connecting to the
// display; the first use of a font waits for it. The thread is joined when
// the object goes.
class TFontEngineStart {
public:
  TFontEngineStart();
  ~TFontEngineStart();
  TFontEngineStart(const TFontEngineStart&) = delete;
  TFontEngineStart& operator=(const TFontEngineStart&) = delete;

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// ---- Pens and brushes ----

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TPen : public TPersistent {
public:
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  int Width() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value) { FStyle = Value; }
  void Assign(const TPersistent* Source) override;

private:
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
};

enum TBrushStyle { bsSolid, bsClear };

// A brush. Setting the colour turns a clear brush solid; setting the style to
// clear also sets the colour to white; a pattern bitmap makes fills repeat it
// (anchored at the target bitmap's origin), and removing it leaves a solid
// white brush.
class TBrush : public TPersistent {
public:
  TBrush();
  ~TBrush() override;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  // The pattern; the brush keeps its own copy. nullptr removes it.
  TBitmap* Bitmap() const { return FBitmap.get(); }
  void SetBitmap(const TBitmap* Value);
  void Assign(const TPersistent* Source) override;

private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  std::unique_ptr<TBitmap> FBitmap;
};

// ---- Raster operations ----

using TCopyMode = std::uint32_t;
constexpr TCopyMode SRCCOPY = 0x00CC0020;      // src
constexpr TCopyMode SRCPAINT = 0x00EE0086;     // src OR dst
constexpr TCopyMode SRCAND = 0x008800C6;       // src AND dst
constexpr TCopyMode SRCINVERT = 0x00660046;    // src XOR dst
constexpr TCopyMode SRCERASE = 0x00440328;     // src AND NOT dst
constexpr TCopyMode NOTSRCCOPY = 0x00330008;   // NOT src
constexpr TCopyMode NOTSRCERASE = 0x001100A6;  // NOT (src OR dst)
constexpr TCopyMode MERGEPAINT = 0x00BB0226;   // NOT src OR dst
constexpr TCopyMode DSTINVERT = 0x00550009;    // NOT dst
constexpr TCopyMode BLACKNESS = 0x00000042;
constexpr TCopyMode WHITENESS = 0x00FF0062;
constexpr TCopyMode cmSrcCopy = SRCCOPY;

// ---- Bitmaps ----

// A 24-bit bitmap. 0 x 0 is allowed; new or enlarged pixels are white.
class TBitmap : public TPersistent {
public:
  TBitmap();
  TBitmap(int AWidth, int AHeight);
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  void Assign(const TPersistent* Source) override;  // copies pixels and transparency; nullptr empties
  void DefineProperties(TFiler& Filer) override;    // "Data": the BMP file

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetWidth(int Value) { SetSize(Value, FHeight); }
  void SetHeight(int Value) { SetSize(FWidth, Value); }
  void SetSize(int AWidth, int AHeight);  // keeps the overlapping pixels; throws on negative or absurd sizes
  bool Empty() const { return FWidth == 0 || FHeight == 0; }

  // Drawing on the bitmap. The canvas lives as long as the bitmap.
  TCanvas* Canvas();

  // Direct pixel access: row Y, top-down; no bounds check.
  TColor* ScanLine(int Y) { return FPixels.data() + static_cast<std::size_t>(Y) * static_cast<std::size_t>(FWidth); }
  const TColor* ScanLine(int Y) const {
    return FPixels.data() + static_cast<std::size_t>(Y) * static_cast<std::size_t>(FWidth);
  }
  // Pixel reads outside the bitmap give 0xFFFFFFFF; writes outside are dropped.
  TColor GetPixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor Color);

  // Drawn with Draw, pixels of TransparentColor leave the target unchanged.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  // The colour set with SetTransparentColor, else white for a monochrome
  // bitmap, else the bottom-left pixel with the palette-relative flag.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor Value);  // clDefault goes back to the automatic colour
  // Loaded from a 1-bit file: only black and white.
  bool Monochrome() const { return FMonochrome; }
  void SetMonochrome(bool Value) { FMonochrome = Value; }

  // Gives back device resources; nothing to give back here.
  void Dormant() {}

  // The whole image as a 24-bit BMP file (bottom-up, no colour table, rows
  // padded with zeros to a multiple of 4 bytes): 54 + stride x height bytes.
  void SaveToStream(std::vector<std::uint8_t>& Out) const;
  std::vector<std::uint8_t> SaveToBytes() const;
  // Reads a BMP file of 1, 4, 8, 24 or 32 bits per pixel (palette images are
  // expanded to colours). Malformed data throws EInvalidGraphic.
  void LoadFromStream(std::span<const std::uint8_t> Data);
  void LoadFromResourceName(const std::string& Name);

  // Raised after the size or the pixels changed through the bitmap or its canvas.
  TNotifyEvent OnChange;
  void Changed();

private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<TColor> FPixels;
  bool FTransparent = false;
  TColor FTransparentColor = clDefault;
  bool FMonochrome = false;
  std::unique_ptr<TCanvas> FCanvas;
};

class EInvalidGraphic : public Exception {
public:
  using Exception::Exception;
};

// ---- Canvases ----

// Draws on a target bitmap. A bitmap's own canvas draws at the bitmap's origin
// over all of it; a control's canvas draws on its window's frame with its own
// origin and clip rectangle (SetTarget). Writes outside the clip are dropped.
//
// Shapes: the right column and the bottom row of a rectangle are excluded; a
// line's last point is not drawn; a pen n pixels wide draws n-pixel lines.
// Rectangle, Ellipse and RoundRect outline with the pen and fill the inside
// with the brush; a solid pen wider than one pixel is centred on the outline,
// psInsideFrame keeps it inside the rectangle, and with psClear only the
// pixels inside the one-pixel outline are filled. Ellipses are traced by the
// midpoint method on the pixel centres of the rectangle (half-axes
// (X2 - X1 - 1) / 2 and (Y2 - Y1 - 1) / 2), symmetric in both directions.
// Colours pass through ColorToRGB; stored pixels keep the top byte zero.
class TCanvas : public TPersistent {
public:
  TCanvas();
  explicit TCanvas(TBitmap* Target);
  ~TCanvas() override;

  // Target bitmap, the target position of canvas (0, 0), and the clip
  // rectangle in canvas coordinates.
  void SetTarget(TBitmap* Target, TPoint Origin, const TRect& Clip);
  TBitmap* Target() const { return FTarget; }
  TPoint Origin() const { return FOrigin; }
  // A bitmap's own canvas clips to the whole bitmap, whatever its size now.
  TRect ClipRect() const;

  TPen* Pen() { return &FPen; }
  TBrush* Brush() { return &FBrush; }
  TFont* Font() { return &FFont; }
  void SetFont(const TFont* Value) { FFont.Assign(Value); }
  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }

  TColor GetPixel(int X, int Y) const;  // 0xFFFFFFFF outside the target or clip
  void SetPixel(int X, int Y, TColor Color);

  TPoint PenPos() const { return FPenPos; }
  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);
  void Polyline(std::span<const TPoint> Points);
  void Polyline(std::initializer_list<TPoint> Points) {
    Polyline(std::span<const TPoint>(Points.begin(), Points.size()));
  }
  void Polygon(std::span<const TPoint> Points);
  void Polygon(std::initializer_list<TPoint> Points) {
    Polygon(std::span<const TPoint>(Points.begin(), Points.size()));
  }
  void FillRect(const TRect& R);
  void FrameRect(const TRect& R);  // one-pixel frame with the brush colour
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
  void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
  void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);

  // Draws Graphic at (X, Y); a transparent bitmap leaves its transparent
  // colour out.
  void Draw(int X, int Y, const TBitmap* Graphic);
  void StretchDraw(const TRect& R, const TBitmap* Graphic);
  // Copies Source's rectangle onto Dest under CopyMode, scaling when the sizes differ.
  void CopyRect(const TRect& Dest, TCanvas* Source, const TRect& Src);

  // Text is bytes: UTF-8, with bytes that are not valid UTF-8 taken as
  // Windows-1252. Drawn in the font's colour over the brush (none with a clear
  // brush); (X, Y) is the top-left of the text cell.
  void TextOut(int X, int Y, const std::string& Text);
  void TextRect(const TRect& R, int X, int Y, const std::string& Text);
  int TextWidth(const std::string& Text);
  int TextHeight(const std::string& Text);
  TPoint TextExtent(const std::string& Text);

  // Raised after every drawing operation.
  TNotifyEvent OnChange;

private:
  friend class TCanvasAccess;
  TBitmap* FTarget = nullptr;
  TPoint FOrigin;
  TRect FClip;
  bool FOwnClip = false;  // a bitmap's own canvas: the clip follows the bitmap's size
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TCopyMode FCopyMode = SRCCOPY;
  TPoint FPenPos;
};

// ---- Free routines ----

// Copies a W x H block from Src at (SX, SY) to Dest at (X, Y) with a raster
// operation; pixels outside either side are left alone.
void BitBlt(TCanvas* Dest, int X, int Y, int W, int H, TCanvas* Src, int SX, int SY, TCopyMode Rop);
void StretchBlt(TCanvas* Dest, int X, int Y, int W, int H, TCanvas* Src, int SX, int SY, int SW, int SH, TCopyMode Rop);

// Width nested one-pixel frames from the outside in: for each frame the left
// column (rows Top..Bottom-1) and top row (columns Left..Right-2) in TopColor,
// then the right column (rows Top..Bottom-1) and bottom row (columns
// Left..Right-1) in BottomColor. Rect shrinks by one per frame. Sets the pen
// width to 1 and leaves the pen colour at BottomColor; the frames are drawn
// whatever the pen's style.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width);

constexpr unsigned BDR_RAISEDOUTER = 0x0001;
constexpr unsigned BDR_SUNKENOUTER = 0x0002;
constexpr unsigned BDR_RAISEDINNER = 0x0004;
constexpr unsigned BDR_SUNKENINNER = 0x0008;
constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr unsigned BF_LEFT = 0x0001;
constexpr unsigned BF_TOP = 0x0002;
constexpr unsigned BF_RIGHT = 0x0004;
constexpr unsigned BF_BOTTOM = 0x0008;
constexpr unsigned BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr unsigned BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr unsigned BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr unsigned BF_ADJUST = 0x2000;

// Draws the edges of R in the system 3-D colours: outer edges on the outermost
// pixel line, inner edges one pixel inside (on the outermost line when drawn
// without an outer edge). Raised outer: 3-D light top and left, dark shadow
// bottom and right; raised inner: highlight / shadow; sunken outer: shadow /
// highlight; sunken inner: dark shadow / 3-D light. Top and left lines are
// drawn first, so the top-right and bottom-left corners take the bottom-right
// colour. BF_ADJUST leaves R as the area inside the drawn edges.
void DrawEdge(TCanvas* Canvas, TRect& R, unsigned Edge, unsigned Flags);

constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_EXPANDTABS = 0x0040;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_CALCRECT = 0x0400;
constexpr unsigned DT_NOPREFIX = 0x0800;

// Draws Text in R with the canvas font (and the brush behind it unless the
// brush is clear); "&" underlines the next character and "&&" shows "&"
// unless DT_NOPREFIX. With DT_CALCRECT it only measures: R's right and bottom
// are set to fit the text. Returns the height of the text (0 for empty text).
// Lines break at CR, LF and CR LF unless DT_SINGLELINE, and between words with
// DT_WORDBREAK; DT_VCENTER and DT_BOTTOM place a single line (DT_SINGLELINE)
// and are ignored for several lines; DT_EXPANDTABS sets tab stops every eight
// average character widths; the text is clipped to R unless DT_NOCLIP.
int DrawText(TCanvas* Canvas, const std::string& Text, TRect& R, unsigned Flags);

// Removes the "&" accelerator marks ("&&" becomes "&").
std::string StripHotkey(const std::string& Text);
// The accelerator character of a caption (the one after a single "&"), or 0.
char GetHotkey(const std::string& Text);
