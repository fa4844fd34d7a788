/*
 * Reads a layout tree from its text form and prints one back. TLexer holds one current token and
 * moves on when TTextParser calls Next; the parser descends through objects, properties and
 * values, and each of its methods starts on its own first token and leaves the token after its
 * last one current. TTextPrinter walks the tree with a growing indent and writes only forms that
 * the lexer reads back as the same kind of value. Syntax errors throw EReadError with a line
 * number, and values that have no text form throw EFilerError.
 */
#include "vcl/core/LayoutText.h"

#include <charconv>
#include <cmath>

namespace {

// Symbol is a single punctuation character. Words such as object, end and True are plain Ident
// tokens, told apart by the parser.
enum class TToken { End, Ident, Integer, Float, String, Symbol };

// Splits the text into tokens. Binary values are read raw by ReadHex, since
// their digits do not form tokens.
class TLexer {
public:
  TLexer(std::string_view Text, const std::string& LayoutName) : FText(Text), FLayoutName(LayoutName) {
    // Skips a UTF-8 byte order mark, which would otherwise be an unexpected character.
    if (FText.substr(0, 3) == "\xEF\xBB\xBF") FPos = 3;
    // Loads the first token, so the parser has a current one from the start. Bad text can
    // therefore throw from this constructor.
    Next();
  }

  TToken Kind() const { return FKind; }
  const std::string& Text() const { return FTokenText; }
  std::int64_t IntValue() const { return FInt; }
  double FloatValue() const { return FFloat; }
  int Line() const { return FTokenLine; }
  bool IsSymbol(char C) const { return FKind == TToken::Symbol && FTokenText.size() == 1 && FTokenText[0] == C; }
  // Ignores case, so "END" closes an object too.
  bool IsKeyword(const char* Word) const { return FKind == TToken::Ident && SameText(FTokenText, Word); }

  [[noreturn]] void Error(const std::string& Message, int Line = 0) const {
    TLayoutPos Pos;
    // Without an explicit line the error belongs to the start of the current token. ReadHex passes
    // FLine, as it may have read many lines past its opening brace.
    Pos.Line = Line > 0 ? Line : FTokenLine;
    throw EReadError(LayoutErrorMessage(FLayoutName, Pos, {}, Message));
  }

  std::string Describe() const {
    switch (FKind) {
      case TToken::End:
        return "the end of the text";
      case TToken::String:
        return "a string";
      default:
        return "'" + FTokenText + "'";
    }
  }

  void Next() {
    SkipBlanks();
    // Taken after the blanks, so it is the line of the token and not that of the previous one.
    FTokenLine = FLine;
    FTokenText.clear();
    if (FPos >= FText.size()) {
      FKind = TToken::End;
      return;
    }
    const char C = FText[FPos];
    if (IsIdentStart(C)) {
      // Dots are taken in, which makes "Font.Size" one token. Whether the dots stand in valid
      // places is checked by the parser.
      std::size_t Start = FPos;
      while (FPos < FText.size() && (IsIdentChar(FText[FPos]) || FText[FPos] == '.')) ++FPos;
      FTokenText = std::string(FText.substr(Start, FPos - Start));
      FKind = TToken::Ident;
    } else if (IsDigit(C) || ((C == '-' || C == '+') && FPos + 1 < FText.size() && IsDigit(FText[FPos + 1]))) {
      // A sign belongs to the number only when a digit follows directly. Otherwise "+" becomes the
      // symbol that joins strings, and "-" is an error.
      ReadNumber();
    } else if (C == '$') {
      ReadHexNumber();
    } else if (C == '\'' || C == '#') {
      ReadString();
    } else if (std::string_view("=:[],(){}+").find(C) != std::string_view::npos) {
      FTokenText = std::string(1, C);
      FKind = TToken::Symbol;
      ++FPos;
    } else {
      Error(std::string("unexpected character ") + DescribeChar(C));
    }
  }

