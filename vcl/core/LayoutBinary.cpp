/*
 * Converts a layout tree to and from its tagged byte stream. TBinaryParser walks the bytes with
 * one position, FPos, and checks the remaining length before it reads, while TBinaryWriter appends
 * to Out in the same order. Both recurse over child objects and nested lists, whose ends are
 * marked by a zero byte instead of a count. That works only because a child starts with a non-zero
 * name length and a value with a non-zero tag, so the writer refuses empty class and property
 * names.
 */
#include "vcl/core/LayoutBinary.h"

#include <bit>
#include <cstring>
#include <limits>

namespace {

// Keeps FPos at or below the size of FData. The first error throws, so a partly read tree is never
// returned.
class TBinaryParser {
public:
  TBinaryParser(std::span<const std::uint8_t> Data, const std::string& LayoutName)
      : FData(Data), FLayoutName(LayoutName) {}

  TLayoutObject ParseRoot() {
    if (!IsBinaryLayout(FData)) Error("not a binary layout (bad signature)", 0);
    FPos = sizeof LayoutSignature;
    TLayoutObject Root = ParseObject(0);
    // The root object must use up the whole input; extra bytes are an error, not ignored.
    if (FPos != FData.size()) Error("unexpected data after the end of the layout", FPos);
    return Root;
  }

private:
  [[noreturn]] void Error(const std::string& Message, std::size_t Offset) const {
    TLayoutPos Pos;
    Pos.Offset = static_cast<std::int64_t>(Offset);
    throw EReadError(LayoutErrorMessage(FLayoutName, Pos, {}, Message));
  }

  void Need(std::size_t Count) const {
    // Written as a subtraction because FPos + Count could wrap for a huge Count. With 10 bytes and
    // FPos at 8, 2 bytes remain, so a Count of 4 fails.
    if (FData.size() - FPos < Count) Error("unexpected end of the stream", FPos);
  }

  std::uint8_t Byte() {
    Need(1);
    return FData[FPos++];
  }

  std::uint64_t Unsigned(std::size_t Bytes) {
    Need(Bytes);
    std::uint64_t V = 0;
    // The lowest byte comes first: 0x34 0x12 gives 0x1234. The cast to 64 bits comes before the
    // shift, which reaches 56 for the eighth byte.
    for (std::size_t I = 0; I < Bytes; ++I) V |= static_cast<std::uint64_t>(FData[FPos + I]) << (8 * I);
    FPos += Bytes;
    return V;
  }

  std::string Bytes(std::size_t Count) {
    // Checked before the string is built, so a false length in the stream cannot cause a large
    // allocation.
    Need(Count);
    std::string S(reinterpret_cast<const char*>(FData.data() + FPos), Count);
    FPos += Count;
    return S;
  }

  std::string Short() { return Bytes(Byte()); }

  std::string Ident(const char* What, bool AllowEmpty, bool AllowPath) {
    // Taken before the length byte is read, so an error points to the start of the name.
    const std::size_t At = FPos;
    std::string S = Short();
    // An empty result is how callers recognise an unnamed object or the end of a property or set
    // list.
    if (S.empty() && AllowEmpty) return S;
    if (!(AllowPath ? IsValidPropertyPath(S) : IsValidIdent(S))) Error(std::string("invalid ") + What, At);
    return S;
  }

  TLayoutObject ParseObject(int Depth) {
    // Limits the recursion, and with it the stack use, whatever the input holds. The root has
    // depth 0 and MaxLayoutDepth itself is still accepted.
    if (Depth > MaxLayoutDepth) Error("objects nested too deeply", FPos);
    TLayoutObject Obj;
    Obj.Pos.Offset = static_cast<std::int64_t>(FPos);
    Obj.ClassName = Ident("class name", false, false);
    Obj.Name = Ident("object name", true, false);
    while (true) {
      TLayoutProperty Prop;
      Prop.Pos.Offset = static_cast<std::int64_t>(FPos);
      Prop.Name = Ident("property name", true, true);
      // The zero length byte has been consumed by now, so FPos stands at the first child or at the
      // end mark of the children.
      if (Prop.Name.empty()) break;
      Prop.Value = ParseValue(0);
      Obj.Properties.push_back(std::move(Prop));
    }
    while (true) {
      Need(1);
      // Only peeked at: a non-zero byte is the length of the child's class name, which ParseObject
      // has to read itself.
      if (FData[FPos] == 0) {
        ++FPos;
        break;
      }
      Obj.Children.push_back(ParseObject(Depth + 1));
    }
    return Obj;
  }

