// Makes the fuzzers' seeds from the program's own layouts:
//
//   make_fuzz_seeds OUTDIR LAYOUT...
//
// writes each layout as it is to OUTDIR/layout_text_fuzzer, in its binary
// form to OUTDIR/layout_binary_fuzzer, and every binary value it stores (the
// buttons' images) to OUTDIR/bmp_fuzzer.
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "vcl/core/LayoutBinary.h"
#include "vcl/core/LayoutText.h"

namespace {

namespace fs = std::filesystem;

// An open that fails leaves the stream failed, so the one check at the end covers opening, writing
// and flushing. The flush has to come before that check, since buffered bytes may not have reached
// the file yet.
void WriteFile(const fs::path& Path, const void* Data, std::size_t Size) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(static_cast<const char*>(Data), static_cast<std::streamsize>(Size));
  if (!Out.flush()) throw std::runtime_error("cannot write " + Path.string());
}

// Walks the object tree depth first. Children get Prefix, not Name, so a file name holds the
// layout and the object itself but no parents: prefix "main", object "Ok" and property "Glyph"
// give main-Ok-Glyph.bmp at any depth. An unnamed object goes by its class name.
void WriteImages(const TLayoutObject& Obj, const fs::path& Dir, const std::string& Prefix) {
  const std::string Name = Prefix + "-" + (Obj.Name.empty() ? Obj.ClassName : Obj.Name);
  for (const TLayoutProperty& P : Obj.Properties)
    if (P.Value.Type == TLayoutValueType::Binary && !P.Value.Bytes.empty())
      WriteFile(Dir / (Name + "-" + P.Name + ".bmp"), P.Value.Bytes.data(), P.Value.Bytes.size());
  for (const TLayoutObject& Child : Obj.Children) WriteImages(Child, Dir, Prefix);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "Usage: make_fuzz_seeds OUTDIR LAYOUT...\n";
    return 2;
  }
  try {
    const fs::path Out = argv[1];
    // An ofstream makes no directories, so they must exist before the first WriteFile; ones left
    // from an earlier run are fine.
    for (const char* Dir : {"layout_text_fuzzer", "layout_binary_fuzzer", "bmp_fuzzer"})
      fs::create_directories(Out / Dir);
    for (int I = 2; I < argc; ++I) {
      const fs::path Input = argv[I];
      std::ifstream In(Input, std::ios::binary);
      if (!In) throw std::runtime_error("cannot open " + Input.string());
      const std::string Text{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
      const std::string Stem = Input.stem().string();
      // Parsed before anything is written: a layout the reader refuses leaves no seeds of its own,
      // while those of the layouts before it stay.
      const TLayoutObject Layout = ParseLayoutText(Text, Input.filename().string());
      WriteFile(Out / "layout_text_fuzzer" / Input.filename(), Text.data(), Text.size());
      const std::vector<std::uint8_t> Binary = WriteLayoutBinary(Layout);
      WriteFile(Out / "layout_binary_fuzzer" / (Stem + ".plf"), Binary.data(), Binary.size());
      WriteImages(Layout, Out / "bmp_fuzzer", Stem);
    }
  } catch (const std::exception& E) {
    std::cerr << "make_fuzz_seeds: " << E.what() << "\n";
    return 1;
  }
  return 0;
}