  // Reads the hexadecimal digits after a `{` up to the closing `}`, which it
  // consumes, then moves to the next token.
  std::vector<std::uint8_t> ReadHex() {
    std::vector<std::uint8_t> Bytes;
    // The first digit of a pair while it waits for the second, or -1. It survives blanks and line
    // breaks, so "4 1" still gives the byte 0x41.
    int High = -1;
    while (true) {
      if (FPos >= FText.size()) Error("unterminated binary value: '}' expected", FLine);
      const char C = FText[FPos++];
      if (C == '}') break;
      if (C == '\n') {
        // Lines are counted here as well, because this loop does not go through SkipBlanks.
        ++FLine;
        continue;
      }
      if (C == ' ' || C == '\t' || C == '\r') continue;
      const int Digit = HexDigit(C);
      if (Digit < 0) Error(std::string("invalid hexadecimal digit ") + DescribeChar(C), FLine);
      if (High < 0) {
        High = Digit;
      } else {
        // For "4F" High is 4 and Digit 15, giving 79.
        Bytes.push_back(static_cast<std::uint8_t>(High * 16 + Digit));
        High = -1;
      }
    }
    // "ABC" gives one byte and leaves C waiting, which is refused instead of being padded.
    if (High >= 0) Error("odd number of hexadecimal digits", FLine);
    Next();
    return Bytes;
  }

private:
  static bool IsDigit(char C) { return C >= '0' && C <= '9'; }
  static bool IsIdentStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
  static bool IsIdentChar(char C) { return IsIdentStart(C) || IsDigit(C); }
  static int HexDigit(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
  }
  static std::string DescribeChar(char C) {
    // A plain char may be negative; the cast makes a byte such as 0xC3 show as #195.
    const auto B = static_cast<unsigned char>(C);
    if (B >= 32 && B < 127) return std::string("'") + C + "'";
    return "#" + std::to_string(B);
  }

  void SkipBlanks() {
    while (FPos < FText.size()) {
      const char C = FText[FPos];
      // Only the line feed counts, so a carriage return and line feed pair is one line.
      if (C == '\n')
        ++FLine;
      else if (C != ' ' && C != '\t' && C != '\r')
        break;
      ++FPos;
    }
  }

  // Scans the extent of the number first and converts it afterwards. A fraction or an exponent
  // makes it a Float: "5" is an Integer, "5.0" and "5e0" are Floats.
  void ReadNumber() {
    const std::size_t Start = FPos;
    if (FText[FPos] == '-' || FText[FPos] == '+') ++FPos;
    bool IsFloat = false;
    while (FPos < FText.size() && IsDigit(FText[FPos])) ++FPos;
    // The point is taken only with a digit after it, so "5." stops before the point and is refused
    // below.
    if (FPos + 1 < FText.size() && FText[FPos] == '.' && IsDigit(FText[FPos + 1])) {
      IsFloat = true;
      ++FPos;
      while (FPos < FText.size() && IsDigit(FText[FPos])) ++FPos;
    }
    if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
      // Looks ahead with P and moves FPos only once an exponent digit is found. For "5e" FPos
      // stays on the "e", which is then reported as an invalid number.
      std::size_t P = FPos + 1;
      if (P < FText.size() && (FText[P] == '-' || FText[P] == '+')) ++P;
      if (P < FText.size() && IsDigit(FText[P])) {
        IsFloat = true;
        FPos = P;
        while (FPos < FText.size() && IsDigit(FText[FPos])) ++FPos;
      }
    }
    // A number must not run into a letter, digit, underscore or point. The message includes the
    // first offending character: "12ab" is reported as '12a'.
    if (FPos < FText.size() && (IsIdentChar(FText[FPos]) || FText[FPos] == '.'))
      Error("invalid number '" + std::string(FText.substr(Start, FPos - Start + 1)) + "'");
    FTokenText = std::string(FText.substr(Start, FPos - Start));
    // from_chars takes no leading '+'.
    std::string_view Digits = FTokenText;
    if (Digits[0] == '+') Digits.remove_prefix(1);
    const char* First = Digits.data();
    const char* Last = First + Digits.size();
    std::from_chars_result R;
    if (IsFloat) {
      FKind = TToken::Float;
      R = std::from_chars(First, Last, FFloat);
    } else {
      FKind = TToken::Integer;
      R = std::from_chars(First, Last, FInt);
    }
    // Catches what the scan cannot see, such as 9223372036854775808, which is one more than a
    // signed 64-bit integer holds.
    if (R.ec != std::errc() || R.ptr != Last) Error("number out of range: " + FTokenText);
  }

