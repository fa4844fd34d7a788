// The binary form of a layout, as embedded in the program's resources.
//
//   stream   := "PLF1" object
//   object   := short(class name) short(object name) {property} 0 {object} 0
//   property := short(path) value          (a path is never empty, so the
//                                            0 byte ends the properties)
//   short    := one length byte, then that many bytes
//   value    := one tag byte, then:
//     1 list        values, then 0
//     2 int8, 3 int16, 4 int32, 13 int64   little-endian, two's complement
//     5 float       the 8 bytes of the double, little-endian
//     6 string      short (up to 255 bytes)
//     12 string     32-bit little-endian length, then the bytes
//     7 identifier  short
//     8 False, 9 True   no data
//     10 binary     32-bit little-endian byte count, then the bytes
//     11 set        short names, ended by an empty one
//
// The identifiers True and False are written as 8 and 9 (and read back as
// "True" and "False"); integers take the smallest of tags 2, 3, 4 and 13,
// strings tag 6 when they fit it. Tag 0 is never a value.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vcl/core/LayoutTree.h"

inline constexpr char LayoutSignature[4] = {'P', 'L', 'F', '1'};

enum TLayoutTag : std::uint8_t {
  ltNull = 0,
  ltList = 1,
  ltInt8 = 2,
  ltInt16 = 3,
  ltInt32 = 4,
  ltFloat = 5,
  ltString = 6,
  ltIdent = 7,
  ltFalse = 8,
  ltTrue = 9,
  ltBinary = 10,
  ltSet = 11,
  ltLString = 12,
  ltInt64 = 13,
};

// True when Data starts with the signature.
bool IsBinaryLayout(std::span<const std::uint8_t> Data);
// Parses a whole binary layout; errors throw EReadError naming LayoutName and the byte offset.
TLayoutObject ParseLayoutBinary(std::span<const std::uint8_t> Data, const std::string& LayoutName);
// Writes a layout. A name, path or identifier longer than 255 bytes, or one
// that is not an identifier, throws EFilerError.
std::vector<std::uint8_t> WriteLayoutBinary(const TLayoutObject& Layout);
