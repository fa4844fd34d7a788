// The round trip of a layout that a reader accepted: written back through
// the text writer and through the binary writer, each form reads again to
// the same tree, and writing that tree again gives the same bytes.
#pragma once

#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "vcl/core/LayoutBinary.h"
#include "vcl/core/LayoutText.h"

namespace LayoutFuzz {

// The binary form keeps True and False as tags of their own and reads them
// back in that spelling, whatever case they were written in.
inline void SpellBooleansAsStored(TLayoutValue& V) {
  if (V.IsBoolean()) V.Str = SameText(V.Str, "True") ? "True" : "False";
  for (TLayoutValue& Item : V.Items) SpellBooleansAsStored(Item);
}
inline void SpellBooleansAsStored(TLayoutObject& Obj) {
  for (TLayoutProperty& P : Obj.Properties) SpellBooleansAsStored(P.Value);
  for (TLayoutObject& Child : Obj.Children) SpellBooleansAsStored(Child);
}

enum class TForm { Text, Binary };

// Tree was read from a layout in the form From, so the writer of that form
// must take it; the other writer may refuse what its form cannot hold (a
// float that is not finite as text, a name longer than 255 bytes in binary),
// but what it writes must read back.
inline void CheckRoundTrip(const TLayoutObject& Tree, TForm From) {
  std::string Text;
  bool TextWritten = false;
  try {
    Text = WriteLayoutText(Tree);
    TextWritten = true;
  } catch (const EFilerError&) {
    FUZZ_CHECK(From != TForm::Text);
  }
  if (TextWritten) {
    const TLayoutObject FromText = ParseLayoutText(Text, "TEXT");
    FUZZ_CHECK(FromText == Tree);
    FUZZ_CHECK(WriteLayoutText(FromText) == Text);
  }

  std::vector<std::uint8_t> Binary;
  bool BinaryWritten = false;
  try {
    Binary = WriteLayoutBinary(Tree);
    BinaryWritten = true;
  } catch (const EFilerError&) {
    FUZZ_CHECK(From != TForm::Binary);
  }
  if (BinaryWritten) {
    const TLayoutObject FromBinary = ParseLayoutBinary(Binary, "BINARY");
    TLayoutObject Expected = Tree;
    SpellBooleansAsStored(Expected);
    FUZZ_CHECK(FromBinary == Expected);
    FUZZ_CHECK(WriteLayoutBinary(FromBinary) == Binary);
  }
}

}  // namespace LayoutFuzz