  void ReadHexNumber() {
    const std::size_t Start = FPos++;
    std::uint64_t Value = 0;
    int Digits = 0;
    while (FPos < FText.size() && HexDigit(FText[FPos]) >= 0) {
      // Sixteen digits fill 64 bits, so Value cannot overflow. Leading zeros count towards the
      // limit.
      if (++Digits > 16) Error("hexadecimal number out of range");
      Value = Value * 16 + static_cast<std::uint64_t>(HexDigit(FText[FPos++]));
    }
    if (Digits == 0 || (FPos < FText.size() && IsIdentChar(FText[FPos])))
      Error("invalid hexadecimal number '" + std::string(FText.substr(Start, FPos - Start + 1)) + "'");
    FTokenText = std::string(FText.substr(Start, FPos - Start));
    // The bits are kept and read as signed: $FFFFFFFFFFFFFFFF becomes -1.
    FInt = static_cast<std::int64_t>(Value);
    FKind = TToken::Integer;
  }

  // Quoted pieces and #nn characters, as long as they follow each other
  // without space.
  void ReadString() {
    // Collects the decoded bytes: 'It''s'#33 gives It's! as a single token.
    std::string Value;
    while (FPos < FText.size()) {
      if (FText[FPos] == '\'') {
        ++FPos;
        while (true) {
          // A string cannot cross a line end; line breaks inside a value are written as character
          // codes, and long values as pieces joined by "+".
          if (FPos >= FText.size() || FText[FPos] == '\n' || FText[FPos] == '\r') Error("unterminated string");
          const char C = FText[FPos++];
          if (C == '\'') {
            // Two quotes in a row stand for one quote in the value; a single one closes the piece.
            if (FPos < FText.size() && FText[FPos] == '\'') {
              Value += '\'';
              ++FPos;
              continue;
            }
            break;
          }
          Value += C;
        }
      } else if (FText[FPos] == '#') {
        ++FPos;
        unsigned Code = 0;
        int Digits = 0;
        // "#$0A" and "#10" are the same character.
        const bool Hex = FPos < FText.size() && FText[FPos] == '$';
        if (Hex) ++FPos;
        while (FPos < FText.size() && (Hex ? HexDigit(FText[FPos]) >= 0 : IsDigit(FText[FPos]))) {
          // HexDigit also serves decimal codes, since the loop condition lets only 0 to 9 through
          // for them: "#65" gives 6 * 10 + 5.
          Code = Code * (Hex ? 16 : 10) + static_cast<unsigned>(HexDigit(FText[FPos++]));
          // Tested after each digit, so Code stays small. "#256" fails by its value and "#0065" by
          // its fourth digit. A code is one byte, so a UTF-8 character outside ASCII takes
          // several.
          if (++Digits > 3 || Code > 255) Error("character code out of range (0 to 255)");
        }
        if (Digits == 0) Error("character code expected after '#'");
        Value += static_cast<char>(Code);
      } else {
        break;
      }
    }
    FTokenText = std::move(Value);
    FKind = TToken::String;
  }

  std::string_view FText;
  const std::string& FLayoutName;
  // The first character after the current token. ReadHex depends on this: when "{" is current, the
  // digits start exactly here.
  std::size_t FPos = 0;
  int FLine = 1;
  int FTokenLine = 1;
  TToken FKind = TToken::End;
  std::string FTokenText;
  // Meaningful only while the current token is an Integer, as FFloat is for a Float; other tokens
  // leave the old value in place.
  std::int64_t FInt = 0;
  double FFloat = 0;
};

class TTextParser {
public:
  TTextParser(std::string_view Text, const std::string& LayoutName) : FLex(Text, LayoutName) {}

