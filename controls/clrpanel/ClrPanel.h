// A panel whose bevels are shaded from its own colour and which takes its
// owner's colour when it is made.
#pragma once

#include <utility>

#include "vcl/controls/ExtCtrls.h"

class TCustomColorPanel : public TCustomPanel {
public:
  explicit TCustomColorPanel(TComponent* AOwner);
  ~TCustomColorPanel() override;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  void Paint() override;
  // Draws the outer bevel, the border in the panel colour and the inner bevel
  // inside Rect, and leaves Rect as the area inside them.
  virtual void DrawFrame(TRect& Rect);

  // The top-left and the bottom-right colour of a bevel of this kind: 64
  // steps lighter and darker than the panel colour (the reverse when lowered).
  std::pair<TColor, TColor> BevelColors(TBevelCut Bevel) const;

  // The area inside the bevels and the border at the last paint.
  const TRect& InnerRect() const { return FInnerRect; }

protected:
  TRect FInnerRect;
};

class TColorPanel : public TCustomColorPanel {
public:
  using TCustomColorPanel::TCustomColorPanel;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// Makes TColorPanel known to the layout reader (also done when the unit starts).
void RegisterColorPanel();