  // Depth counts nested lists only and starts at 0 for each property, independent of the object
  // depth.
  TLayoutValue ParseValue(int Depth) {
    if (Depth > MaxLayoutDepth) Error("lists nested too deeply", FPos);
    const std::size_t At = FPos;
    switch (Byte()) {
      case ltList: {
        std::vector<TLayoutValue> Items;
        while (true) {
          Need(1);
          // Peeked at for the same reason as with children: any other byte is the tag of the next
          // item.
          if (FData[FPos] == ltNull) {
            ++FPos;
            break;
          }
          Items.push_back(ParseValue(Depth + 1));
        }
        return TLayoutValue::List(std::move(Items));
      }
      case ltInt8:
        // The narrow signed cast restores the sign before widening: the byte 0xFE is read as 254
        // and becomes -2. The wider integers work alike.
        return TLayoutValue::Integer(static_cast<std::int8_t>(Unsigned(1)));
      case ltInt16:
        return TLayoutValue::Integer(static_cast<std::int16_t>(Unsigned(2)));
      case ltInt32:
        return TLayoutValue::Integer(static_cast<std::int32_t>(Unsigned(4)));
      case ltInt64:
        return TLayoutValue::Integer(static_cast<std::int64_t>(Unsigned(8)));
      case ltFloat:
        return TLayoutValue::FloatValue(std::bit_cast<double>(Unsigned(8)));
      case ltString:
        return TLayoutValue::String(Short());
      case ltLString: {
        const std::uint64_t Count = Unsigned(4);
        return TLayoutValue::String(Bytes(static_cast<std::size_t>(Count)));
      }
      case ltIdent:
        return TLayoutValue::Ident(Ident("identifier", false, true));
      case ltFalse:
        return TLayoutValue::Boolean(false);
      case ltTrue:
        return TLayoutValue::Boolean(true);
      case ltBinary: {
        const std::uint64_t Count = Unsigned(4);
        // Must come before the iterators are formed, since they may not point past the end of
        // FData.
        Need(static_cast<std::size_t>(Count));
        std::vector<std::uint8_t> B(FData.begin() + static_cast<std::ptrdiff_t>(FPos),
                                    FData.begin() + static_cast<std::ptrdiff_t>(FPos + Count));
        FPos += static_cast<std::size_t>(Count);
        return TLayoutValue::Binary(std::move(B));
      }
      case ltSet: {
        std::vector<std::string> Names;
        while (true) {
          std::string N = Ident("set element name", true, false);
          if (N.empty()) break;
          Names.push_back(std::move(N));
        }
        return TLayoutValue::Set(std::move(Names));
      }
      default:
        // Byte has already moved FPos on, so the tag is fetched again from At. A zero tag where a
        // property value is due ends up here as well.
        Error("unknown value tag " + std::to_string(FData[At]), At);
    }
  }

  std::span<const std::uint8_t> FData;
  // A reference, so the name has to outlive the parser.
  const std::string& FLayoutName;
  std::size_t FPos = 0;
};

// Names are validated before their bytes are appended; a failure throws.
class TBinaryWriter {
public:
  std::vector<std::uint8_t> Out;

  void Object(const TLayoutObject& Obj) {
    Short(Obj.ClassName, "class name", false, false);
    Short(Obj.Name, "object name", true, false);
    for (const TLayoutProperty& P : Obj.Properties) {
      Short(P.Name, "property name", false, true);
      Value(P.Value);
    }
    // Ends the properties, even when there are none; the zero after the loop ends the children.
    Out.push_back(0);
    for (const TLayoutObject& Child : Obj.Children) Object(Child);
    Out.push_back(0);
  }

private:
  void Unsigned(std::uint64_t V, std::size_t Bytes) {
    // Keeps the low bytes of V, which for a negative number are its two's complement form: -2 in
    // one byte is 0xFE.
    for (std::size_t I = 0; I < Bytes; ++I) Out.push_back(static_cast<std::uint8_t>(V >> (8 * I)));
  }

