// The text form of a layout: readable, and printed so that parse -> print ->
// parse gives the same text.
//
//   object Form1: TForm1
//     Left = 246
//     Font.Style = [fsBold]
//     OnCreate = FormCreate
//     object Edit1: TMemo
//       Lines.Strings = (
//         'Edit'
//         '1')
//       Hint = 'It'#39's'#13#10'done'
//       ImageOut = {
//         424D...
//         FFFF}
//     end
//   end
//
// Objects: `object Name: Class` (or `object Class` without a name), their
// properties, their child objects indented two spaces deeper, then `end`.
// Properties: a path of identifiers joined by dots, `=`, a value. Values:
//   integer      decimal with an optional minus, or hexadecimal after `$`
//   float        digits with a `.` or an exponent (1.0, 2.5e-3); printed in
//                the shortest form that reads back to the same double
//   string       single-quoted, '' for a quote; a byte below 32, 127 or
//                above is `#nn` (decimal) outside the quotes; pieces follow
//                each other without space, and `+` joins pieces over lines
//   identifier   enumeration, colour and handler names, True, False
//   set          [name, name]
//   binary       hexadecimal bytes in braces, over several lines
//   list         values in parentheses, one a line: ( 'Edit' '1' )
// Keywords (`object`, `end`) and identifiers are matched without regard to case.
#pragma once

#include <string>
#include <string_view>

#include "vcl/core/LayoutTree.h"

// Parses a whole text layout. Errors throw EReadError naming LayoutName and the line.
TLayoutObject ParseLayoutText(std::string_view Text, const std::string& LayoutName);
// Prints a layout. What the text form cannot hold (an identifier that is not
// one, a float that is not finite, a property named `object` or `end`)
// throws EFilerError.
std::string WriteLayoutText(const TLayoutObject& Layout);
