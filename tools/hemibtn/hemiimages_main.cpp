// hemiimages: prints the stored values of a program button with a given
// glyph, as lines to put into a window's layout text.
//
//   hemiimages [--indent N] [--bmp DIR] GLYPH
//   hemiimages --list
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/hemibtn/HemiGlyphs.h"
#include "tools/hemibtn/HemiImages.h"

namespace {

// Returns the exit status for a wrong command line, so that main can return the call itself;
// failures after parsing exit with 1.
int Usage() {
  std::fprintf(stderr,
               "usage: hemiimages [--indent N] [--bmp DIR] GLYPH\n"
               "       hemiimages --list\n"
               "Prints GlyphValid, ImageOut, ImageIn, ImageMask and ImageGlyph of a 17 x 17 program\n"
               "button with GLYPH as layout text; --bmp also writes the images into DIR as BMP files.\n");
  return 2;
}

void WriteFile(const std::string& Path, const std::vector<std::uint8_t>& Bytes) {
  std::ofstream Out(Path, std::ios::binary);
  Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  // A file that could not be opened leaves the stream failed, so this check after the write
  // reports that as well. main catches the exception.
  if (!Out) throw std::runtime_error("cannot write " + Path);
}

}  // namespace

int main(int argc, char** argv) {
  std::string Indent;
  std::string BmpDir;
  std::string Name;
  for (int I = 1; I < argc; ++I) {
    const std::string Arg = argv[I];
    // Answers at once and ignores the arguments after it, though a bad one before it has already
    // led to the usage text.
    if (Arg == "--list") {
      for (const THemiGlyph& G : HemiGlyphs()) std::printf("%s\n", G.Name.c_str());
      return 0;
    }
    // An option that comes last has no value to take and falls through to the usage text.
    if (Arg == "--indent" && I + 1 < argc) {
      // atoi gives 0 for text that is no number, and max turns a negative count into 0, which
      // would otherwise become a huge size in the cast.
      Indent.assign(static_cast<std::size_t>(std::max(0, std::atoi(argv[++I]))), ' ');
    } else if (Arg == "--bmp" && I + 1 < argc) {
      BmpDir = argv[++I];
    } else if (!Arg.empty() && Arg[0] != '-' && Name.empty()) {
      Name = Arg;
    } else {
      return Usage();
    }
  }
  if (Name.empty()) return Usage();
  const THemiGlyph* Glyph = FindHemiGlyph(Name);
  if (!Glyph) {
    std::fprintf(stderr, "hemiimages: no glyph named \"%s\" (see --list)\n", Name.c_str());
    return 1;
  }
  try {
    const auto Bitmap = MakeGlyphBitmap(*Glyph);
    THemisphereButton Button(nullptr);
    ApplyProgramLook(Button, *Bitmap);
    std::fputs(StoredValuesText(Button, Indent).c_str(), stdout);
    // The layout text is already printed by now, so a failed write still leaves it on stdout, with
    // exit status 1. The folder must exist, as opening a file does not create it. With "--bmp out
    // cross" the first file is out/cross-out.bmp.
    if (!BmpDir.empty()) {
      WriteFile(BmpDir + "/" + Name + "-out.bmp", Button.ImageOut()->SaveToBytes());
      WriteFile(BmpDir + "/" + Name + "-in.bmp", Button.ImageIn()->SaveToBytes());
      WriteFile(BmpDir + "/" + Name + "-mask.bmp", Button.ImageMask()->SaveToBytes());
    }
  } catch (const std::exception& E) {
    std::fprintf(stderr, "hemiimages: %s\n", E.what());
    return 1;
  }
  return 0;
}
