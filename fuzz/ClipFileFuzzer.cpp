// The clip-file reader on arbitrary bytes, held to its reading rule: the
// text ends at the first NUL; a line ends at CR, at LF or at CR LF; every
// line is a clip, an empty one included, and so is a last line without an
// end. Read a piece at a time, it gives the same. What it reads, written
// back with Join, reads again the same.
//
// Kept to ClipFile::Split, ClipFile::ReadClipsFrom and ClipFile::Join so
// that it follows them wherever they are implemented.
#include <algorithm>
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
  bool InLine = false;   // bytes seen since the last line end
  bool AfterCr = false;  // the previous byte was a CR
  for (const char C : Text) {
    if (C == '\0') break;
    if (C == '\n' && AfterCr) {
      AfterCr = false;  // the LF of a CR LF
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

  // Read a piece at a time as the file is, through pieces and reads as
  // small as the first byte says, so that lines, CR LF pairs and the NUL
  // cross their borders: the same clips, and what the NUL dropped counted.
  if (Size > 0) {
    const std::size_t Piece = 1 + Data[0] % 8, Most = 1 + Data[0] / 32;
    std::size_t At = 0;
    std::vector<std::string> Read;
    const std::size_t Dropped = ClipFile::ReadClipsFrom(
        [&](char* To, std::size_t Room) {
          const std::size_t N = std::min({Room, Size - At, Most});
          std::copy_n(Text.data() + At, N, To);
          At += N;
          return N;
        },
        [&Read](std::string_view Clip) { Read.emplace_back(Clip); }, Piece);
    FUZZ_CHECK(Read == Clips);
    const std::size_t Nul = Text.find('\0');
    FUZZ_CHECK(Dropped == (Nul == std::string_view::npos ? 0 : Size - Nul));
  }

  const std::string Written = ClipFile::Join(Clips);
  FUZZ_CHECK(ClipFile::Split(Written) == Clips);
  return 0;
}
