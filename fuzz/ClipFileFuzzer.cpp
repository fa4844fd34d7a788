// The clip-file reader on arbitrary bytes, held to its reading rule: the
// text ends at the first NUL; a line ends at CR, at LF or at CR LF; every
// line is a clip, an empty one included, and so is a last line without an
// end. What it reads, written back with Join, reads again the same.
//
// Kept to ClipFile::Split and ClipFile::Join so that it follows them
// wherever they are implemented.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/ClipFile.h"
#include "fuzz/FuzzCheck.h"

namespace {

// The reading rule, one byte at a time.
std::vector<std::string> ReadingRule(std::string_view Text) {
  std::vector<std::string> Clips;
  std::string Line;
  bool InLine = false;     // bytes seen since the last line end
  bool AfterCr = false;    // the previous byte was a CR
  for (const char C : Text) {
    if (C == '\0') break;
    if (C == '\n' && AfterCr) {
      AfterCr = false;     // the LF of a CR LF
      continue;
    }
    AfterCr = C == '\r';
    if (C == '\r' || C == '\n') {
      Clips.push_back(Line);
      Line.clear();
      InLine = false;
    } else {
      Line += C;
      InLine = true;
    }
  }
  if (InLine) Clips.push_back(Line);
  return Clips;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  const std::vector<std::string> Clips = ClipFile::Split(Text);
  FUZZ_CHECK(Clips == ReadingRule(Text));

  const std::string Written = ClipFile::Join(Clips);
  FUZZ_CHECK(ClipFile::Split(Written) == Clips);
  return 0;
}
