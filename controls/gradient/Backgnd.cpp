#include "controls/gradient/Backgnd.h"

#include "controls/gradient/DrawMan.h"

const TIdentMap& BackStyleIdents() {
  static const TIdentMap Map = {{bgSingleColor, "bgSingleColor"},
                                {bgGradient, "bgGradient"},
                                {bgSingleBitmap, "bgSingleBitmap"},
                                {bgTileBitmap, "bgTileBitmap"}};
  return Map;
}

// ---- TBackgndObj ----

TBackgndObj::TBackgndObj() : FPicture(std::make_unique<TBitmap>()), FGradient(std::make_unique<TGradient>()) {
  FGradient->OnChange = TNotifyEvent(this, &TBackgndObj::GradientChanged);
}

TBackgndObj::~TBackgndObj() {
  FGradient.reset();
  FPicture.reset();
}

const TClassInfo& TBackgndObj::StaticClassInfo() {
  // No property declares a default: layouts store every one.
  static const TClassInfo Info =
      TClassInfoBuilder<TBackgndObj>("TBackgndObj", &TPersistent::StaticClassInfo())
          .Object("Gradient", [](TBackgndObj& O) { return O.Gradient(); })
          .Object("Picture", [](TBackgndObj& O) { return O.Picture(); })
          .Enum("BackStyle", &TBackgndObj::BackStyle, &TBackgndObj::SetBackStyle, BackStyleIdents())
          .Color("Color", &TBackgndObj::Color, &TBackgndObj::SetColor)
          .Event("OnChange", &TBackgndObj::OnChange)
          .Build();
  return Info;
}

void TBackgndObj::SetGradient(const TGradient* Value) {
  if (Value == FGradient.get()) return;
  FGradient->CopyFrom(Value);
  Changed();
}

void TBackgndObj::SetPicture(const TBitmap* Value) {
  if (Value == FPicture.get()) return;
  FPicture->Assign(Value);
  Changed();
}

void TBackgndObj::SetBackStyle(TBackStyle Value) {
  if (Value == FBackStyle || Value > bgTileBitmap) return;
  FBackStyle = Value;
  Changed();
}

void TBackgndObj::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TBackgndObj::CopyFrom(const TBackgndObj* Source) {
  FPicture->Assign(Source->FPicture.get());
  FGradient->CopyFrom(Source->FGradient.get());
  FBackStyle = Source->FBackStyle;
  FColor = Source->FColor;
  Changed();
}

void TBackgndObj::Changed() {
  if (OnChange) OnChange(this);
}

void TBackgndObj::GradientChanged(TObject*) { Changed(); }

// ---- DrawBackground ----

void DrawBackground(TCanvas* Canvas, const TRect& Rect, const TBackgndObj* BackObj) {
  switch (BackObj->BackStyle()) {
    case bgSingleColor:
      Canvas->Brush()->SetColor(BackObj->Color());
      Canvas->FillRect(Rect);
      break;
    case bgGradient: {
      if (Rect.IsEmpty()) break;
      // Drawn apart and copied in: pixels that the style does not reach (the
      // corners outside the largest ellipse) are the new bitmap's white.
      TBitmap Picture(Rect.Width(), Rect.Height());
      DrawGradient(Picture.Canvas(), ::Rect(0, 0, Picture.Width(), Picture.Height()), BackObj->Gradient());
      Canvas->Draw(Rect.Left, Rect.Top, &Picture);
      break;
    }
    case bgSingleBitmap: {
      // The picture is not scaled: Rect of the picture goes to Rect of the
      // canvas. Where Rect reaches past the picture, the background colour
      // shows.
      TBitmap* Picture = BackObj->Picture();
      const TRect Shown = IntersectRect(Rect, ::Rect(0, 0, Picture->Width(), Picture->Height()));
      if (Shown != Rect) {
        Canvas->Brush()->SetColor(BackObj->Color());
        Canvas->FillRect(Rect);
      }
      if (!Shown.IsEmpty()) Canvas->CopyRect(Shown, Picture->Canvas(), Shown);
      break;
    }
    case bgTileBitmap:
      TileBitmapAligned(Canvas, BackObj->Picture(), Rect);
      break;
  }
}

// ---- TBackground ----

TBackground::TBackground(TComponent* AOwner) : TDFGraphicControl(AOwner), FBackObj(std::make_unique<TBackgndObj>()) {
  FBackObj->OnChange = TNotifyEvent(this, &TBackground::BackObjChanged);
  SetBounds(Left(), Top(), 144, 144);
}

TBackground::~TBackground() { FBackObj.reset(); }

const TClassInfo& TBackground::StaticClassInfo() {
  // FIXME: DragCursor, DragMode, PopupMenu, OnDragDrop, OnDragOver, OnEndDrag
  // and OnStartDrag are not published: the platform layer has no dragging and
  // no component-reference properties yet.
  static const TClassInfo Info = TClassInfoBuilder<TBackground>("TBackground", &TDFGraphicControl::StaticClassInfo())
                                     .Object("BackObj", [](TBackground& C) { return C.BackObj(); })
                                     .Add(PropAlign())
                                     .Add(PropVisible())
                                     .Add(PropEnabled())
                                     .Add(PropShowHint())
                                     .Add(PropOnClick())
                                     .Add(PropOnDblClick())
                                     .Add(PropOnMouseDown())
                                     .Add(PropOnMouseMove())
                                     .Add(PropOnMouseUp())
                                     .Build();
  return Info;
}

void TBackground::SetBackObj(const TBackgndObj* Value) {
  if (Value == FBackObj.get()) return;
  // The copy reports the change through the hooked OnChange, which redraws;
  // the explicit redraw also covers a description whose OnChange a layout
  // bound elsewhere.
  FBackObj->CopyFrom(Value);
  BackObjChanged(nullptr);
}

void TBackground::UpdateBitmap() {
  TDFGraphicControl::UpdateBitmap();
  TCanvas* C = FBitmap->Canvas();
  // Every style covers the whole bitmap except tiles of an empty picture,
  // which would leave the previous picture showing: those show white, as
  // a new bitmap does.
  if (FBackObj->BackStyle() == bgTileBitmap && FBackObj->Picture()->Empty()) {
    C->Brush()->SetColor(clWhite);
    C->FillRect(ClientRect());
  }
  DrawBackground(C, ClientRect(), FBackObj.get());
}

void TBackground::BackObjChanged(TObject*) {
  // While a layout is read every stored value reports a change; the picture
  // is drawn once, when the reading ends (Loaded).
  if (Loading())
    BitmapOutdated();
  else
    UpdateBitmap();
  Invalidate();
}
