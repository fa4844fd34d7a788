// The add-item window, shown modally by the main window's Add button.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vcl/forms/Forms.h"

class TBI_GradientButton;
class TBI_PlasmaButton;
class TLabel;
class TEdit;

class TForm4 : public TForm {
public:
  explicit TForm4(TComponent* AOwner);
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  // The window's name in task lists and window switchers (its layout's
  // caption is not shown: the window paints its own title).
  void Loaded() override;

  // The controls, in the layout's order, under the names the layout gives them.
  TBI_GradientButton* BI_GradientButton1 = nullptr;  // the title bar "Add the item"; dragging it moves the window
  TBI_GradientButton* BI_GradientButton2 = nullptr;  // the disabled button that is the window's background
  TLabel* Label1 = nullptr;                          // the instructions above the edit
  TBI_PlasmaButton* BI_PlasmaButton1 = nullptr;      // Add: closes, giving the edit's text
  TBI_PlasmaButton* BI_PlasmaButton2 = nullptr;      // Cancel: closes without adding
  TEdit* Edit1 = nullptr;                            // the text of the new clip, "Enter the text" at first

  // Shows the window modally with Text in the edit (the prompt when none),
  // all of it selected, and gives the texts to add: none when it was
  // cancelled, the edit's text after Add, or each line of a text of several
  // lines pasted into the edit when the user chose to add them all. The edit
  // then shows its prompt again.
  std::vector<std::string> Ask(const std::optional<std::string>& Text = std::nullopt);

  void FormCreate(TObject* Sender);
  void BI_PlasmaButton1Click(TObject* Sender);
  void BI_PlasmaButton2Click(TObject* Sender);
  void BI_GradientButton1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

protected:
  // Enter adds the item, as the Add button does; Escape cancels.
  bool DialogKey(std::uint16_t Key, TShiftState Shift) override;

private:
  // A paste of several lines asks whether to add each of them as a clip.
  void Edit1Paste(TObject* Sender, std::string& Text);
  std::vector<std::string> FTexts;
};

extern TForm4* Form4;
