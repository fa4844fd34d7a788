// layoutconv: converts a form layout between its text and binary forms.
//
//   layoutconv --binary INPUT OUTPUT   writes the binary form
//   layoutconv --text INPUT OUTPUT     writes the text form
//
// INPUT may be in either form. Errors name the layout (the input's file name
// without its folders), the line or byte offset, and exit with status 1.
#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "vcl/core/LayoutBinary.h"
#include "vcl/core/LayoutText.h"
#include "vcl/core/Streaming.h"

namespace {

int Usage(std::ostream& Out, int Status) {
  Out << "Usage: layoutconv --binary|--text INPUT OUTPUT\n"
         "Converts a form layout (text or binary) to the binary or the text form.\n";
  return Status;
}

std::vector<std::uint8_t> ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) throw std::runtime_error("cannot open " + Path);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& Path, const void* Data, std::size_t Size) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  if (!Out) throw std::runtime_error("cannot create " + Path);
  Out.write(static_cast<const char*>(Data), static_cast<std::streamsize>(Size));
  if (!Out.flush()) throw std::runtime_error("cannot write " + Path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) return Usage(std::cout, 0);
  if (argc != 4) return Usage(std::cerr, 2);
  const std::string Mode = argv[1];
  if (Mode != "--binary" && Mode != "--text") return Usage(std::cerr, 2);
  const std::string Input = argv[2];
  const std::string Output = argv[3];
  const std::size_t Slash = Input.find_last_of('/');
  const std::string LayoutName = Slash == std::string::npos ? Input : Input.substr(Slash + 1);
  try {
    const std::vector<std::uint8_t> Data = ReadFile(Input);
    const TLayoutObject Layout = ParseLayout(Data, LayoutName);
    if (Mode == "--binary") {
      const std::vector<std::uint8_t> Bytes = WriteLayoutBinary(Layout);
      WriteFile(Output, Bytes.data(), Bytes.size());
    } else {
      const std::string Text = WriteLayoutText(Layout);
      WriteFile(Output, Text.data(), Text.size());
    }
  } catch (const std::exception& E) {
    std::cerr << "layoutconv: " << E.what() << "\n";
    return 1;
  }
  return 0;
}
