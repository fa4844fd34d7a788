// The standard controls: label, list box, memo and edit.
#pragma once

#include "vcl/controls/Edit.h"
#include "vcl/controls/Label.h"
#include "vcl/controls/ListBox.h"
#include "vcl/controls/Memo.h"

// Registers TLabel, TListBox, TMemo and TEdit, so that layouts can name them.
// Safe to call more than once.
void RegisterStdControls();
