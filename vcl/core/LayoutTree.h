// The layout of a form as a small tree: an object (name, class name, ordered
// properties, child objects) whose properties hold typed values. The text and
// binary forms (LayoutText.h, LayoutBinary.h) both parse to and print from
// this tree; Streaming.h reads a tree onto components and writes components
// to a tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/core/Classes.h"

// An error of layout streaming: a tree that cannot be written.
class EFilerError : public Exception {
public:
  using Exception::Exception;
};

// An error in a layout being read: a malformed stream, or a value that the
// components cannot take. The message names the layout, the place and the
// property path.
class EReadError : public EFilerError {
public:
  using EFilerError::EFilerError;
};

// Where a node came from: a line of the text form or a byte offset of the
// binary form (neither for a tree built in code).
struct TLayoutPos {
  int Line = 0;
  std::int64_t Offset = -1;
  std::string ToString() const;  // "line 12", "byte offset 418" or ""
};

// "Layout TFORM1, line 12, List.OnDblClick: Message" (parts left out when empty).
std::string LayoutErrorMessage(const std::string& LayoutName, const TLayoutPos& Pos, const std::string& Path,
                               const std::string& Message);

enum class TLayoutValueType {
  Integer,  // 64-bit signed
  Float,    // double
  String,   // bytes
  Ident,    // enumeration, colour, character-set and handler names; True and False
  Set,      // element names
  Binary,   // bytes
  List,     // values
};

struct TLayoutValue {
  TLayoutValueType Type = TLayoutValueType::Integer;
  std::int64_t Int = 0;
  double Float = 0;
  std::string Str;                  // String and Ident
  std::vector<std::string> Names;   // Set
  std::vector<std::uint8_t> Bytes;  // Binary
  std::vector<TLayoutValue> Items;  // List

  static TLayoutValue Integer(std::int64_t V);
  static TLayoutValue FloatValue(double V);
  static TLayoutValue String(std::string V);
  static TLayoutValue Ident(std::string V);
  static TLayoutValue Boolean(bool V);  // the identifier True or False
  static TLayoutValue Set(std::vector<std::string> V);
  static TLayoutValue Binary(std::vector<std::uint8_t> V);
  static TLayoutValue List(std::vector<TLayoutValue> V);

  // The identifier True or False, without regard to case.
  bool IsBoolean() const;
  // Equal type and content; a float compares by its bits, so -0.0 and NaN
  // round trips are seen exactly.
  bool operator==(const TLayoutValue& Other) const;
};

const char* LayoutValueTypeName(TLayoutValueType Type);  // "integer", "string", ...

struct TLayoutProperty {
  std::string Name;  // a path: "Left", "Font.Style", "BackObj.Gradient.Color1"
  TLayoutValue Value;
  TLayoutPos Pos;
  bool operator==(const TLayoutProperty& Other) const { return Name == Other.Name && Value == Other.Value; }
};

struct TLayoutObject {
  std::string Name;  // may be empty
  std::string ClassName;
  std::vector<TLayoutProperty> Properties;
  std::vector<TLayoutObject> Children;
  TLayoutPos Pos;
  bool operator==(const TLayoutObject& Other) const {
    return Name == Other.Name && ClassName == Other.ClassName && Properties == Other.Properties &&
           Children == Other.Children;
  }
};

// A property path: identifiers joined by single dots.
bool IsValidPropertyPath(const std::string& Path);

// Nesting deeper than this (objects in objects, lists in lists) is refused
// by the parsers, so a hostile stream cannot exhaust the stack.
constexpr int MaxLayoutDepth = 64;
