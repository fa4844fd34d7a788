// The text layout reader on arbitrary bytes: it refuses them with EReadError
// or gives a tree that survives both writers (LayoutRoundTrip.h).
#include <cstdint>
#include <string_view>

#include "fuzz/LayoutRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TLayoutObject Tree;
  try {
    Tree = ParseLayoutText(std::string_view(reinterpret_cast<const char*>(Data), Size), "FUZZ");
  } catch (const EReadError&) {
    return 0;
  }
  LayoutFuzz::CheckRoundTrip(Tree, LayoutFuzz::TForm::Text);
  return 0;
}
