// Popup menus and their items.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/core/Classes.h"

class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* AOwner);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  TNotifyEvent OnClick;
  void Click();

private:
  std::string FCaption;
  bool FEnabled = true;
};

class TPopupMenu : public TComponent {
public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;
  // The items, in order; the menu owns them.
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
  TMenuItem* Add(const std::string& Caption);
  // Shows the menu at screen coordinates and returns when it closes; a chosen
  // item raises its OnClick before Popup returns.
  void Popup(int X, int Y);
  TNotifyEvent OnPopup;

private:
  std::vector<std::unique_ptr<TMenuItem>> FItems;
};