  TLayoutObject ParseRoot() {
    TLayoutObject Root = ParseObject(0);
    // Only one root object is accepted, with nothing but blanks after it.
    if (FLex.Kind() != TToken::End) FLex.Error("unexpected " + FLex.Describe() + " after the last 'end'");
    return Root;
  }

private:
  TLayoutObject ParseObject(int Depth) {
    if (!FLex.IsKeyword("object")) FLex.Error("'object' expected but " + FLex.Describe() + " found");
    // Bounds the recursion, so deeply nested text ends in an error and not in a stack overflow.
    if (Depth > MaxLayoutDepth) FLex.Error("objects nested too deeply");
    TLayoutObject Obj;
    Obj.Pos.Line = FLex.Line();
    FLex.Next();
    // Whether this word is the name or the class is known only after the next token: "object
    // Panel1: TPanel" has both, "object TPanel" is unnamed.
    std::string First = ExpectIdent("a name or class name");
    if (FLex.IsSymbol(':')) {
      FLex.Next();
      Obj.Name = std::move(First);
      Obj.ClassName = ExpectIdent("a class name");
    } else {
      Obj.ClassName = std::move(First);
    }
    // Properties must all come before the child objects. One that follows a child ends the loops
    // and is reported as a missing 'end'.
    while (FLex.Kind() == TToken::Ident && !FLex.IsKeyword("object") && !FLex.IsKeyword("end")) {
      TLayoutProperty Prop;
      Prop.Pos.Line = FLex.Line();
      Prop.Name = FLex.Text();
      // Checked before moving on, while the current token still gives the right line.
      if (!IsValidPropertyPath(Prop.Name)) FLex.Error("invalid property name '" + Prop.Name + "'");
      FLex.Next();
      if (!FLex.IsSymbol('=')) FLex.Error("'=' expected but " + FLex.Describe() + " found");
      FLex.Next();
      Prop.Value = ParseValue(0);
      Obj.Properties.push_back(std::move(Prop));
    }
    while (FLex.IsKeyword("object")) Obj.Children.push_back(ParseObject(Depth + 1));
    if (!FLex.IsKeyword("end")) FLex.Error("'end' expected but " + FLex.Describe() + " found");
    FLex.Next();
    return Obj;
  }

  std::string ExpectIdent(const char* What) {
    // Stricter than the token itself: a dotted word is an Ident token but is refused here.
    if (FLex.Kind() != TToken::Ident || !IsValidIdent(FLex.Text()))
      FLex.Error(std::string(What) + " expected but " + FLex.Describe() + " found");
    // Copied before Next, which clears the token text.
    std::string Result = FLex.Text();
    FLex.Next();
    return Result;
  }

  TLayoutValue ParseValue(int Depth) {
    if (Depth > MaxLayoutDepth) FLex.Error("lists nested too deeply");
    switch (FLex.Kind()) {
      case TToken::Integer: {
        TLayoutValue V = TLayoutValue::Integer(FLex.IntValue());
        FLex.Next();
        return V;
      }
      case TToken::Float: {
        TLayoutValue V = TLayoutValue::FloatValue(FLex.FloatValue());
        FLex.Next();
        return V;
      }
      case TToken::String: {
        std::string S = FLex.Text();
        FLex.Next();
        // Joins pieces: 'ab' + 'cd' gives abcd. Adjacent strings without "+" stay separate, which
        // matters inside a list.
        while (FLex.IsSymbol('+')) {
          FLex.Next();
          if (FLex.Kind() != TToken::String)
            FLex.Error("a string expected after '+' but " + FLex.Describe() + " found");
          S += FLex.Text();
          FLex.Next();
        }
        return TLayoutValue::String(std::move(S));
      }
      case TToken::Ident: {
        TLayoutValue V = TLayoutValue::Ident(FLex.Text());
        if (!IsValidPropertyPath(V.Str)) FLex.Error("invalid identifier '" + V.Str + "'");
        FLex.Next();
        return V;
      }
      case TToken::Symbol:
        if (FLex.IsSymbol('[')) return ParseSet();
        // Has to be called while "{" is still current; a Next before it would try to read the
        // digits as tokens. ReadHex itself moves past the closing brace.
        if (FLex.IsSymbol('{')) return TLayoutValue::Binary(FLex.ReadHex());
        if (FLex.IsSymbol('(')) {
          FLex.Next();
          std::vector<TLayoutValue> Items;
          // List items follow each other without commas, as in (1 2 3).
          while (!FLex.IsSymbol(')')) {
            // Gives an unclosed list its own message; ParseValue would only report a missing
            // value.
            if (FLex.Kind() == TToken::End) FLex.Error("unterminated list: ')' expected");
            Items.push_back(ParseValue(Depth + 1));
          }
          FLex.Next();
          return TLayoutValue::List(std::move(Items));
        }
        break;
      case TToken::End:
        break;
    }
    FLex.Error("a value expected but " + FLex.Describe() + " found");
  }

