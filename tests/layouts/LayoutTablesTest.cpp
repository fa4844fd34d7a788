// Walks the four window layouts against their composition, kept here as data:
// every control in creation order with its class, bounds, the properties the
// windows are specified with and the events bound. A change to a layout that
// drifts from the composition fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vcl/core/LayoutText.h"

namespace {

// One control of a window. The bounds have fields of their own because each control has all four;
// the test turns them into pairs and compares them like other properties.
struct TRow {
  const char* Name;
  const char* Class;
  int Left, Top, Width, Height;
  // "Prop=value" pairs separated by "; ", values printed as in the text form.
  const char* Props;
};

struct TWindow {
  const char* File;
  const char* Name;
  const char* Class;
  const char* Props;
  std::vector<TRow> Rows;
};

const char* const Hemi = "THemisphereButton";
// Every hemisphere button of the program shares these.
const char* const HemiShared =
    "AllowAllUp=False; AttenControl=1.0; BevelInner=hbLowered; BevelOuter=hbNone; BevelWidth=1; "
    "BorderColor=clGray; BorderStyle=bsNone; Down=False; FaceColor=4227327; FaceShaded=True; "
    "FaceTransparent=False; Font.Charset=DEFAULT_CHARSET; Font.Color=clWindowText; Font.Height=-11; "
    "Font.Name=MS Sans Serif; Font.Style=[]; GlyphIndex=1; GlyphShaded=True; GlyphMapped=False; "
    "GlyphTransparent=True; GroupIndex=0; NumGlyphs=1; GlyphValid=True";
// White and Silver each describe a complete label font, charset included. A label held to them
// must match one of the two as a whole: silver text with ANSI_CHARSET fits neither.
const char* const White =
    "Font.Charset=ANSI_CHARSET; Font.Color=clWhite; Font.Height=-13; Font.Name=Arial; "
    "Font.Style=[fsBold]; ParentFont=False; Transparent=True";
const char* const Silver =
    "Font.Charset=EASTEUROPE_CHARSET; Font.Color=clSilver; Font.Height=-13; "
    "Font.Name=Arial; Font.Style=[fsBold]; ParentFont=False; Transparent=True";
const char* const ColorButton = "Style=bsGradient; Options=[boShowMouseFocus, boDitherPattern, boAutoBlackWhiteText]";

// A row lists what must be there, not everything that may be: Label4 of Form2, for instance, has
// no Caption here, so its caption is not compared. When a layout gains or loses a control, a row
// must be added or removed at the same place.
const std::vector<TWindow>& Windows() {
  static const std::vector<TWindow> W{
      {"Unit1.layout",
       "Form1",
       "TForm1",
       "Left=246; Top=207; ClientWidth=274; ClientHeight=235; BorderStyle=bsNone; Caption=; Color=clBlack; "
       "Font.Charset=ANSI_CHARSET; Font.Color=clWindowText; Font.Height=-13; Font.Name=Arial; Font.Style=[fsBold]; "
       "FormStyle=fsStayOnTop; Position=poScreenCenter; OnCreate=FormCreate; OnDestroy=FormDestroy",
       {
           {"Background1", "TBackground", 0, 19, 274, 216,
            "Align=alClient; BackObj.BackStyle=bgGradient; BackObj.Color=clBlack; "
            "BackObj.Gradient.GradientStyle=gsRect; BackObj.Gradient.LineSize=1; BackObj.Gradient.Color1=26574; "
            "BackObj.Gradient.Color2=clBlack; BackObj.Gradient.Color3=clBlack; BackObj.Gradient.Color4=clBlack; "
            "BackObj.Gradient.Color5=clBlack; BackObj.Gradient.ColorCount=4; "
            "BackObj.Gradient.LineDirection=diHorizonal"},
           {"DfGradient1", "TDfGradient", 0, 0, 274, 19,
            "Align=alTop; Gradient.GradientStyle=gsLine; Gradient.LineSize=1; Gradient.Color1=clYellow; "
            "Gradient.Color2=4227327; Gradient.Color3=26574; Gradient.Color4=4194304; Gradient.Color5=4194304; "
            "Gradient.ColorCount=2; Gradient.LineDirection=diHorizonal; OnMouseMove=DfGradient1MouseMove"},
           {"Hmm", Hemi, 1, 1, 17, 17, "Hint=Help/About; ParentShowHint=False; ShowHint=True; OnClick=HmmClick"},
           {"Ter", Hemi, 256, 1, 17, 17, "Hint=Close; OnClick=TerClick"},
           {"Min", Hemi, 238, 1, 17, 17, "Hint=Minimize; OnClick=MinClick"},
           {"Rol", Hemi, 220, 1, 17, 17, "Hint=Rollup; OnClick=RolClick"},
           {"HemisphereButton6", Hemi, 1, 145, 17, 17,
            "Hint=Add; ParentShowHint=False; ShowHint=True; OnClick=HemisphereButton6Click"},
           {"HemisphereButton7", Hemi, 1, 49, 17, 17,
            "Hint=Clear; ParentShowHint=False; ShowHint=True; OnClick=HemisphereButton7Click"},
           {"Z", Hemi, 1, 177, 17, 17, "Hint=Remove; ParentShowHint=False; ShowHint=True; OnClick=ZClick"},
           {"Label2", "TLabel", 32, 26, 95, 16,
            "Caption=Avaliable clips:; Font.Charset=RUSSIAN_CHARSET; Font.Color=clWhite; Font.Height=-13; "
            "Font.Name=Arial; Font.Style=[fsBold, fsItalic]; ParentFont=False; Transparent=True; "
            "OnMouseMove=DfGradient1MouseMove"},
           {"Label1", "TLabel", 24, 2, 80, 16, "Caption=Pellox R; OnMouseMove=DfGradient1MouseMove"},
           {"HemisphereButton1", Hemi, 1, 81, 17, 17,
            "Hint=Choose; ParentShowHint=False; ShowHint=True; OnClick=ListDblClick"},
           {"HemisphereButton2", Hemi, 1, 113, 17, 17,
            "Hint=Sort; ParentShowHint=False; ShowHint=True; OnClick=HemisphereButton2Click"},
           {"Rest", Hemi, 1, 209, 17, 17, "Hint=Restore; ParentShowHint=False; ShowHint=True; OnClick=RestClick"},
           {"Edit1", "TMemo", 56, 120, 41, 25,
            "Lines.Strings=(Edit|1); ReadOnly=True; TabStop=False; TabOrder=1; Visible=False"},
           {"List", "TListBox", 32, 56, 241, 177,
            "BorderStyle=bsNone; Color=clBlack; Font.Charset=RUSSIAN_CHARSET; Font.Color=clWhite; "
            "Font.Height=-11; Font.Name=Arial; Font.Style=[]; ParentFont=False; ItemHeight=14; MultiSelect=True; "
            "TabOrder=0; OnDblClick=ListDblClick"},
       }},
      {"Unit2.layout",
       "Form2",
       "TForm2",
       "Left=223; Top=151; ClientWidth=290; ClientHeight=273; BorderStyle=bsNone; Caption=Form2; Color=clBlack; "
       "Font.Charset=DEFAULT_CHARSET; Font.Color=clWindowText; Font.Height=-11; Font.Name=MS Sans Serif; "
       "Font.Style=[]; FormStyle=fsStayOnTop; OnCreate=FormCreate; OnShow=FormShow",
       {
           {"DfGradient1", "TDfGradient", 0, 0, 290, 19,
            "Align=alTop; Gradient.GradientStyle=gsLine; Gradient.LineSize=1; Gradient.Color1=8454016; "
            "Gradient.Color2=clLime; Gradient.Color3=clGreen; Gradient.Color4=16384; Gradient.Color5=clBlack; "
            "Gradient.ColorCount=4; Gradient.LineDirection=diHorizonal; OnMouseMove=DfGradient1MouseMove"},
           {"Label1", "TLabel", 3, 2, 132, 16, "Caption=&About the Pellox; OnMouseMove=DfGradient1MouseMove"},
           {"DfGradient2", "TDfGradient", 64, 72, 225, 201,
            "Gradient.GradientStyle=gsRect; Gradient.LineSize=1; Gradient.Color1=16384; Gradient.Color2=clBlack; "
            "Gradient.Color3=clBlack; Gradient.Color4=clBlack; Gradient.Color5=clBlack; Gradient.ColorCount=4; "
            "Gradient.LineDirection=diHorizonal"},
           {"Label2", "TLabel", 72, 74, 215, 16,
            "Caption=How the Pellox were created:; OnMouseMove=DfGradient1MouseMove"},
           {"Color95Button1", "TColor95Button", 0, 208, 65, 33,
            "Caption=Help; Color=clGreen; OnClick=Color95Button1Click"},
           {"Label3", "TLabel", 8, 26, 67, 16, "Caption=Pellox; WordWrap=True; OnMouseMove=DfGradient1MouseMove"},
           {"Label4", "TLabel", 88, 26, 188, 16, "OnMouseMove=DfGradient1MouseMove"},
           {"Label5", "TLabel", 8, 186, 47, 16, "OnMouseMove=DfGradient1MouseMove"},
           {"Label6", "TLabel", 136, 50, 145, 16, "OnMouseMove=DfGradient1MouseMove"},
           {"Color95Button2", "TColor95Button", 0, 240, 65, 33,
            "Caption=Close; Color=clMaroon; OnClick=Color95Button2Click"},
           {"Memo1", "TMemo", 96, 96, 193, 177,
            "BorderStyle=bsNone; Color=clBlack; Font.Charset=ANSI_CHARSET; Font.Color=clSilver; Font.Height=-12; "
            "Font.Name=Arial; Font.Style=[fsBold]; ParentFont=False; ReadOnly=True; ScrollBars=ssVertical; "
            "TabOrder=0"},
       }},
      {"Unit3.layout",
       "Form3",
       "TForm3",
       "Left=200; Top=108; ClientWidth=497; ClientHeight=337; BorderStyle=bsNone; Caption=Form3; Color=clBlack; "
       "Font.Charset=DEFAULT_CHARSET; Font.Color=clWindowText; Font.Height=-11; Font.Name=MS Sans Serif; "
       "Font.Style=[]; FormStyle=fsStayOnTop",
       {
           {"DfGradient1", "TDfGradient", 0, 0, 497, 19,
            "Align=alTop; Gradient.GradientStyle=gsLine; Gradient.LineSize=1; Gradient.Color1=clRed; "
            "Gradient.Color2=clMaroon; Gradient.Color3=clBlack; Gradient.Color4=clBlack; Gradient.Color5=clBlack; "
            "Gradient.ColorCount=4; Gradient.LineDirection=diHorizonal; OnMouseMove=Label1MouseMove"},
           {"Label1", "TLabel", 3, 2, 121, 16, "Caption=&Help for Pellox; OnMouseMove=Label1MouseMove"},
           {"HemisphereButton7", Hemi, 9, 153, 17, 17, "Hint=New"},
           {"HemisphereButton8", Hemi, 9, 249, 17, 17, "Hint=Copy"},
           {"HemisphereButton6", Hemi, 9, 225, 17, 17, "Hint=Paste"},
           {"Hmm", Hemi, 9, 57, 17, 17, ""},
           {"Rol", Hemi, 9, 81, 17, 17, ""},
           {"Min", Hemi, 9, 129, 17, 17, ""},
           {"Ter", Hemi, 9, 105, 17, 17, ""},
           {"Label2", "TLabel", 11, 34, 51, 16, "Caption=Buttons:"},
           {"Label3", "TLabel", 35, 58, 104, 16, "Caption=- help and about"},
           {"Label4", "TLabel", 35, 82, 183, 16, "Caption=- rollup/rolldown the window"},
           {"Label5", "TLabel", 35, 106, 41, 16, "Caption=- close"},
           {"Label6", "TLabel", 35, 130, 67, 16, "Caption=- minimize"},
           {"Label7", "TLabel", 35, 154, 86, 16, "Caption=- clear the list; WordWrap=True"},
           {"Label8", "TLabel", 35, 250, 112, 16, "Caption=- remove the item"},
           {"Label9", "TLabel", 35, 226, 88, 16, "Caption=- add the item"},
           {"Label11", "TLabel", 235, 58, 188, 64,
            "AutoSize=False; Caption=It's very easy to operate my program - simply enter the text in the editbox "
            "after the add button is pressed.; WordWrap=True"},
           {"Label12", "TLabel", 235, 34, 35, 16, "Caption=Main:"},
           {"Label13", "TLabel", 235, 138, 30, 16, "Caption=Tips:"},
           {"Label14", "TLabel", 235, 162, 188, 87,
            "AutoSize=False; Caption=- if you don't like to click the button, you may use such combinations as "
            "Ctrl+C to copy, Ctrl+V to paste and Ctrl+A to select all text.; WordWrap=True"},
           {"Color95Button1", "TColor95Button", 426, 296, 73, 41,
            "Caption=Close; Color=clMaroon; Font.Charset=HEBREW_CHARSET; Font.Color=clWhite; Font.Height=-11; "
            "Font.Name=MS Sans Serif; Font.Style=[]; ParentFont=False; OnClick=Color95Button1Click"},
           {"Color95Button2", "TColor95Button", 426, 256, 73, 41,
            "Caption=About; Color=clGreen; Font.Charset=DEFAULT_CHARSET; Font.Color=clWhite; Font.Height=-11; "
            "Font.Name=MS Sans Serif; Font.Style=[]; ParentFont=False; OnClick=Color95Button2Click"},
           {"HemisphereButton1", Hemi, 9, 177, 17, 17, "Hint=Choose"},
           {"HemisphereButton2", Hemi, 9, 201, 17, 17, "Hint=Sort"},
           {"Label15", "TLabel", 35, 178, 183, 16, "Caption=- choose the item and copy it"},
           {"Label16", "TLabel", 35, 202, 93, 16, "Caption=- sort the items"},
           {"Label17", "TLabel", 11, 304, 187, 28,
            "Font.Charset=EASTEUROPE_CHARSET; Font.Color=clWhite; Font.Height=-11; Font.Name=Arial; "
            "Font.Style=[fsBold]; ParentFont=False; WordWrap=True"},
           {"Rest", Hemi, 9, 273, 17, 17, "Hint=Restore; ParentShowHint=False; ShowHint=True"},
           {"Label10", "TLabel", 35, 274, 135, 16, "Caption=- restore the last clips"},
           {"Memo1", "TMemo", 232, 160, 193, 177,
            "BorderStyle=bsNone; Color=clBlack; Font.Charset=EASTEUROPE_CHARSET; Font.Color=clSilver; "
            "Font.Height=-13; Font.Name=Arial; Font.Style=[fsBold]; ParentFont=False; ReadOnly=True; "
            "ScrollBars=ssVertical; TabOrder=0"},
       }},
      {"Unit4.layout",
       "Form4",
       "TForm4",
       "Left=200; Top=108; ClientWidth=193; ClientHeight=129; BorderStyle=bsNone; Caption=Form4; "
       "Font.Charset=DEFAULT_CHARSET; Font.Color=clWindowText; Font.Height=-11; Font.Name=MS Sans Serif; "
       "Font.Style=[]; OnCreate=FormCreate",
       {
           {"BI_GradientButton1", "TBI_GradientButton", 0, 0, 193, 17,
            "LightColor=clWhite; ShadowColor=clGray; GrayedInactive=True; Caption=Add the item; "
            "Layout=blGlyphLeft; GroupIndex=0; Vertical=False; OnMouseMove=BI_GradientButton1MouseMove"},
           {"BI_GradientButton2", "TBI_GradientButton", 0, 16, 193, 113,
            "LightColor=clBtnHighlight; ShadowColor=clBtnShadow; GrayedInactive=True; Layout=blGlyphLeft; "
            "GroupIndex=0; Enabled=False; Vertical=False"},
           {"Label1", "TLabel", 8, 24, 170, 39,
            "Caption=To add the item, type the text in the Text Box. When this work is done - press add button.; "
            "Font.Charset=RUSSIAN_CHARSET; Font.Color=clWindowText; Font.Height=-11; Font.Name=MS Sans Serif; "
            "Font.Style=[]; ParentFont=False; WordWrap=True; Transparent=True"},
           {"BI_PlasmaButton1", "TBI_PlasmaButton", 8, 96, 81, 25,
            "LightColor=16512; ShadowColor=33023; GrayedInactive=True; Caption=Add; Layout=blGlyphLeft; "
            "Font.Charset=RUSSIAN_CHARSET; Font.Color=clWhite; Font.Height=-11; Font.Name=Arial; "
            "Font.Style=[fsBold]; ParentFont=False; GroupIndex=0; OnClick=BI_PlasmaButton1Click"},
           {"BI_PlasmaButton2", "TBI_PlasmaButton", 104, 96, 81, 25,
            "LightColor=16512; ShadowColor=33023; GrayedInactive=True; Caption=Cancel; Layout=blGlyphLeft; "
            "Font.Charset=RUSSIAN_CHARSET; Font.Color=clWhite; Font.Height=-11; Font.Name=Arial; "
            "Font.Style=[fsBold]; ParentFont=False; GroupIndex=0; OnClick=BI_PlasmaButton2Click"},
           {"Edit1", "TEdit", 8, 72, 177, 22,
            "Font.Charset=RUSSIAN_CHARSET; Font.Color=clWindowText; Font.Height=-11; Font.Name=Arial; "
            "Font.Style=[]; ParentFont=False; TabOrder=0; Text=Enter the text"},
       }},
  };
  return W;
}

// A value as the tables write it: strings bare, lists joined by "|".
std::string Show(const TLayoutValue& V) {
  switch (V.Type) {
    case TLayoutValueType::Integer:
      // Decimal, also for colours that a layout holds as numbers: 0x4080FF appears as 4227327,
      // which is how HemiShared writes FaceColor.
      return std::to_string(V.Int);
    // A stream prints six significant digits and no dot for a whole number, so 1.0 comes out as
    // "1". The dot is put back to give "1.0", as the tables write AttenControl, while 0.5 already
    // has its dot and is left alone.
    case TLayoutValueType::Float: {
      std::ostringstream S;
      S << V.Float;
      std::string Text = S.str();
      return Text.find('.') == std::string::npos ? Text + ".0" : Text;
    }
    case TLayoutValueType::String:
    case TLayoutValueType::Ident:
      // Both are given bare, so a table does not tell the identifier clBlack from a string with
      // the same letters. An empty string leaves nothing after the equals sign, as in the
      // "Caption=" of Form1.
      return V.Str;
    case TLayoutValueType::Set: {
      // The separator goes before each name but the first, so an empty set gives "[]" and two
      // styles give "[fsBold, fsItalic]". The names keep the order they have in the value; they
      // are not sorted.
      std::string Text = "[";
      for (std::size_t I = 0; I < V.Names.size(); ++I) Text += (I ? ", " : "") + V.Names[I];
      return Text + "]";
    }
    case TLayoutValueType::Binary:
      // The size is enough for the tables to notice an image of other dimensions, but not other
      // pixels. Image contents are compared in the second test, which works on the values
      // themselves.
      return "{" + std::to_string(V.Bytes.size()) + " bytes}";
    case TLayoutValueType::List: {
      std::string Text = "(";
      // Each item goes through Show again and is written by the rules of its own type, so a list
      // of "Edit" and "1" becomes (Edit|1). A bar cannot be mistaken for the "; " between pairs.
      for (std::size_t I = 0; I < V.Items.size(); ++I) Text += (I ? "|" : "") + Show(V.Items[I]);
      return Text + ")";
    }
  }
  return {};
}

// Turns the property list into a lookup by name, with dotted names such as Font.Color kept as
// plain keys. The order of the properties is lost, so the tables may list them in their own order;
// if a name came twice, the last one would count.
std::map<std::string, std::string> Props(const TLayoutObject& Obj) {
  std::map<std::string, std::string> M;
  for (const TLayoutProperty& P : Obj.Properties) M[P.Name] = Show(P.Value);
  return M;
}

// Splits "A=x; B=y" into pairs (no value in these tables holds "; ").
std::vector<std::pair<std::string, std::string>> Expected(const std::string& Text) {
  std::vector<std::pair<std::string, std::string>> Pairs;
  std::size_t Start = 0;
  // For "A=x; B=y" the first separator is at 3: the item is "A=x" and Start becomes 5. No other
  // separator follows, so End is the length 8, the item is "B=y", and Start becomes 10, past the
  // end, which stops the loop. An empty text gives no pairs.
  while (Start < Text.size()) {
    std::size_t End = Text.find("; ", Start);
    if (End == std::string::npos) End = Text.size();
    const std::string Item = Text.substr(Start, End - Start);
    // Splits at the first equals sign, so a value may contain more of them and may be empty:
    // "Caption=" gives the name Caption and an empty value. Each item must have an equals sign;
    // without one the whole item would serve as both name and value.
    const std::size_t Eq = Item.find('=');
    Pairs.emplace_back(Item.substr(0, Eq), Item.substr(Eq + 1));
    Start = End + 2;
  }
  return Pairs;
}

// Checks in one direction: each pair in Want must be in Have with the same text, and properties
// that only Have holds are passed over. That is why bounds, row and shared values can be checked
// in separate calls against the same Have.
void ExpectProps(const std::map<std::string, std::string>& Have, const std::string& Want, const std::string& Where) {
  for (const auto& [Name, Value] : Expected(Want)) {
    auto It = Have.find(Name);
    if (It == Have.end()) {
      ADD_FAILURE() << Where << ": " << Name << " is missing";
      continue;
    }
    EXPECT_EQ(It->second, Value) << Where << "." << Name;
  }
}

TLayoutObject Load(const std::string& File) {
  // PELLOX_LAYOUT_DIR has to be defined by the build as a string. Binary mode hands line ends to
  // the parser unchanged on every platform. If the file cannot be opened, nothing is copied and
  // the parser is given an empty text.
  std::ifstream In(std::string(PELLOX_LAYOUT_DIR) + "/" + File, std::ios::binary);
  std::stringstream Text;
  Text << In.rdbuf();
  return ParseLayoutText(Text.str(), File);
}

// Goes window by window: first the name, class and properties of the form, then its controls one
// at a time. Apart from the control count the checks are EXPECT, so one run can show many
// differences.
TEST(LayoutTables, EveryWindowMatchesItsComposition) {
  for (const TWindow& W : Windows()) {
    SCOPED_TRACE(W.File);
    const TLayoutObject Form = Load(W.File);
    EXPECT_EQ(Form.Name, W.Name);
    EXPECT_EQ(Form.ClassName, W.Class);
    ExpectProps(Props(Form), W.Props, W.Name);
    // Must be ASSERT: the loop below uses the rows' indexes on Form.Children, and with fewer
    // children than rows it would read past the end. With more, the extra controls would go
    // unnoticed. A mismatch ends the whole test, so later windows are not compared in that run.
    ASSERT_EQ(Form.Children.size(), W.Rows.size()) << "controls in " << W.Name;
    for (std::size_t I = 0; I < W.Rows.size(); ++I) {
      const TRow& Row = W.Rows[I];
      const TLayoutObject& Obj = Form.Children[I];
      const std::string Where = std::string(W.Name) + "." + Row.Name;
      EXPECT_EQ(Obj.Name, Row.Name) << "control " << I + 1 << " of " << W.Name;
      EXPECT_EQ(Obj.ClassName, Row.Class) << Where;
      EXPECT_TRUE(Obj.Children.empty()) << Where;
      const auto Have = Props(Obj);
      // The bounds are put into pair syntax to go through the same comparison. For Hmm in Form1
      // this makes "Left=1; Top=1; Width=17; Height=17".
      ExpectProps(Have,
                  "Left=" + std::to_string(Row.Left) + "; Top=" + std::to_string(Row.Top) +
                      "; Width=" + std::to_string(Row.Width) + "; Height=" + std::to_string(Row.Height),
                  Where);
      if (*Row.Props) ExpectProps(Have, Row.Props, Where);
      if (std::string(Row.Class) == Hemi) {
        ExpectProps(Have, HemiShared, Where);
        // The stored images travel with the button: 17 x 17 BMP files of 938 bytes.
        for (const char* Image : {"ImageOut", "ImageIn", "ImageMask"})
          EXPECT_EQ(Have.at(Image), "{938 bytes}") << Where;
        EXPECT_TRUE(Have.count("ImageGlyph")) << Where;
        // A hint is shown only where the composition says so.
        if (!Have.count("ShowHint")) {
          // ParentShowHint=False matters only together with a ShowHint of the button's own. A
          // button such as Ter has a Hint text but neither property, so it takes the setting of
          // its parent.
          EXPECT_FALSE(Have.count("ParentShowHint")) << Where;
        }
      }
      // Form4 is left out, as its only label names its own font in the row. Elsewhere the row's
      // text is searched, not the layout's, so a label is held to the shared fonts unless the
      // table says otherwise.
      if (std::string(Row.Class) == "TLabel" && std::string(W.Name) != "Form4" &&
          std::string(Row.Props).find("Font.Charset") == std::string::npos) {
        // Labels without their own font line use the window's white or silver label font.
        const bool IsSilver = Have.count("Font.Color") && Have.at("Font.Color") == "clSilver";
        ExpectProps(Have, IsSilver ? Silver : White, Where);
      }
      if (std::string(Row.Class) == "TColor95Button") ExpectProps(Have, ColorButton, Where);
    }
  }
}

// The help window explains the main window's buttons beside copies of them, so their pictures must
// be the same. The table test sees only the size of three images and the presence of the fourth;
// here the full values are compared.
TEST(LayoutTables, HelpButtonsCarryTheImagesOfTheirMainWindowButtons) {
  const TLayoutObject Main = Load("Unit1.layout");
  const TLayoutObject Help = Load("Unit3.layout");
  // Help button on the left, main window button on the right. The names agree except for
  // HemisphereButton8, which stands for Z: in the help window it is the one beside "- remove the
  // item", and Z has the hint Remove.
  const std::map<std::string, std::string> As{{"HemisphereButton7", "HemisphereButton7"},
                                              {"HemisphereButton8", "Z"},
                                              {"HemisphereButton6", "HemisphereButton6"},
                                              {"Hmm", "Hmm"},
                                              {"Rol", "Rol"},
                                              {"Min", "Min"},
                                              {"Ter", "Ter"},
                                              {"HemisphereButton1", "HemisphereButton1"},
                                              {"HemisphereButton2", "HemisphereButton2"},
                                              {"Rest", "Rest"}};
  // The written return type makes this a reference into Main or Help, which live to the end of the
  // test; without it the lambda would return a copy.
  auto Find = [](const TLayoutObject& Form, const std::string& Name) -> const TLayoutObject& {
    for (const TLayoutObject& C : Form.Children)
      if (C.Name == Name) return C;
    throw std::runtime_error("no " + Name);
  };
  auto Value = [](const TLayoutObject& Obj, const std::string& Name) {
    for (const TLayoutProperty& P : Obj.Properties)
      if (P.Name == Name) return P.Value;
    // A missing property gives a default value. Two buttons that both lacked an image would
    // compare equal here, but EveryWindowMatchesItsComposition requires all four images on each
    // hemisphere button of both windows.
    return TLayoutValue{};
  };
  for (const auto& [HelpName, MainName] : As)
    for (const char* Image : {"ImageOut", "ImageIn", "ImageMask", "ImageGlyph"})
      EXPECT_EQ(Value(Find(Help, HelpName), Image), Value(Find(Main, MainName), Image))
          << HelpName << "." << Image << " differs from " << MainName;
}

}  // namespace
