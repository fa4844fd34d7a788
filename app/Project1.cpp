// The entry routine of Pellox.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/Program.h"
#include "app/Unit1.h"
#include "vcl/backend/HeadlessBackend.h"
#include "vcl/forms/Forms.h"

#ifndef PELLOX_VERSION
#define PELLOX_VERSION "0.0.0"
#endif

namespace {

void PrintHelp() {
  std::printf(
      "Usage: pellox [OPTION]\n"
      "Keeps a list of one-line text clips and puts any of them on the clipboard.\n"
      "\n"
      "  --screenshot DIR  render every window into DIR as 24-bit BMP files and exit\n"
      "  --help            show this help and exit\n"
      "  --version         show the version and exit\n"
      "\n"
      "The clips are kept in the file Varnoth.Man beside the program.\n");
}

int Screenshot(const std::string& Directory) {
  InstallBackend(std::make_unique<THeadlessBackend>());
  TForm1::SaveOnDestroy = false;
  Application->Initialize();
  Application->SetTitle("Pellox");
  CreateProgramForms();
  int Result = 0;
  try {
    SaveScreenshots(Directory);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "pellox: %s\n", E.what());
    Result = 1;
  }
  Application->DestroyForms();
  return Result;
}

}  // namespace

int main(int argc, char** argv) {
  RegisterProgramClasses();
  for (int I = 1; I < argc; ++I) {
    if (std::strcmp(argv[I], "--help") == 0 || std::strcmp(argv[I], "-h") == 0) {
      PrintHelp();
      return 0;
    }
    if (std::strcmp(argv[I], "--version") == 0) {
      std::printf("pellox %s\n", PELLOX_VERSION);
      return 0;
    }
    if (std::strcmp(argv[I], "--screenshot") == 0) {
      if (I + 1 >= argc) {
        std::fprintf(stderr, "pellox: --screenshot needs a directory\n");
        return 2;
      }
      return Screenshot(argv[I + 1]);
    }
    std::fprintf(stderr, "pellox: unknown option '%s'\nTry 'pellox --help'.\n", argv[I]);
    return 2;
  }

  Application->Initialize();
  Application->SetTitle("Pellox");
  CreateProgramForms();
  Application->Run();
  return 0;
}
