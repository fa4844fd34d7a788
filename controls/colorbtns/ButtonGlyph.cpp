/*
 * Cuts a glyph strip into images per button state, keeps them in lists shared by size, and draws
 * them with a caption. DrawContent first computes the positions, then draws the glyph, whose image
 * is built on first need, and then the caption. A built image stays until ReleaseImages, so a new
 * face colour reaches it only after that call, while the caption uses FFaceColor at once. Slots go
 * back to their list before the list may be dropped, and the cache itself goes last.
 */
#include "controls/colorbtns/ButtonGlyph.h"

#include "controls/gradient/ColorMan.h"
#include "controls/gradient/DrawMan.h"

std::unique_ptr<TGlyphCache> SharedGlyphCache;

// ---- TGlyphList ----

TGlyphList::TGlyphList(int AWidth, int AHeight) : TImageList(AWidth, AHeight) {}

TGlyphList::~TGlyphList() = default;

// Takes the first free slot and grows the list only when there is none: with slots used, free,
// used it returns 1. FUsedCount is raised by AddImage, not here.
int TGlyphList::TakeSlot() {
  std::size_t I = 0;
  while (I < FUsedSlots.size() && FUsedSlots[I]) ++I;
  if (I >= FUsedSlots.size()) {
    I = static_cast<std::size_t>(AddEmpty());
    FUsedSlots.resize(I + 1, false);
  }
  FUsedSlots[I] = true;
  return static_cast<int>(I);
}

int TGlyphList::AddImage(const TBitmap* Image) {
  const int I = TakeSlot();
  Replace(I, Image);
  ++FUsedCount;
  return I;
}

void TGlyphList::ReleaseSlot(int Index) {
  if (Index < 0 || static_cast<std::size_t>(Index) >= FUsedSlots.size()) return;
  // Ignoring a slot that is already free keeps the count right; counted down twice, it could reach
  // 0 while other glyphs still use the list.
  if (!FUsedSlots[static_cast<std::size_t>(Index)]) return;
  --FUsedCount;
  FUsedSlots[static_cast<std::size_t>(Index)] = false;
}

// ---- TGlyphCache ----

TGlyphCache::TGlyphCache() = default;

TGlyphCache::~TGlyphCache() = default;

// Returns a borrowed pointer. It stays valid while other lists come and go, because the vector
// holds owning pointers and moves only those.
TGlyphList* TGlyphCache::ListForSize(int AWidth, int AHeight) {
  for (auto It = FLists.rbegin(); It != FLists.rend(); ++It)
    if ((*It)->Width() == AWidth && (*It)->Height() == AHeight) return It->get();
  FLists.push_back(std::make_unique<TGlyphList>(AWidth, AHeight));
  return FLists.back().get();
}

// Destroys the list once no slot is in use, after which the caller's pointer is dead;
// ReleaseImages therefore clears FImages right after.
void TGlyphCache::DropListIfUnused(TGlyphList* List) {
  if (!List || List->UsedCount() != 0) return;
  std::erase_if(FLists, [List](const std::unique_ptr<TGlyphList>& L) { return L.get() == List; });
}

// ---- TButtonGlyph ----

TButtonGlyph::TButtonGlyph() : FSource(std::make_unique<TBitmap>()) {
  // The bitmap is handed out by Glyph(), so it can change without SetGlyph; this hook discards the
  // images built from the old pixels.
  FSource->OnChange = TNotifyEvent(this, &TButtonGlyph::SourceChanged);
  if (!SharedGlyphCache) SharedGlyphCache = std::make_unique<TGlyphCache>();
}

TButtonGlyph::~TButtonGlyph() {
  FSource.reset();
  // Needs the shared cache to be alive still, as it may drop the list there; only then can the
  // cache be tested for being empty.
  ReleaseImages();
  if (SharedGlyphCache && SharedGlyphCache->IsEmpty()) SharedGlyphCache.reset();
}

void TButtonGlyph::SourceChanged(TObject* Sender) {
  if (Sender != FSource.get()) return;
  FTransparentColor = ColorToRGB(FSource->TransparentColor());
  ReleaseImages();
  OnChange(this);
}

// Guesses the number of sub-images by assuming square ones: 64 x 16 gives 4, while 80 x 16 gives
// 5, which is over the limit and becomes 1. A width that is no multiple of the height, such as 40
// x 16, keeps the previous count. A null or empty Value stops before the guess.
void TButtonGlyph::SetGlyph(const TBitmap* Value) {
  ReleaseImages();
  FSource->Assign(Value);
  if (!Value || Value->Height() <= 0) return;
  FTransparentColor = ColorToRGB(Value->TransparentColor());
  if (Value->Width() % Value->Height() == 0) {
    int N = Value->Width() / Value->Height();
    if (N > 4) N = 1;
    SetNumGlyphs(N);
  }
}

void TButtonGlyph::SetNumGlyphs(int Value) {
  // Only 1 to 4 sub-images make sense; anything else (0 above all, which
  // would divide by zero) is ignored.
  if (Value == FNumGlyphs || Value < 1 || Value > 4) return;
  // The built images were cut with the old count, so they go before it changes.
  ReleaseImages();
  FNumGlyphs = Value;
}

