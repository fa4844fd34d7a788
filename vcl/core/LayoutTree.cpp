/*
 * Builds and compares the typed values of a layout tree, checks property paths and formats the
 * places and messages used in errors. A factory function starts from a default value and sets the
 * type tag together with the one member that belongs to it, leaving the others at their defaults.
 * Comparison depends on that pairing, because it looks at the tag first and then only at the
 * member the tag selects.
 */
#include "vcl/core/LayoutTree.h"

#include <cstring>

std::string TLayoutPos::ToString() const {
  if (Line > 0) return "line " + std::to_string(Line);
  if (Offset >= 0) return "byte offset " + std::to_string(Offset);
  return {};
}

std::string LayoutErrorMessage(const std::string& LayoutName, const TLayoutPos& Pos, const std::string& Path,
                               const std::string& Message) {
  std::string Result = "Layout " + (LayoutName.empty() ? std::string("(unnamed)") : LayoutName);
  const std::string Where = Pos.ToString();
  if (!Where.empty()) Result += ", " + Where;
  if (!Path.empty()) Result += ", " + Path;
  return Result + ": " + Message;
}

TLayoutValue TLayoutValue::Integer(std::int64_t V) {
  TLayoutValue R;
  R.Type = TLayoutValueType::Integer;
  R.Int = V;
  return R;
}

TLayoutValue TLayoutValue::FloatValue(double V) {
  TLayoutValue R;
  R.Type = TLayoutValueType::Float;
  R.Float = V;
  return R;
}

TLayoutValue TLayoutValue::String(std::string V) {
  TLayoutValue R;
  R.Type = TLayoutValueType::String;
  R.Str = std::move(V);
  return R;
}

TLayoutValue TLayoutValue::Ident(std::string V) {
  TLayoutValue R;
  R.Type = TLayoutValueType::Ident;
  R.Str = std::move(V);
  return R;
}

// A boolean has no type tag of its own, so Boolean(true) equals Ident("True").
TLayoutValue TLayoutValue::Boolean(bool V) { return Ident(V ? "True" : "False"); }

TLayoutValue TLayoutValue::Set(std::vector<std::string> V) {
  TLayoutValue R;
  R.Type = TLayoutValueType::Set;
  R.Names = std::move(V);
  return R;
}

TLayoutValue TLayoutValue::Binary(std::vector<std::uint8_t> V) {
  TLayoutValue R;
  R.Type = TLayoutValueType::Binary;
  R.Bytes = std::move(V);
  return R;
}

TLayoutValue TLayoutValue::List(std::vector<TLayoutValue> V) {
  TLayoutValue R;
  R.Type = TLayoutValueType::List;
  R.Items = std::move(V);
  return R;
}

bool TLayoutValue::IsBoolean() const {
  return Type == TLayoutValueType::Ident && (SameText(Str, "True") || SameText(Str, "False"));
}

bool TLayoutValue::operator==(const TLayoutValue& Other) const {
  if (Type != Other.Type) return false;
  switch (Type) {
    case TLayoutValueType::Integer:
      return Int == Other.Int;
    case TLayoutValueType::Float:
      return std::memcmp(&Float, &Other.Float, sizeof Float) == 0;
    case TLayoutValueType::String:
    case TLayoutValueType::Ident:
      // This compares exact bytes: the identifiers True and true differ here, although IsBoolean
      // accepts both.
      return Str == Other.Str;
    case TLayoutValueType::Set:
      return Names == Other.Names;
    case TLayoutValueType::Binary:
      return Bytes == Other.Bytes;
    case TLayoutValueType::List:
      return Items == Other.Items;
  }
  return false;
}

const char* LayoutValueTypeName(TLayoutValueType Type) {
  switch (Type) {
    case TLayoutValueType::Integer:
      return "integer";
    case TLayoutValueType::Float:
      return "float";
    case TLayoutValueType::String:
      return "string";
    case TLayoutValueType::Ident:
      return "identifier";
    case TLayoutValueType::Set:
      return "set";
    case TLayoutValueType::Binary:
      return "binary value";
    case TLayoutValueType::List:
      return "list";
  }
  return "value";
}

bool IsValidPropertyPath(const std::string& Path) {
  std::size_t Start = 0;
  while (true) {
    std::size_t Dot = Path.find('.', Start);
    // "Font.Style" is checked as "Font", then from index 5 as "Style", where no further dot ends
    // the loop. An empty path, a doubled dot or a trailing dot hands IsValidIdent an empty piece.
    if (!IsValidIdent(Path.substr(Start, Dot == std::string::npos ? std::string::npos : Dot - Start))) return false;
    if (Dot == std::string::npos) return true;
    Start = Dot + 1;
  }
}