  TLayoutValue ParseSet() {
    FLex.Next();
    std::vector<std::string> Names;
    // Handles "[]" apart, because the loop demands a name first. For the same reason a comma right
    // before the closing bracket is an error.
    if (!FLex.IsSymbol(']')) {
      while (true) {
        Names.push_back(ExpectIdent("a set element name"));
        if (FLex.IsSymbol(']')) break;
        if (!FLex.IsSymbol(',')) FLex.Error("',' or ']' expected but " + FLex.Describe() + " found");
        FLex.Next();
      }
    }
    FLex.Next();
    return TLayoutValue::Set(std::move(Names));
  }

  TLexer FLex;
};

// ---- Printing ----

constexpr std::size_t StringPieceBytes = 64;
// Counts bytes, so a full line holds 64 digits.
constexpr std::size_t HexBytesPerLine = 32;

// Appends to Result as it goes and checks names on the way, so after an exception Result holds
// only part of the layout.
class TTextPrinter {
public:
  std::string Result;

  void Object(const TLayoutObject& Obj, int Indent) {
    Pad(Indent);
    Result += "object ";
    if (!Obj.Name.empty()) {
      CheckIdent(Obj.Name, "object name");
      Result += Obj.Name + ": ";
    }
    CheckIdent(Obj.ClassName, "class name");
    Result += Obj.ClassName + "\n";
    for (const TLayoutProperty& P : Obj.Properties) {
      // Refused here because the parser would reject the name when the text is read again.
      if (!IsValidPropertyPath(P.Name)) throw EFilerError("invalid property name '" + P.Name + "'");
      // The reader takes these words, where a property could start, as the
      // start or the end of an object.
      if (SameText(P.Name, "object") || SameText(P.Name, "end"))
        throw EFilerError("property name '" + P.Name + "' cannot be written as text");
      Pad(Indent + 2);
      Result += P.Name + " = ";
      Value(P.Value, Indent + 2);
      Result += "\n";
    }
    // Printed after the properties, the order the parser requires.
    for (const TLayoutObject& Child : Obj.Children) Object(Child, Indent + 2);
    Pad(Indent);
    Result += "end\n";
  }

private:
  void Pad(int N) { Result.append(static_cast<std::size_t>(N), ' '); }

  static void CheckIdent(const std::string& S, const char* What) {
    if (!IsValidIdent(S)) throw EFilerError(std::string("invalid ") + What + " '" + S + "'");
  }

