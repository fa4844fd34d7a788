// The colour button: a windowless push button whose whole look derives from
// one colour, with eleven face styles, an optional glyph with up to four state
// pictures, a caption, a hover look, click and hover sounds, auto-repeat while
// held, and groups in which one button stays down.
#pragma once

#include <memory>
#include <string>

#include "controls/colorbtns/ButtonFace.h"
#include "controls/colorbtns/ButtonGlyph.h"
#include "vcl/controls/Controls.h"
#include "vcl/controls/Timer.h"

enum TButtonOption { boShowMouseFocus, boRepeatable, boDitherPattern, boAutoBlackWhiteText };
using TButtonOptions = TSet<TButtonOption>;
using TNumGlyphs = int;  // 1..4
// Called for bsOwnerDraw to draw the face; the handler may change BtnRect,
// which then serves as the content rectangle.
using TClrBtnOwnerDrawEvent = TEvent<TObject*, TCanvas*, TRect&>;

const TIdentMap& ButtonOptionIdents();

class TColor95Button : public TGraphicControl {
public:
  explicit TColor95Button(TComponent* AOwner);
  ~TColor95Button() override;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  // Outside a group a button cannot be down; a down button of a group that
  // does not allow all up cannot be raised directly.
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  TBitmap* Glyph() const { return FGlyph->Glyph(); }
  void SetGlyph(const TBitmap* Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  const std::string& SoundClick() const { return FSoundClick; }
  void SetSoundClick(const std::string& Value) { FSoundClick = Value; }
  const std::string& SoundMouseOver() const { return FSoundMouseOver; }
  void SetSoundMouseOver(const std::string& Value) { FSoundMouseOver = Value; }
  int Margin() const { return FMargin; }
  void SetMargin(int Value);  // values below -1 are ignored
  TNumGlyphs NumGlyphs() const { return FGlyph->NumGlyphs(); }
  void SetNumGlyphs(TNumGlyphs Value);  // above 4 is taken as 4
  // Color is the platform's; a change arrives as CM_COLORCHANGED.
  TClr95ButtonStyle Style() const { return FStyle; }
  void SetStyle(TClr95ButtonStyle Value);
  TButtonOptions Options() const { return FOptions; }
  void SetOptions(TButtonOptions Value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int Value);

  TClrBtnOwnerDrawEvent OnOwnerDraw;

  // The visual state, whether the pointer's hover look is on and whether a
  // left press is being followed.
  TClr95ButtonState PressState() const { return FPressState; }
  bool Hovering() const { return FHovering; }
  bool Tracking() const { return FTracking; }
  TButtonGlyph* ButtonGlyph() const { return FGlyph.get(); }

  void Loaded() override;
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Click() override;

private:
  struct TRepeatTick;
  void NotifyGroup();
  void GlyphUpdated(TObject* Sender);
  void RepeatTimerTick();
  void ButtonPressed(int Group, TObject* Sender);
  bool InsideForRelease(int X, int Y) const;

  int FGroupIndex = 0;
  std::unique_ptr<TButtonGlyph> FGlyph;
  bool FDown = false;
  bool FTracking = false;
  bool FAllowAllUp = false;
  TButtonLayout FLayout = blGlyphLeft;
  int FSpacing = 4;
  int FMargin = -1;
  bool FHovering = false;
  TClr95ButtonStyle FStyle = bsNew;
  std::string FSoundClick;
  std::string FSoundMouseOver;
  TButtonOptions FOptions{boShowMouseFocus, boDitherPattern, boAutoBlackWhiteText};
  TClr95ButtonState FPressState = bstUp;
};

// The auto-repeat timer shared by all colour buttons: disabled until a press
// on a repeatable button, 500 ms to the first repeated click, then 100 ms.
TTimer* RepeatTimer();

// Makes TColor95Button known to the layout reader (also done when the unit starts).
void RegisterColorButtons();
