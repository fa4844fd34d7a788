// The binary layout reader on arbitrary bytes: it refuses them with
// EReadError or gives a tree that survives both writers (LayoutRoundTrip.h).
#include <cstdint>
#include <span>

#include "fuzz/LayoutRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TLayoutObject Tree;
  try {
    Tree = ParseLayoutBinary(std::span<const std::uint8_t>(Data, Size), "FUZZ");
  } catch (const EReadError&) {
    return 0;
  }
  LayoutFuzz::CheckRoundTrip(Tree, LayoutFuzz::TForm::Binary);
  return 0;
}
