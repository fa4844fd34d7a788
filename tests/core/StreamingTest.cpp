/*
 * Tests the streaming of components between a text layout, its binary form, a TLayoutObject tree
 * and live objects. Both parsers produce the tree; ReadComponent applies it to an existing root
 * object and WriteComponent builds one from it, so the round trips can be compared at each stage.
 * The classes at the top stand in for controls and are registered by a static initialiser before
 * the tests run, since the reader creates nested components by class name. Calls to Loaded are
 * collected through the global EventLog while a TLoadLog is alive. The remaining tests feed in
 * damaged or mistaken layouts and check that the error names the place.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vcl/core/Classes.h"
#include "vcl/core/LayoutBinary.h"
#include "vcl/core/LayoutText.h"
#include "vcl/core/Resources.h"
#include "vcl/core/Streaming.h"
#include "vcl/core/TypInfo.h"

namespace {

// ---- Small classes of our own, standing in for controls ----

std::vector<std::string>* EventLog = nullptr;
// Does nothing without an active log, so tests that don't care about the order can load components
// freely.
void Log(const std::string& S) {
  if (EventLog) EventLog->push_back(S);
}

enum TDirection { diHorizonal, diVertical };
const TIdentMap DirectionIdents{{diHorizonal, "diHorizonal"}, {diVertical, "diVertical"}};
enum TStyleItem { fsBold, fsItalic, fsUnderline };
using TStyle = TSet<TStyleItem>;
const TIdentMap StyleIdents{{fsBold, "fsBold"}, {fsItalic, "fsItalic"}, {fsUnderline, "fsUnderline"}};
// Names for an integer property rather than an enumeration, so the values may have gaps: 204 is
// written as RUSSIAN_CHARSET.
const TIdentMap CharsetIdents{{0, "ANSI_CHARSET"}, {1, "DEFAULT_CHARSET"}, {204, "RUSSIAN_CHARSET"}};

// Colour names as the graphics layer registers them.
const bool ColorsRegistered = [] {
  // A name that is already present is left alone, so the table gets no duplicates if something
  // else registered it first.
  for (TIdentMapEntry E : {TIdentMapEntry{0x000000, "clBlack"}, TIdentMapEntry{0xFFFFFF, "clWhite"}})
    if (!IdentToInt(ColorIdents(), E.Name)) MutableColorIdents().push_back(E);
  return true;
}();

// A nested description (like a gradient): every property stored, one level
// deeper an object of its own, and a binary value of DefineProperties.
class TInner : public TPersistent {
public:
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo Info = TClassInfoBuilder<TInner>("TInner", &TPersistent::StaticClassInfo())
                                       .Integer("Count", &TInner::Count, &TInner::Count)
                                       .Build();
    return Info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  int Count = 4;
};

class TDesc : public TPersistent {
public:
  static const TClassInfo& StaticClassInfo() {
    // The empty braces mean that Charset has no default and is written even while it is still 1.
    // The table after them lets the value appear as a name.
    static const TClassInfo Info = TClassInfoBuilder<TDesc>("TDesc", &TPersistent::StaticClassInfo())
                                       .Integer("Charset", &TDesc::Charset, &TDesc::Charset, {}, &CharsetIdents)
                                       .Color("Color1", &TDesc::Color1, &TDesc::Color1)
                                       .Enum("LineDirection", &TDesc::Direction, &TDesc::Direction, DirectionIdents)
                                       .Object("Inner", [](TDesc& D) { return &D.Inner; })
                                       .Build();
    return Info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  void DefineProperties(TFiler& Filer) override {
    // One call serves both directions: the filer gets a reading and a writing callback. The last
    // argument decides whether there is anything to write, so an empty Data leaves no trace in the
    // layout.
    Filer.DefineBinaryProperty(
        "Data", [this](const std::vector<std::uint8_t>& B) { Data = B; },
        [this](std::vector<std::uint8_t>& B) { B = Data; }, !Data.empty());
  }
  int Charset = 1;
  std::uint32_t Color1 = 0;
  TDirection Direction = diVertical;
  TInner Inner;
  std::vector<std::uint8_t> Data;
};

// Lines stored as a list of strings, as a memo stores them.
class TLines : public TPersistent {
public:
  void DefineProperties(TFiler& Filer) override {
    Filer.DefineProperty(
        "Strings",
        [this](TReader& R) {
          // Loading replaces the lines instead of adding to them. As an empty list is not written,
          // a layout without Strings leaves Items as it was.
          Items.clear();
          // The begin and end calls must stay paired around the loop. EndOfList just tests for the
          // closing mark; ReadListEnd takes it, and without that call the next read would start in
          // the wrong place.
          R.ReadListBegin();
          while (!R.EndOfList()) Items.push_back(R.ReadString());
          R.ReadListEnd();
        },
        [this](TWriter& W) {
          // Mirrors the reader: the same marks around the strings, in the same order.
          W.WriteListBegin();
          for (const std::string& S : Items) W.WriteString(S);
          W.WriteListEnd();
        },
        !Items.empty());
  }
  std::vector<std::string> Items;
};

class TWidget : public TComponent {
public:
  using TComponent::TComponent;
  static const TClassInfo& StaticClassInfo() {
    // The defaults repeat the initial values of the members. A value equal to its default is left
    // out of the layout, so if the two differed, a fresh object would read back with another
    // value. Atten has no default and is written even at 1.0.
    static const TClassInfo Info = TClassInfoBuilder<TWidget>("TWidget", &TComponent::StaticClassInfo())
                                       .Integer("Size", &TWidget::Size, &TWidget::SetSize, 3)
                                       .Boolean("Flag", &TWidget::Flag, &TWidget::Flag, false)
                                       .Float("Atten", &TWidget::Atten, &TWidget::Atten)
                                       .String("Caption", &TWidget::Caption, &TWidget::Caption, "")
                                       .Set("Style", &TWidget::Style, &TWidget::Style, StyleIdents, TStyle{})
                                       .Color("Color", &TWidget::Color, &TWidget::Color, 0xFFFFFF)
                                       .Object("Desc", [](TWidget& W) { return &W.Desc; })
                                       .Object("Lines", [](TWidget& W) { return &W.Lines; })
                                       .Event("OnPoke", &TWidget::OnPoke)
                                       .Build();
    return Info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  int Size() const { return FSize; }
  void SetSize(int V) {
    FSize = V;
    // Remembers whether the setter ran during loading, so that a test can check the state the
    // reader puts a component in.
    SizeSetWhileLoading = Loading();
  }
  // Records the enclosing component without owning it. The parent and the owner differ for nested
  // objects: Inside has Widget1 as its parent but the form as its owner.
  void SetParentComponent(TComponent* Value) override { ParentComponent = Value; }
  void Loaded() override {
    TComponent::Loaded();
    // The name has been read by the time Loaded runs, so the log can tell the components apart.
    Log("Loaded " + Name());
  }
  void DefineProperties(TFiler& Filer) override {
    // The final true of both calls stores the values unconditionally, which is why a fresh widget
    // is written with "GlyphValid = False" and "Image = {}".
    Filer.DefineProperty(
        "GlyphValid", [this](TReader& R) { GlyphValid = R.ReadBoolean(); },
        [this](TWriter& W) { W.WriteBoolean(GlyphValid); }, true);
    Filer.DefineBinaryProperty(
        "Image", [this](const std::vector<std::uint8_t>& B) { Image = B; },
        [this](std::vector<std::uint8_t>& B) { B = Image; }, true);
  }

  bool Flag = false;
  double Atten = 1.0;
  std::string Caption;
  TStyle Style;
  std::uint32_t Color = 0xFFFFFF;
  TDesc Desc;
  TLines Lines;
  TNotifyEvent OnPoke;
  bool GlyphValid = false;
  std::vector<std::uint8_t> Image;
  TComponent* ParentComponent = nullptr;
  bool SizeSetWhileLoading = false;

private:
  int FSize = 3;
};

class TTestForm : public TComponent {
public:
  using TComponent::TComponent;
  static const TClassInfo& StaticClassInfo() {
    // The Field entry links the name Widget1 to the member: when a component of that name is
    // loaded, the reader stores its pointer there. The Method entries are what event names in a
    // layout are resolved against.
    static const TClassInfo Info = TClassInfoBuilder<TTestForm>("TTestForm", &TComponent::StaticClassInfo())
                                       .Integer("Left", &TTestForm::Left, &TTestForm::Left, 0)
                                       .Event("OnCreate", &TTestForm::OnCreate)
                                       .Method("FormCreate", &TTestForm::FormCreate)
                                       .Method("WidgetPoke", &TTestForm::WidgetPoke)
                                       .Field("Widget1", &TTestForm::Widget1)
                                       .Build();
    return Info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  void Loaded() override {
    TComponent::Loaded();
    Log("Loaded " + Name());
  }
  void FormCreate(TObject*) {}
  void WidgetPoke(TObject* Sender) { Poked = Sender; }
  int Left = 0;
  TNotifyEvent OnCreate;
  // Set by the reader and not owned through this pointer; the form frees the widget as one of its
  // components.
  TWidget* Widget1 = nullptr;
  TObject* Poked = nullptr;
};

// TTestForm is not registered because the caller passes the root in ready-made. TComponent is, so
// that a layout naming it gets past the class lookup and fails with "cannot be created" instead of
// "not found".
const bool ClassesRegistered = [] {
  RegisterClass(TWidget::StaticClassInfo());
  RegisterClass(TComponent::StaticClassInfo());
  return true;
}();

// Every kind of value, printed the way the writer prints it.
const char* const SampleText =
    "object Form1: TTestForm\n"
    "  Left = -246\n"
    "  OnCreate = FormCreate\n"
    "  object Widget1: TWidget\n"
    "    Size = 70000\n"
    "    Flag = True\n"
    "    Atten = 0.1\n"
    "    Caption = 'It''s'#13#10'1'#200\n"
    "    Style = [fsBold, fsUnderline]\n"
    "    Color = clBlack\n"
    "    Desc.Charset = RUSSIAN_CHARSET\n"
    "    Desc.Color1 = 4227327\n"
    "    Desc.LineDirection = diHorizonal\n"
    "    Desc.Inner.Count = 2\n"
    "    Desc.Data = {\n"
    "      424D0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E\n"
    "      FF00}\n"
    "    Lines.Strings = (\n"
    "      'Edit'\n"
    "      ''\n"
    "      '1')\n"
    "    OnPoke = WidgetPoke\n"
    "    GlyphValid = False\n"
    "    Image = {}\n"
    "    object Inside: TWidget\n"
    "      Atten = 2.0\n"
    "      Caption = 'A long caption that does not fit on one line of the text form of' +\n"
    "        ' a layout'\n"
    "      GlyphValid = True\n"
    "      Image = {\n"
    "        01}\n"
    "    end\n"
    "  end\n"
    "  object Widget2: TWidget\n"
    "    Atten = 1e+300\n"
    "    GlyphValid = False\n"
    "    Image = {}\n"
    "  end\n"
    "end\n";

// Directs Log to its own vector for one scope. The destructor resets the pointer, or a later test
// would write into a vector that no longer exists. Two of these must not overlap, since the first
// to go switches off the log for both.
struct TLoadLog {
  std::vector<std::string> Entries;
  TLoadLog() { EventLog = &Entries; }
  ~TLoadLog() { EventLog = nullptr; }
};

TEST(LayoutText, ParseWriteParseAndBinaryRoundTripsExactly) {
  const TLayoutObject Tree = ParseLayoutText(SampleText, "SAMPLE");
  // The text has to come back character for character, so SampleText must keep to the writer's own
  // form, such as 32 bytes on a line of binary data and long strings split with a plus sign.
  EXPECT_EQ(WriteLayoutText(Tree), SampleText);

  const std::vector<std::uint8_t> Binary = WriteLayoutBinary(Tree);
  const TLayoutObject FromBinary = ParseLayoutBinary(Binary, "SAMPLE");
  // The two trees were read from different places, one by line and one by byte offset, so the
  // comparison has to disregard positions.
  EXPECT_EQ(FromBinary, Tree);
  EXPECT_EQ(WriteLayoutText(FromBinary), SampleText);
  EXPECT_EQ(WriteLayoutBinary(FromBinary), Binary);
  EXPECT_EQ(ParseLayout(Binary, "SAMPLE"), Tree);

  const TLayoutProperty& Caption = Tree.Children[0].Properties[3];
  // The doubled quote is one apostrophe, #13#10 are the two line-end characters and #200 is the
  // single byte C8.
  EXPECT_EQ(Caption.Value.Str, "It's\r\n1\xC8");
  EXPECT_EQ(Caption.Pos.Line, 8);
  EXPECT_EQ(Tree.Children[0].Properties[2].Value.Float, 0.1);
}

TEST(LayoutText, AcceptsLooserSpellingOfTheSameValues) {
  // Differs from the writer's form in the case of the keywords, the indentation, the line ends,
  // the hexadecimal numbers and the missing final line break. $1F is 31, and 'a' + #$41 joins into
  // "aA".
  const TLayoutObject Tree = ParseLayoutText(
      "OBJECT X: TWidget\r\n Size = $1F\r\n Caption = 'a' + #$41\r\n Style = [ ]\r\n Desc.Data = { 0a 0B }\r\nEnd",
      "L");
  const std::vector<TLayoutProperty>& P = Tree.Properties;
  // Stops the test here if the count is wrong, because the lines below index into the vector.
  ASSERT_EQ(P.size(), 4u);
  EXPECT_EQ(P[0].Value, TLayoutValue::Integer(31));
  EXPECT_EQ(P[1].Value, TLayoutValue::String("aA"));
  EXPECT_EQ(P[2].Value, TLayoutValue::Set({}));
  EXPECT_EQ(P[3].Value, TLayoutValue::Binary({0x0A, 0x0B}));
}

TEST(LayoutText, WritesOnlyWhatItReadsBack) {
  // The binary form holds any identifier as a property name, while the text
  // reader takes `object` and `end` in that place for an object's start and end.
  const struct {
    const char* Name;
    bool Writable;
  } Cases[] = {{"End", false},  {"object", false},   {"OBJECT", false},
               {"Ender", true}, {"End.Value", true}, {"Objects", true}};
  // The whole name counts, and its case does not: OBJECT is refused, while Ender and End.Value
  // merely begin with the keyword and pass.
  for (const auto& C : Cases) {
    TLayoutObject Obj;
    Obj.ClassName = "TC";
    Obj.Properties = {{C.Name, TLayoutValue::Integer(1), {}}};
    const TLayoutObject FromBinary = ParseLayoutBinary(WriteLayoutBinary(Obj), "B");
    if (!C.Writable) {
      // The writer refuses at once instead of producing a text that could not be parsed again.
      EXPECT_THROW(WriteLayoutText(FromBinary), EFilerError) << C.Name;
      continue;
    }
    EXPECT_EQ(ParseLayoutText(WriteLayoutText(FromBinary), "T"), Obj) << C.Name;
  }
}

TEST(LayoutBinary, BooleanAndBinaryValuesHaveTheirFixedBytes) {
  TLayoutObject Obj;
  Obj.ClassName = "TC";
  Obj.Name = "N";
  // F is an identifier, yet it gets the same one-byte form as a Boolean false, even in lower case.
  // Integers take the smallest width that holds them: -2 fits in one byte as FE, while 300 is
  // 0x012C and needs two, low byte first.
  Obj.Properties = {{"T", TLayoutValue::Boolean(true), {}},
                    {"F", TLayoutValue::Ident("false"), {}},
                    {"D", TLayoutValue::Binary({0xAB, 0xCD}), {}},
                    {"I", TLayoutValue::Integer(-2), {}},
                    {"W", TLayoutValue::Integer(300), {}}};
  const std::vector<std::uint8_t> Expected{
      'P', 'L', 'F',  '1',  2,    'T', 'C', 1,    'N',   // signature, class, name
      1,   'T', 9,                                       // T = True
      1,   'F', 8,                                       // F = False
      1,   'D', 0x0A, 2,    0,    0,   0,   0xAB, 0xCD,  // D = binary, 32-bit length
      1,   'I', 2,    0xFE,                              // int8
      1,   'W', 3,    0x2C, 0x01,                        // int16
      0,                                                 // end of properties
      0};                                                // end of children
  EXPECT_EQ(WriteLayoutBinary(Obj), Expected);
}

TEST(LayoutBinary, DamagedStreamsAreReportedNotCrashed) {
  const std::vector<std::uint8_t> Good = WriteLayoutBinary(ParseLayoutText(SampleText, "SAMPLE"));
  // Every truncation of a valid stream fails cleanly.
  for (std::size_t N = 0; N < Good.size(); ++N) {
    // N starts at 0, the empty stream, and stops one byte short of the full length. Even the last
    // cut must fail, because it removes the mark that ends the root's children.
    std::vector<std::uint8_t> Cut(Good.begin(), Good.begin() + static_cast<std::ptrdiff_t>(N));
    EXPECT_THROW(ParseLayoutBinary(Cut, "TFORM1"), EReadError) << "length " << N;
  }
  struct TCase {
    std::vector<std::uint8_t> Bytes;
    const char* Expected;
  };
  // The length reads as 0xFFFFFFF0, low byte first, but two bytes follow. It has to be checked
  // against the bytes left before anything is allocated or added to a position. The error points
  // at offset 14, where the data would start.
  std::vector<std::uint8_t> HugeLength{'P', 'L', 'F', '1', 1, 'T', 0, 1, 'D', 0x0A, 0xF0, 0xFF, 0xFF, 0xFF, 1, 2};
  // A list opened inside a list 100000 times. The reader must stop at a depth limit before its
  // recursion uses up the stack.
  std::vector<std::uint8_t> DeepList{'P', 'L', 'F', '1', 1, 'T', 0, 1, 'L'};
  DeepList.insert(DeepList.end(), 100000, ltList);
  // Each offset is that of the offending item. The unknown tag follows four signature bytes, the
  // class (2), an empty name (1) and the property name (2), giving 9. The bad identifier is
  // reported at its length byte, 10, and surplus data at its first byte.
  const std::vector<TCase> Cases{
      {{'X', 'L', 'F', '1', 1, 'T', 0, 0, 0}, "TFORM1, byte offset 0: not a binary layout"},
      {HugeLength, "TFORM1, byte offset 14: unexpected end of the stream"},
      {DeepList, "lists nested too deeply"},
      {{'P', 'L', 'F', '1', 1, 'T', 0, 1, 'P', 77, 0, 0}, "byte offset 9: unknown value tag 77"},
      {{'P', 'L', 'F', '1', 1, 'T', 0, 1, 'P', 7, 2, '1', 'x', 0, 0}, "byte offset 10: invalid identifier"},
      {{'P', 'L', 'F', '1', 1, 'T', 0, 0, 0, 0}, "byte offset 9: unexpected data after the end"},
  };
  for (const TCase& C : Cases) {
    try {
      ParseLayoutBinary(C.Bytes, "TFORM1");
      ADD_FAILURE() << "no error for " << C.Expected;
    } catch (const EReadError& E) {
      // Some expected texts are just a part of the message, so this searches for them; the full
      // message is printed on failure.
      EXPECT_NE(std::string(E.what()).find(C.Expected), std::string::npos) << E.what();
    }
  }
}

TEST(LayoutReader, SetsPropertiesInTheLoadingStateThenCallsLoaded) {
  TLoadLog LoadLog;
  TTestForm Form(nullptr);
  // Takes the long way round: text to tree, tree to binary, binary to tree, and then into a form
  // that already exists.
  ReadComponent(ParseLayout(WriteLayoutBinary(ParseLayoutText(SampleText, "S")), "S"), Form, "SAMPLE");

  EXPECT_EQ(Form.Name(), "Form1");
  EXPECT_EQ(Form.Left, -246);
  EXPECT_EQ(Form.OnCreate.Name(), "FormCreate");
  ASSERT_EQ(Form.ComponentCount(), 3);  // nested objects are owned by the root too
  auto* W = dynamic_cast<TWidget*>(Form.FindComponent("Widget1"));
  auto* Inside = dynamic_cast<TWidget*>(Form.FindComponent("Inside"));
  // The casts give null for a missing component or another class, and the lines below dereference
  // both pointers.
  ASSERT_TRUE(W && Inside);
  EXPECT_EQ(Form.Widget1, W);
  EXPECT_EQ(W->ParentComponent, &Form);
  EXPECT_EQ(Inside->ParentComponent, W);

  EXPECT_EQ(W->Size(), 70000);
  // Size arrives through the ordinary setter, but with the component marked as loading, so a real
  // control could hold back side effects.
  EXPECT_TRUE(W->SizeSetWhileLoading);
  EXPECT_TRUE(W->Flag);
  EXPECT_EQ(W->Atten, 0.1);
  EXPECT_EQ(W->Caption, "It's\r\n1\xC8");
  EXPECT_EQ(W->Style, (TStyle{fsBold, fsUnderline}));
  EXPECT_EQ(W->Color, 0u);
  EXPECT_EQ(W->Desc.Charset, 204);
  // 4227327 in hexadecimal. No name is registered for this colour, so the layout holds the number
  // itself.
  EXPECT_EQ(W->Desc.Color1, 0x4080FFu);
  EXPECT_EQ(W->Desc.Direction, diHorizonal);
  EXPECT_EQ(W->Desc.Inner.Count, 2);
  // 32 bytes on the first line of the data and 2 on the second.
  EXPECT_EQ(W->Desc.Data.size(), 34u);
  EXPECT_EQ(W->Lines.Items, (std::vector<std::string>{"Edit", "", "1"}));
  EXPECT_FALSE(W->GlyphValid);
  EXPECT_TRUE(Inside->GlyphValid);
  EXPECT_EQ(Inside->Image, std::vector<std::uint8_t>{1});

  // The handler was bound by name to the form's method, so the call must end up in Form.Poked.
  W->OnPoke(W);
  EXPECT_EQ(Form.Poked, W);

  // Loaded goes to the root first and then to the components in the order of the layout, so Inside
  // comes before Widget2.
  EXPECT_EQ(LoadLog.Entries,
            (std::vector<std::string>{"Loaded Form1", "Loaded Widget1", "Loaded Inside", "Loaded Widget2"}));
  // Neither state may outlast a successful load, or later property changes would still be treated
  // as loading.
  for (TComponent* C : {static_cast<TComponent*>(&Form), static_cast<TComponent*>(W)})
    EXPECT_FALSE(C->ComponentState().Contains(csLoading) || C->ComponentState().Contains(csReading));
}

TEST(LayoutWriter, StoresWhatDiffersFromDefaultsAndReadsBackTheSame) {
  TTestForm Form(nullptr);
  Form.SetName("Form1");
  auto* A = new TWidget(&Form);
  A->SetName("A");
  auto* B = new TWidget(&Form);
  B->SetName("B");
  B->SetSize(5);
  B->Style = TStyle{fsItalic};
  B->Lines.Items = {"x"};
  // The name is passed along with the method, because a method pointer cannot be turned back into
  // the name that the writer needs.
  B->OnPoke = TNotifyEvent(&Form, &TTestForm::WidgetPoke, "WidgetPoke");
  B->Image = {1, 2};

  const std::string Text = WriteLayoutText(WriteComponent(Form));
  // Defaults are left out; properties without a default (Atten, the nested
  // description) and the DefineProperties values are always there.
  const char* const Desc =
      "    Desc.Charset = DEFAULT_CHARSET\n"
      "    Desc.Color1 = clBlack\n"
      "    Desc.LineDirection = diVertical\n"
      "    Desc.Inner.Count = 4\n";
  // Properties follow the order of the class table, and the values of DefineProperties come after
  // them. Lines is an object in the table, so its Strings stand in that place, ahead of OnPoke.
  // For A, which has no lines, nothing is written there.
  EXPECT_EQ(Text, std::string("object Form1: TTestForm\n"
                              "  object A: TWidget\n"
                              "    Atten = 1.0\n") +
                      Desc +
                      "    GlyphValid = False\n"
                      "    Image = {}\n"
                      "  end\n"
                      "  object B: TWidget\n"
                      "    Size = 5\n"
                      "    Atten = 1.0\n"
                      "    Style = [fsItalic]\n" +
                      Desc +
                      "    Lines.Strings = (\n"
                      "      'x')\n"
                      "    OnPoke = WidgetPoke\n"
                      "    GlyphValid = False\n"
                      "    Image = {\n"
                      "      0102}\n"
                      "  end\n"
                      "end\n");

  TTestForm Copy(nullptr);
  ReadComponent(ParseLayoutText(Text, "COPY"), Copy, "COPY");
  // Writing the copy again compares all stored values at once, including those of the nested
  // objects.
  EXPECT_EQ(WriteLayoutText(WriteComponent(Copy)), Text);
}

TEST(LayoutReader, FaultsNameTheLayoutThePlaceAndThePath) {
  struct TCase {
    const char* Body;  // inside `object Form1: TTestForm`, from line 2
    const char* Expected;
  };
  const std::vector<TCase> Cases{
      {"  object W: TMissing\n  end\n", "TFORM1, line 2, W: class TMissing not found"},
      {"  object W: TWidget\n    Bogus = 1\n  end\n", "TFORM1, line 3, W.Bogus: unknown property Bogus of TWidget"},
      {"  object W: TWidget\n    Desc.Bogus.X = 1\n  end\n", "line 3, W.Desc.Bogus.X: unknown property Bogus"},
      {"  object W: TWidget\n\n    OnPoke = NoSuchHandler\n  end\n",
       "TFORM1, line 4, W.OnPoke: Method 'NoSuchHandler' not found in TTestForm"},
      {"  object W: TWidget\n    Size = 'big'\n  end\n", "line 3, W.Size: wrong value type: an integer or a name"},
      {"  object W: TWidget\n    Desc.LineDirection = diDiagonal\n  end\n", "unknown name 'diDiagonal'"},
      {"  object W: TWidget\n    Style = [fsBold, fsStrike]\n  end\n", "unknown name 'fsStrike'"},
      {"  object W: TWidget\n    Flag = 1\n  end\n", "W.Flag: wrong value type: True or False expected"},
      {"  object W: TWidget\n    GlyphValid = {00}\n  end\n", "W.GlyphValid: wrong value type: True or False"},
      {"  object W: TWidget\n    Image = 'x'\n  end\n", "W.Image: wrong value type: a binary value"},
      {"  object W: TWidget\n    Desc = 1\n  end\n", "W.Desc: the property Desc is an object"},
      {"  object W: TWidget\n  end\n  object W: TWidget\n  end\n", "line 4, W: A component named W already exists"},
      {"  object W: TComponent\n  end\n", "line 2, W: class TComponent cannot be created"},
      {"  object W: TWidget\n    Caption = 'open\n  end\n", "TFORM1, line 3: unterminated string"},
      {"  object W: TWidget\n    Image = {0}\n  end\n", "TFORM1, line 3: odd number of hexadecimal digits"},
      {"  object W: TWidget\n    Size = 99999999999\n  end\n", "value 99999999999 out of range"},
      {"  object W: TWidget\n", "TFORM1, line 4: 'end' expected but the end of the text found"},
  };
  for (const TCase& C : Cases) {
    // A new form for each case, since a failed load can leave components behind whose names would
    // clash in the next one.
    TTestForm Form(nullptr);
    try {
      // Parsing and reading share one try block because both report an EReadError. Faults raised
      // by SetName or BindEvent arrive as that type too, with the place put in front.
      ReadComponent(ParseLayoutText(std::string("object Form1: TTestForm\n") + C.Body + "end\n", "TFORM1"), Form,
                    "TFORM1");
      ADD_FAILURE() << "no error for " << C.Expected;
    } catch (const EReadError& E) {
      EXPECT_NE(std::string(E.what()).find(C.Expected), std::string::npos) << E.what();
    }
    // Components created before the fault stay in the form, and none of them may be left in the
    // loading state.
    for (int I = 0; I < Form.ComponentCount(); ++I) EXPECT_FALSE(Form.Components(I)->Loading());
  }
}

TEST(LayoutReader, ReportsBinaryPlacesByOffset) {
  TLayoutObject Tree = ParseLayoutText("object F: TTestForm\n  object W: TWidget\n    Flag = 3\n  end\nend\n", "X");
  // A tree parsed from text carries line numbers, so it is encoded and parsed again to obtain byte
  // offsets. The parser accepts "Flag = 3", as the type is checked when the property is set.
  const std::vector<std::uint8_t> Bytes = WriteLayoutBinary(Tree);
  TTestForm Form(nullptr);
  try {
    // The reported offset is where the entry for Flag begins, at the length byte of its name, not
    // where its value is.
    ReadComponent(ParseLayout(Bytes, "TFORM2"), Form, "TFORM2");
    ADD_FAILURE();
  } catch (const EReadError& E) {
    // "PLF1", class and name of the root, its end of properties, class and name of W: 4+10+2+1+8+2.
    EXPECT_NE(std::string(E.what()).find("TFORM2, byte offset 27, W.Flag"), std::string::npos) << E.what();
  }
}

TEST(LayoutResources, EmbeddedLayoutsAreBinaryAndFoundByName) {
  // Resource names are found regardless of case: the layout is called TFORM9 elsewhere in this
  // test.
  const auto Data = FindResource("tform9");
  ASSERT_TRUE(Data);
  EXPECT_TRUE(IsBinaryLayout(*Data));
  const TLayoutObject Tree = ParseLayout(*Data, "TFORM9");
  EXPECT_EQ(Tree.ClassName, "TForm9");
  // at() throws on a missing child or property, so an unexpected layout fails the test instead of
  // reading out of bounds.
  EXPECT_EQ(Tree.Children.at(0).Properties.at(0).Value.Items.size(), 2u);

  TTestForm Form(nullptr);
  // A missing resource has its own exception type, which keeps it apart from a layout that exists
  // but cannot be read.
  EXPECT_THROW(ReadComponentRes("TFORM8", Form), EResNotFound);
  // The layout is made for another class: the first property TTestForm lacks is reported.
  try {
    ReadComponentRes("TFORM9", Form);
    ADD_FAILURE();
  } catch (const EReadError& E) {
    EXPECT_NE(std::string(E.what()).find("TFORM9, byte offset"), std::string::npos) << E.what();
  }
}

TEST(Component, NamesAreIdentifiersUniqueInTheOwner) {
  TTestForm Form(nullptr);
  auto* A = new TWidget(&Form);
  // Both widgets are still unnamed at this point, so empty names are exempt from the rule of
  // uniqueness.
  auto* B = new TWidget(&Form);
  A->SetName("Button1");
  // Names that differ in case alone count as equal, in line with FindComponent.
  EXPECT_THROW(B->SetName("button1"), Exception);
  EXPECT_THROW(B->SetName("1Button"), Exception);
  EXPECT_THROW(B->SetName("Bad Name"), Exception);
  // The three refused names must leave the old one, here empty, in place.
  EXPECT_EQ(B->Name(), "");
  // Changing the case of its own name must not be taken for a clash with itself.
  A->SetName("BUTTON1");
  EXPECT_EQ(A->Name(), "BUTTON1");
  // Indexes follow the order of insertion, starting at 0, and renaming does not change them.
  EXPECT_EQ(B->ComponentIndex(), 1);
}

}  // namespace
