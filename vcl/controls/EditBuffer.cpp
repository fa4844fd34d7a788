/*
 * Keeps a text with its anchor and caret and carries out edits by replacing the selected range.
 * Deletions go through Insert with an empty string, which builds a new string rather than altering
 * the old one, so holders of the shared text keep what they had.
 */
#include "vcl/controls/EditBuffer.h"

#include "vcl/text/Clusters.h"
#include "vcl/text/Utf8Text.h"

void TEditBuffer::SetText(TSharedText Value) {
  // A null becomes the shared empty text, because the other methods dereference FText unchecked.
  FText = Value ? std::move(Value) : EmptySharedText();
  FCaret = FAnchor = 0;
}

TSharedText TEditBuffer::SelShared() const {
  if (SelStart() == 0 && SelLength() == FText->size()) return FText;
  return MakeSharedText(SelText());
}

std::size_t TEditBuffer::Snap(std::size_t Pos) const {
  if (Pos >= FText->size()) return FText->size();
  // The start of the character that covers Pos: a multi-byte character
  // begins at most three bytes before it.
  for (std::size_t Back = Pos < 3 ? Pos : 3; Back > 0; --Back) {
    std::size_t Length;
    utf8text::DecodeAt(*FText, Pos - Back, Length);
    // For "a" plus a two-byte character, position 2 finds length 1 at offset 0, too short, then
    // length 2 at offset 1, and snaps to 1.
    if (Length > Back) return Pos - Back;
  }
  return Pos;
}

void TEditBuffer::MoveTo(std::size_t Pos, bool Extend) {
  FCaret = Snap(Pos);
  if (!Extend) FAnchor = FCaret;
}

void TEditBuffer::Select(std::size_t Start, std::size_t Length) {
  FAnchor = Snap(Start);
  FCaret = Snap(Start + Length);
}

void TEditBuffer::SelectAll() {
  FAnchor = 0;
  FCaret = FText->size();
}

void TEditBuffer::Left(bool Extend) {
  // Without Extend, a selection collapses to its near end instead of moving a cluster.
  if (!Extend && SelLength() > 0)
    MoveTo(SelStart(), false);
  else
    MoveTo(text::PrevCluster(*FText, FCaret), Extend);
}

void TEditBuffer::Right(bool Extend) {
  if (!Extend && SelLength() > 0)
    MoveTo(SelStart() + SelLength(), false);
  else
    MoveTo(text::NextCluster(*FText, FCaret), Extend);
}

void TEditBuffer::Insert(const std::string& S) {
  const std::size_t Start = SelStart();
  std::string Edited;
  Edited.reserve(FText->size() - SelLength() + S.size());
  Edited.append(*FText, 0, Start).append(S).append(*FText, Start + SelLength());
  FText = MakeSharedText(std::move(Edited));
  FCaret = FAnchor = Start + S.size();
}

void TEditBuffer::Backspace() {
  if (SelLength() == 0) {
    if (FCaret == 0) return;
    // Moving the anchor selects the cluster, which Insert then removes.
    FAnchor = text::PrevCluster(*FText, FCaret);
  }
  Insert(std::string());
}

void TEditBuffer::DeleteForward() {
  if (SelLength() == 0) {
    if (FCaret >= FText->size()) return;
    FAnchor = text::NextCluster(*FText, FCaret);
  }
  Insert(std::string());
}