  void Raw(const void* Data, std::size_t Count) {
    const auto* P = static_cast<const std::uint8_t*>(Data);
    Out.insert(Out.end(), P, P + Count);
  }

  void Short(const std::string& S, const char* What, bool AllowEmpty, bool AllowPath) {
    const bool Valid = (S.empty() && AllowEmpty) || (AllowPath ? IsValidPropertyPath(S) : IsValidIdent(S));
    if (!Valid) throw EFilerError(std::string("invalid ") + What + " '" + S + "'");
    // The length has to fit the single byte written next.
    if (S.size() > 255) throw EFilerError(std::string(What) + " longer than 255 bytes: " + S);
    Out.push_back(static_cast<std::uint8_t>(S.size()));
    Raw(S.data(), S.size());
  }

  void Length32(std::size_t Count) {
    if (Count > std::numeric_limits<std::uint32_t>::max()) throw EFilerError("value too long for a layout");
    Unsigned(Count, 4);
  }

  void Value(const TLayoutValue& V) {
    switch (V.Type) {
      case TLayoutValueType::Integer:
        // Picks the narrowest tag that holds the value: 127 takes one byte, 200 takes two (0xC8
        // 0x00).
        if (V.Int >= INT8_MIN && V.Int <= INT8_MAX) {
          Out.push_back(ltInt8);
          Unsigned(static_cast<std::uint64_t>(V.Int), 1);
        } else if (V.Int >= INT16_MIN && V.Int <= INT16_MAX) {
          Out.push_back(ltInt16);
          Unsigned(static_cast<std::uint64_t>(V.Int), 2);
        } else if (V.Int >= INT32_MIN && V.Int <= INT32_MAX) {
          Out.push_back(ltInt32);
          Unsigned(static_cast<std::uint64_t>(V.Int), 4);
        } else {
          Out.push_back(ltInt64);
          Unsigned(static_cast<std::uint64_t>(V.Int), 8);
        }
        break;
      case TLayoutValueType::Float:
        Out.push_back(ltFloat);
        Unsigned(std::bit_cast<std::uint64_t>(V.Float), 8);
        break;
      case TLayoutValueType::String:
        // A string of 255 bytes still has a one-byte length; one of 256 gets the 32-bit form.
        if (V.Str.size() <= 255) {
          Out.push_back(ltString);
          Out.push_back(static_cast<std::uint8_t>(V.Str.size()));
        } else {
          Out.push_back(ltLString);
          Length32(V.Str.size());
        }
        Raw(V.Str.data(), V.Str.size());
        break;
      case TLayoutValueType::Ident:
        if (V.IsBoolean()) {
          Out.push_back(SameText(V.Str, "True") ? ltTrue : ltFalse);
        } else {
          Out.push_back(ltIdent);
          Short(V.Str, "identifier", false, true);
        }
        break;
      case TLayoutValueType::Set:
        Out.push_back(ltSet);
        // An empty name is refused because it would be read as the end of the set.
        for (const std::string& N : V.Names) Short(N, "set element name", false, false);
        Out.push_back(0);
        break;
      case TLayoutValueType::Binary:
        Out.push_back(ltBinary);
        Length32(V.Bytes.size());
        Out.insert(Out.end(), V.Bytes.begin(), V.Bytes.end());
        break;
      case TLayoutValueType::List:
        Out.push_back(ltList);
        for (const TLayoutValue& Item : V.Items) Value(Item);
        Out.push_back(ltNull);
        break;
    }
  }
};

}  // namespace

bool IsBinaryLayout(std::span<const std::uint8_t> Data) {
  // The size test comes first, so memcmp does not read past shorter data.
  return Data.size() >= sizeof LayoutSignature &&
         std::memcmp(Data.data(), LayoutSignature, sizeof LayoutSignature) == 0;
}

TLayoutObject ParseLayoutBinary(std::span<const std::uint8_t> Data, const std::string& LayoutName) {
  return TBinaryParser(Data, LayoutName).ParseRoot();
}

std::vector<std::uint8_t> WriteLayoutBinary(const TLayoutObject& Layout) {
  TBinaryWriter W;
  // The signature goes in first, since Object only appends.
  W.Out.assign(LayoutSignature, LayoutSignature + sizeof LayoutSignature);
  W.Object(Layout);
  return W.Out;
}