// Calling it again is harmless: the indexes are then -1 and FImages is null.
void TButtonGlyph::ReleaseImages() {
  for (int& Index : FImageIndex) {
    if (Index != -1 && FImages) FImages->ReleaseSlot(Index);
    Index = -1;
  }
  if (FImages) {
    if (SharedGlyphCache) SharedGlyphCache->DropListIfUnused(FImages);
    FImages = nullptr;
  }
}

int TButtonGlyph::MakeStateImage(TClr95ButtonState State, TColor Color) {
  // Stored even when a finished image is returned below, because DrawCaption takes its shades from
  // it.
  FFaceColor = ColorToRGB(Color);
  const TColor Face = FFaceColor;
  const TColor Highlight = BrightenColor(Face, 96);
  const TColor Shadow = DarkenColor(Face, 48);

  // Without a sub-image of its own, the pressed look is the released one.
  if (State == bstPressed && FNumGlyphs < 3) State = bstUp;
  if (FImageIndex[State] != -1) return FImageIndex[State];
  if (FSource->Width() == 0 && FSource->Height() == 0) return -1;

  const int IW = FSource->Width() / FNumGlyphs;
  const int IH = FSource->Height();
  if (!FImages) {
    if (!SharedGlyphCache) SharedGlyphCache = std::make_unique<TGlyphCache>();
    FImages = SharedGlyphCache->ListForSize(IW, IH);
  }

  TBitmap T(IW, IH);
  T.Canvas()->Brush()->SetColor(Face);
  // The state's ordinal picks the sub-image. With four of 16 pixels, bstPressed (2) reads from
  // column 32; with two, bstLatched (3) has none of its own and uses number 0.
  const int Sub = static_cast<int>(State) < FNumGlyphs ? static_cast<int>(State) : 0;
  const int SX = Sub * IW;
  auto Source = [&](int X, int Y) { return FSource->ScanLine(Y)[SX + X]; };

  if (State != bstDisabled) {
    for (int Y = 0; Y < IH; ++Y)
      for (int X = 0; X < IW; ++X) T.ScanLine(Y)[X] = Source(X, Y);
  } else if (FNumGlyphs >= 2) {
    // The glyph's own disabled picture, recoloured for this face; the
    // transparent colour is tested last so that it wins.
    const TColor Transparent = ColorToRGB(FTransparentColor);
    for (int Y = 0; Y < IH; ++Y)
      for (int X = 0; X < IW; ++X) {
        const TColor P = Source(X, Y);
        TColor Out = P;
        if (P == clWhite) Out = Highlight;
        if (P == clGray) Out = Shadow;
        if (P == Transparent) Out = Face;
        T.ScanLine(Y)[X] = Out;
      }
  } else {
    // Embossed: the black pixels alone, a light copy one pixel right and down
    // under a dark copy in place.
    T.Canvas()->FillRect(Rect(0, 0, IW, IH));
    // The light pass must come before the dark one so that dark wins where they meet. Black pixels
    // at (3, 3) and (4, 4) put light on (4, 4) and (5, 5); dark then covers the first two, and
    // only (5, 5) stays light. Light pixels that would fall outside the image are skipped.
    for (int Y = 0; Y < IH; ++Y)
      for (int X = 0; X < IW; ++X)
        if (Source(X, Y) == clBlack && X + 1 < IW && Y + 1 < IH) T.ScanLine(Y + 1)[X + 1] = Highlight;
    for (int Y = 0; Y < IH; ++Y)
      for (int X = 0; X < IW; ++X)
        if (Source(X, Y) == clBlack) T.ScanLine(Y)[X] = Shadow;
  }

  FImageIndex[State] = FImages->AddImage(&T);
  FSource->Dormant();
  return FImageIndex[State];
}

void TButtonGlyph::DrawStateImage(TCanvas* Canvas, int X, int Y, TClr95ButtonState State) {
  if (FSource->Width() == 0 || FSource->Height() == 0) return;
  // Passing the stored face colour back in leaves it unchanged in effect and builds the image if
  // this state has none yet.
  const int K = MakeStateImage(State, FFaceColor);
  if (K < 0 || !FImages) return;
  TBitmap Temp;
  FImages->GetBitmap(K, &Temp);
  DrawTransparentBitmap(Canvas, &Temp, X, Y, FTransparentColor);
}

