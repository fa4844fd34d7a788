// The text, caret and selection of an edit or memo, apart from its look.
// Positions are byte offsets into the text and always fall on character
// boundaries (see Utf8Text.h); the selection runs between the anchor and
// the caret.
#pragma once

#include <cstddef>
#include <string>

#include "vcl/core/SharedText.h"

class TEditBuffer {
public:
  const std::string& Text() const { return *FText; }
  // The text itself, shared: an edit makes a new one.
  const TSharedText& Shared() const { return FText; }
  // Replaces the text; the caret goes to the start, nothing is selected.
  void SetText(const std::string& Value) { SetText(MakeSharedText(Value)); }
  void SetText(TSharedText Value);

  std::size_t Caret() const { return FCaret; }
  std::size_t Anchor() const { return FAnchor; }
  std::size_t SelStart() const { return FCaret < FAnchor ? FCaret : FAnchor; }
  std::size_t SelLength() const { return FCaret < FAnchor ? FAnchor - FCaret : FCaret - FAnchor; }
  std::string SelText() const { return FText->substr(SelStart(), SelLength()); }
  // The same shared: the text itself when all of it is selected.
  TSharedText SelShared() const;
  // Moves the caret to Pos (snapped to a character start); Extend keeps the
  // anchor, so the selection grows or shrinks, otherwise nothing stays selected.
  void MoveTo(std::size_t Pos, bool Extend);
  void Select(std::size_t Start, std::size_t Length);
  void SelectAll();

  // Caret moves by one grapheme cluster (Clusters.h), in logical order.
  void Left(bool Extend);
  void Right(bool Extend);

  // Replaces the selection by S and puts the caret after it.
  void Insert(const std::string& S);
  // Deletes the selection, or else the cluster before / after the caret.
  void Backspace();
  void DeleteForward();

private:
  std::size_t Snap(std::size_t Pos) const;

  TSharedText FText = EmptySharedText();
  std::size_t FCaret = 0;
  std::size_t FAnchor = 0;
};
