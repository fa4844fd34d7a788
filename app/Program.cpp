#include "app/Program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "app/Unit4.h"
#include "controls/bibtns/bi_btns.h"
#include "controls/clrpanel/ClrPanel.h"
#include "controls/colorbtns/ColorBtns.h"
#include "controls/gradient/Backgnd.h"
#include "controls/gradient/Gradient.h"
#include "controls/hemibtn/Hemibtn.h"
#include "vcl/backend/Scale.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/core/Resources.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/forms/HintWindow.h"

// Defined by the build's generated resource file of this library (the
// layouts); calling it keeps that file in the program.
void PelloxResources_pellox_app();

TProgramSettings& ProgramSettings() {
  static TProgramSettings Settings;
  return Settings;
}

void RegisterProgramClasses() {
  PelloxResources_pellox_app();
  RegisterStdControls();
  RegisterColorButtons();
  RegisterColorPanel();
  RegisterBevelButtons();
  RegisterClass(TDfGradient::StaticClassInfo());
  RegisterClass(TBackground::StaticClassInfo());
  RegisterClass(THemisphereButton::StaticClassInfo());
}

void InitializeProgram(bool Interactive) {
  Application->Initialize();
  Application->SetTitle("Pellox");
  if (!Interactive) return;
  InstallHints();
  InstallExceptionReport();
}

void CreateProgramForms() {
  // The program's icon, shown by the desktop for every window.
  if (FindResource("MAINICON")) {
    TBitmap Icon;
    Icon.LoadFromResourceName("MAINICON");
    Application->SetIcon(&Icon);
  }
  Application->CreateForm(Form1);
  // The other windows read their layouts and run their creation handlers
  // when they are first shown: the main window's first frame needs nothing
  // of theirs, and what the about window's creation handler sets (its place)
  // is set again by its OnShow. The add-item window's Ask, which sets its
  // text before showing it, makes it first.
  Application->CreateForm(Form2, fcWhenShown);
  Application->CreateForm(Form3, fcWhenShown);
  Application->CreateForm(Form4, fcWhenShown);
}

void SaveScreenshots(const std::string& Directory, int Scale) {
  if (Directory.empty()) throw Exception("cannot write screenshots: no directory named");
  // A directory that is missing is made, with its parents.
  std::error_code Error;
  std::filesystem::create_directories(Directory, Error);
  struct stat Info {};
  if (stat(Directory.c_str(), &Info) != 0)
    throw Exception("cannot write screenshots: cannot make the directory '" + Directory +
                    "': " + (Error ? Error.message() : std::string(std::strerror(errno))));
  if (!S_ISDIR(Info.st_mode)) throw Exception("cannot write screenshots: '" + Directory + "' is not a directory");
  if (access(Directory.c_str(), W_OK | X_OK) != 0)
    throw Exception("cannot write screenshots: directory '" + Directory + "' is not writable");
  const std::string Dir = Directory.back() == '/' ? Directory : Directory + "/";
  int N = 0;
  for (TCustomForm* Form : {static_cast<TCustomForm*>(Form1), static_cast<TCustomForm*>(Form2),
                            static_cast<TCustomForm*>(Form3), static_cast<TCustomForm*>(Form4)}) {
    ++N;
    Form->Invalidate();
    Form->PaintPass();
    std::vector<std::uint8_t> Bytes;
    if (Scale > 1) {
      const TBitmap& Frame = *Form->Frame();
      TBitmap Magnified(Frame.Width() * Scale, Frame.Height() * Scale);
      MagnifyRect(Frame, Rect(0, 0, Frame.Width(), Frame.Height()), Scale, Magnified);
      Magnified.SaveToStream(Bytes);
    } else {
      Form->Frame()->SaveToStream(Bytes);
    }
    const std::string Path = Dir + "Form" + std::to_string(N) + ".bmp";
    std::FILE* File = std::fopen(Path.c_str(), "wb");
    if (!File) throw Exception("cannot write '" + Path + "': " + std::strerror(errno));
    bool Ok = std::fwrite(Bytes.data(), 1, Bytes.size(), File) == Bytes.size();
    int Error = Ok ? 0 : errno;
    if (std::fclose(File) != 0 && Ok) {
      Ok = false;
      Error = errno;
    }
    if (!Ok) throw Exception("cannot write '" + Path + "': " + std::strerror(Error));
  }
}