void TButtonGlyph::DrawCaption(TCanvas* Canvas, const std::string& Caption, const TRect& TextBounds,
                               TClr95ButtonState State, bool AutoBlackWhite) {
  Canvas->Brush()->SetStyle(bsClear);
  // The disabled caption is embossed like the glyph: a light copy one pixel right and down, then a
  // dark one over it. This branch returns early, so AutoBlackWhite has no effect on it.
  if (State == bstDisabled) {
    TRect R = TextBounds;
    OffsetRect(R, 1, 1);
    Canvas->Font()->SetColor(BrightenColor(FFaceColor, 96));
    DrawText(Canvas, Caption, R, 0);
    R = TextBounds;
    Canvas->Font()->SetColor(DarkenColor(FFaceColor, 96));
    DrawText(Canvas, Caption, R, 0);
    return;
  }
  if (AutoBlackWhite) Canvas->Font()->SetColor(IsLightColor(FFaceColor) ? clBlack : clWhite);
  TRect R = TextBounds;
  DrawText(Canvas, Caption, R, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// Works in coordinates relative to Client and adds its origin at the end. For a 100 x 30 client, a
// 16 x 16 glyph on the left, a 40 x 13 text, Margin -1 and Spacing 4, the margin is (100 - 60 + 1)
// / 2 = 20. The glyph lands at (20, 7) and the text at (40, 9).
void TButtonGlyph::PlaceGlyphAndCaption(TCanvas* Canvas, const TRect& Client, const std::string& Caption,
                                        TButtonLayout Layout, int Margin, int Spacing, TPoint& GlyphPos,
                                        TRect& TextBounds) {
  const TPoint CS{Client.Right - Client.Left, Client.Bottom - Client.Top};
  const TPoint G{FSource->Width() / FNumGlyphs, FSource->Height()};
  TPoint Ts;
  if (!Caption.empty()) {
    TextBounds = Rect(0, 0, CS.X, 0);
    // DT_CALCRECT only measures: it sets TextBounds to the size of the text and draws nothing.
    DrawText(Canvas, Caption, TextBounds, DT_CALCRECT);
    Ts = {TextBounds.Right - TextBounds.Left, TextBounds.Bottom - TextBounds.Top};
  } else {
    TextBounds = Rect(0, 0, 0, 0);
  }

  const bool Across = Layout == blGlyphLeft || Layout == blGlyphRight;
  TPoint TextPos;
  GlyphPos = {};
  if (Across) {
    GlyphPos.Y = (CS.Y - G.Y + 1) / 2;
    TextPos.Y = (CS.Y - Ts.Y + 1) / 2;
  } else {
    GlyphPos.X = (CS.X - G.X + 1) / 2;
    TextPos.X = (CS.X - Ts.X + 1) / 2;
  }

  // With only one of the two present there is no gap to share out. This also turns a Spacing of -1
  // into 0, so a lone glyph with Margin -1 is centred by the second branch below instead of being
  // placed at a third.
  if (Ts.X == 0 || G.X == 0) Spacing = 0;

  if (Margin == -1 && Spacing == -1) {
    const TPoint Total{G.X + Ts.X, G.Y + Ts.Y};
    // Three equal gaps: in a width of 100, a 16-pixel glyph and a 40-pixel text leave 44, so
    // margin and spacing are 14 each and the remaining 16 fall after the text.
    Margin = Across ? (CS.X - Total.X) / 3 : (CS.Y - Total.Y) / 3;
    Spacing = Margin;
  } else if (Margin == -1) {
    const TPoint Total{G.X + Spacing + Ts.X, G.Y + Spacing + Ts.Y};
    Margin = Across ? (CS.X - Total.X + 1) / 2 : (CS.Y - Total.Y + 1) / 2;
  } else if (Spacing == -1) {
    const TPoint Total{CS.X - (Margin + G.X), CS.Y - (Margin + G.Y)};
    // With Margin 4 and the same sizes, 80 pixels remain after the glyph; the spacing is (80 - 40)
    // / 2 = 20, which centres the text in them.
    Spacing = Across ? (Total.X - Ts.X) / 2 : (Total.Y - Ts.Y) / 2;
  }

  switch (Layout) {
    case blGlyphLeft:
      GlyphPos.X = Margin;
      TextPos.X = GlyphPos.X + G.X + Spacing;
      break;
    case blGlyphRight:
      // Right and bottom layouts measure Margin from the far edge and put the text before the
      // glyph.
      GlyphPos.X = CS.X - Margin - G.X;
      TextPos.X = GlyphPos.X - Spacing - Ts.X;
      break;
    case blGlyphTop:
      GlyphPos.Y = Margin;
      TextPos.Y = GlyphPos.Y + G.Y + Spacing;
      break;
    case blGlyphBottom:
      GlyphPos.Y = CS.Y - Margin - G.Y;
      TextPos.Y = GlyphPos.Y - Spacing - Ts.Y;
      break;
  }

  GlyphPos.X += Client.Left;
  GlyphPos.Y += Client.Top;
  OffsetRect(TextBounds, TextPos.X + Client.Left, TextPos.Y + Client.Top);
}

void TButtonGlyph::DrawContent(TCanvas* Canvas, const TRect& Client, const std::string& Caption, TButtonLayout Layout,
                               int Margin, int Spacing, TClr95ButtonState State, bool AutoBlackWhite,
                               TRect& TextBounds) {
  TPoint GlyphPos;
  // Must run first, as it fills in GlyphPos and TextBounds for the two drawing calls; the caller
  // gets TextBounds back as well.
  PlaceGlyphAndCaption(Canvas, Client, Caption, Layout, Margin, Spacing, GlyphPos, TextBounds);
  DrawStateImage(Canvas, GlyphPos.X, GlyphPos.Y, State);
  DrawCaption(Canvas, Caption, TextBounds, State, AutoBlackWhite);
}