  // Indent is that of the line the value starts on; continuation lines go two deeper.
  void Value(const TLayoutValue& V, int Indent) {
    switch (V.Type) {
      case TLayoutValueType::Integer:
        Result += std::to_string(V.Int);
        break;
      case TLayoutValueType::Float:
        Float(V.Float);
        break;
      case TLayoutValueType::String:
        String(V.Str, Indent);
        break;
      case TLayoutValueType::Ident:
        // Printed without quotes, so anything else would be read back as different tokens.
        if (!IsValidPropertyPath(V.Str)) throw EFilerError("invalid identifier '" + V.Str + "'");
        Result += V.Str;
        break;
      case TLayoutValueType::Set:
        Result += "[";
        for (std::size_t I = 0; I < V.Names.size(); ++I) {
          CheckIdent(V.Names[I], "set element");
          if (I > 0) Result += ", ";
          Result += V.Names[I];
        }
        Result += "]";
        break;
      case TLayoutValueType::Binary:
        Binary(V.Bytes, Indent);
        break;
      case TLayoutValueType::List:
        // Keeps an empty list on one line.
        if (V.Items.empty()) {
          Result += "()";
          break;
        }
        Result += "(";
        for (const TLayoutValue& Item : V.Items) {
          // The line break is also the separator between items.
          Result += "\n";
          Pad(Indent + 2);
          Value(Item, Indent + 2);
        }
        Result += ")";
        break;
    }
  }

  void Float(double D) {
    // Infinity and NaN would be printed as words, which the reader takes for identifiers.
    if (!std::isfinite(D)) throw EFilerError("a float that is not finite cannot be written as text");
    char Buffer[64];
    // Without a precision to_chars gives the shortest text that reads back as the same double, and
    // 64 characters are ample for it. So 0.1 is printed as 0.1, while 3 needs the added ".0".
    const auto R = std::to_chars(Buffer, Buffer + sizeof Buffer, D);
    std::string S(Buffer, R.ptr);
    // The shortest form of a whole number has neither point nor exponent;
    // the point keeps it a float when read back.
    if (S.find_first_of(".e") == std::string::npos) S += ".0";
    Result += S;
  }

  void String(const std::string& S, int Indent) {
    // The loop below would print nothing at all, leaving the property without a value.
    if (S.empty()) {
      Result += "''";
      return;
    }
    // Cuts by bytes of the value, not of the output: 200 bytes make pieces of 64, 64, 64 and 8,
    // joined by "+" at the line ends.
    for (std::size_t Start = 0; Start < S.size(); Start += StringPieceBytes) {
      if (Start > 0) {
        Result += " +\n";
        Pad(Indent + 2);
      }
      const std::size_t End = std::min(S.size(), Start + StringPieceBytes);
      // True while a quote is open. It changes with the kind of byte, so a line feed between a and
      // b gives 'a'#10'b', and a piece that starts with a code opens no quote.
      bool Quoted = false;
      for (std::size_t I = Start; I < End; ++I) {
        const auto B = static_cast<unsigned char>(S[I]);
        // Bytes from 127 up are written as codes, which keeps the output pure ASCII; a two-byte
        // UTF-8 character becomes two codes.
        const bool Printable = B >= 32 && B < 127;
        if (Printable != Quoted) {
          Result += '\'';
          Quoted = Printable;
        }
        if (!Printable)
          Result += "#" + std::to_string(B);
        else if (B == '\'')
          Result += "''";
        else
          Result += static_cast<char>(B);
      }
      // Each piece closes its own quote, since the next one starts on a new line.
      if (Quoted) Result += '\'';
    }
  }

  void Binary(const std::vector<std::uint8_t>& Bytes, int Indent) {
    static const char Hex[] = "0123456789ABCDEF";
    Result += "{";
    for (std::size_t I = 0; I < Bytes.size(); ++I) {
      // True for the first byte too, so the digits start on the line after the brace; an empty
      // value stays "{}".
      if (I % HexBytesPerLine == 0) {
        Result += "\n";
        Pad(Indent + 2);
      }
      // High half first, the order in which ReadHex pairs digits: 79 is printed as 4F.
      Result += Hex[Bytes[I] >> 4];
      Result += Hex[Bytes[I] & 15];
    }
    Result += "}";
  }
};

}  // namespace

TLayoutObject ParseLayoutText(std::string_view Text, const std::string& LayoutName) {
  // The parser keeps only references to Text and LayoutName, and it is gone before this call
  // returns.
  return TTextParser(Text, LayoutName).ParseRoot();
}

std::string WriteLayoutText(const TLayoutObject& Layout) {
  TTextPrinter P;
  // Throws before anything is returned if some part of the tree has no text form.
  P.Object(Layout, 0);
  return P.Result;
}
