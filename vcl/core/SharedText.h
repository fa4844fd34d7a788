// A text that several holders share and none changes: a long text passes
// from one holder to the next (a control, the clipboard, a transfer to
// another program) without a copy each. A holder that changes its text makes
// a new one.
#pragma once

#include <memory>
#include <string>

using TSharedText = std::shared_ptr<const std::string>;

inline TSharedText MakeSharedText(std::string Value) { return std::make_shared<const std::string>(std::move(Value)); }

// The empty text, one for every holder of none.
inline const TSharedText& EmptySharedText() {
  static const TSharedText Empty = std::make_shared<const std::string>();
  return Empty;
}
