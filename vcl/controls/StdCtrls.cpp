/*
 * Hands the class info of four controls to RegisterClass, one by one.
 */
#include "vcl/controls/StdCtrls.h"

void RegisterStdControls() {
  RegisterClass(TLabel::StaticClassInfo());
  RegisterClass(TListBox::StaticClassInfo());
  RegisterClass(TMemo::StaticClassInfo());
  RegisterClass(TEdit::StaticClassInfo());
}
