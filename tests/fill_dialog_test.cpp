// The value dialog: its stored layout, the three mirroring rules and the range guard.
#include <gtest/gtest.h>

#include "files/fill.h"
#include "support/ProgramFixture.h"

using namespace tk;

// The fixture keeps FormFill in d; the dialog already exists, hidden, before any test opens it.
class FillDialog : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    d = FormFill;
  }
  TFormFill* d = nullptr;
};

// Compares a control's left, top, width and height, naming the control in each failure.
static void ExpectBounds(const Control& c, int left, int top, int width, int height) {
  EXPECT_EQ(c.Left, left) << c.Name;
  EXPECT_EQ(c.Top, top) << c.Name;
  EXPECT_EQ(c.Width, width) << c.Name;
  EXPECT_EQ(c.Height, height) << c.Name;
}

// Checks the dialog as built, before any Execute changes its caption or height. It has a fixed
// single border, opens centred on the main form, and gives focus to the start field.
TEST_F(FillDialog, IsBuiltFromItsStoredLayout) {
  EXPECT_EQ(d->Caption(), "FormFill");
  EXPECT_EQ(d->Width, 209);
  EXPECT_EQ(d->Height, 214);
  EXPECT_EQ(d->BorderStyle, TFormBorderStyle::bsSingle);
  EXPECT_EQ(d->BorderIcons, biMinimize | biMaximize);
  EXPECT_EQ(d->Position, TPosition::poMainFormCenter);
  EXPECT_EQ(d->ActiveControl(), d->SpinEdit1);
  EXPECT_FALSE(d->Showing());

  ExpectBounds(*d->GroupBox2, 8, 8, 192, 89);
  EXPECT_EQ(d->GroupBox2->Caption(), "Valor");
  ExpectBounds(*d->GroupBox1, 8, 104, 192, 57);
  EXPECT_EQ(d->GroupBox1->Caption(), "Rango");

  // The value group holds the hex field, the character field, the Dec. label and the decimal spin.
  // The range group holds the start, the arrow and the end.
  for (Control* c : {static_cast<Control*>(d->LabeledEdit1), static_cast<Control*>(d->LabeledEdit2),
                     static_cast<Control*>(d->Label2), static_cast<Control*>(d->SpinEdit3)})
    EXPECT_EQ(c->Parent(), d->GroupBox2) << c->Name;
  for (Control* c :
       {static_cast<Control*>(d->SpinEdit1), static_cast<Control*>(d->Arrow1), static_cast<Control*>(d->SpinEdit2)})
    EXPECT_EQ(c->Parent(), d->GroupBox1) << c->Name;

  ExpectBounds(*d->LabeledEdit1, 6, 29, 32, 24);
  EXPECT_EQ(d->LabeledEdit1->LabelCaption, "Hex.");
  EXPECT_EQ(d->LabeledEdit1->LabelLeft, 6);
  EXPECT_EQ(d->LabeledEdit1->LabelTop, 8);
  // The hex field takes at most two characters and the character field one; the key-press tests
  // depend on these limits.
  EXPECT_EQ(d->LabeledEdit1->MaxLength(), 2);
  EXPECT_EQ(d->LabeledEdit1->Text(), "");
  ExpectBounds(*d->LabeledEdit2, 70, 29, 32, 24);
  EXPECT_EQ(d->LabeledEdit2->LabelCaption, "ASCII");
  EXPECT_EQ(d->LabeledEdit2->LabelLeft, 70);
  EXPECT_EQ(d->LabeledEdit2->LabelTop, 8);
  EXPECT_EQ(d->LabeledEdit2->MaxLength(), 1);
  EXPECT_EQ(d->LabeledEdit2->Text(), "");
  ExpectBounds(*d->Label2, 132, 7, 33, 18);
  EXPECT_EQ(d->Label2->Caption(), "Dec.");

  // The decimal spin runs 0..255, and the start and end run 0..65535. The end starts at 65535, so
  // an untouched range covers any buffer.
  struct Spin {
    TSpinEdit* edit;
    int left, top, width, height, min, max, value;
  } spins[] = {{d->SpinEdit3, 132, 29, 50, 24, 0, 255, 0},
               {d->SpinEdit1, 6, 9, 72, 20, 0, 65535, 0},
               {d->SpinEdit2, 118, 9, 64, 20, 0, 65535, 65535}};
  for (const Spin& s : spins) {
    ExpectBounds(*s.edit, s.left, s.top, s.width, s.height);
    EXPECT_EQ(s.edit->MinValue(), s.min) << s.edit->Name;
    EXPECT_EQ(s.edit->MaxValue(), s.max) << s.edit->Name;
    EXPECT_EQ(s.edit->Value(), s.value) << s.edit->Name;
  }
  ExpectBounds(*d->Arrow1, 86, 9, 26, 22);
  EXPECT_EQ(d->Arrow1->ArrowType, TArrowType::atRight);

  // OK gives ModalResult 1 and is the default button; Cancel gives 2. The fill commands act only
  // on 1.
  ExpectBounds(*d->BitBtn1, 8, 179, 88, 30);
  EXPECT_EQ(d->BitBtn1->Caption(), "Aceptar");
  EXPECT_EQ(d->BitBtn1->Kind, TBitBtnKind::bkOK);
  EXPECT_EQ(d->BitBtn1->ModalResult, 1);
  EXPECT_TRUE(d->BitBtn1->Default);
  ExpectBounds(*d->BitBtn2, 112, 179, 88, 30);
  EXPECT_EQ(d->BitBtn2->Caption(), "Cancelar");
  EXPECT_EQ(d->BitBtn2->Kind, TBitBtnKind::bkCancel);
  EXPECT_EQ(d->BitBtn2->ModalResult, 2);
  EXPECT_FALSE(d->BitBtn2->Default);
}

// A button's top is the height minus 35: 150 gives 115 and 214 gives 179. The lefts and the value
// group do not move.
TEST_F(FillDialog, ButtonsKeepFivePixelsFromTheBottomAtBothHeights) {
  d->SetHeight(150);
  EXPECT_EQ(d->BitBtn1->Top, 115);
  EXPECT_EQ(d->BitBtn2->Top, 115);
  EXPECT_EQ(d->BitBtn1->Left, 8);
  EXPECT_EQ(d->BitBtn2->Left, 112);
  EXPECT_EQ(d->GroupBox2->Top, 8) << "the value group stays at the top";
  d->SetHeight(214);
  EXPECT_EQ(d->BitBtn1->Top, 179);
  EXPECT_EQ(d->BitBtn2->Top, 179);
}

TEST_F(FillDialog, HexTextSetsTheValueAndTheCharacter) {
  struct Case {
    const char* hex;
    int value;
    const char* character;
  } cases[] = {{"41", 65, "A"},  {"0a", 10, "\n"},   {"FF", 255, "\xFF"},
               {"7", 7, "\x07"}, {"$F", 15, "\x0F"}, {"00", 0, ""}};
  // The $ prefix is accepted, so $F gives 15. For value 0 the character field holds one NUL byte,
  // which a C string in the table cannot carry, so the expected text is built from the value.
  for (const Case& c : cases) {
    d->LabeledEdit1->UserSetText(c.hex);
    EXPECT_EQ(d->SpinEdit3->Value(), c.value) << c.hex;
    std::string expected = c.value == 0 ? std::string(1, '\0') : std::string(c.character);
    EXPECT_EQ(d->LabeledEdit2->Text(), expected) << c.hex;
    EXPECT_EQ(d->LabeledEdit1->Text(), c.hex) << "the typed text stays as typed";
  }
  EXPECT_TRUE(ui->Transcript.empty());
}

TEST_F(FillDialog, TypedHexKeysStayAsTyped) {
  // Each key extends the hex text and updates the value: A gives 10, A1 gives 0xA1. A third key is
  // refused by the two-character limit.
  d->LabeledEdit1->UserKeyPress('A');
  EXPECT_EQ(d->LabeledEdit1->Text(), "A");
  EXPECT_EQ(d->SpinEdit3->Value(), 10);
  d->LabeledEdit1->UserKeyPress('1');
  EXPECT_EQ(d->LabeledEdit1->Text(), "A1");
  EXPECT_EQ(d->SpinEdit3->Value(), 0xA1);
  d->LabeledEdit1->UserKeyPress('2');
  EXPECT_EQ(d->LabeledEdit1->Text(), "A1") << "at most two characters";
  EXPECT_EQ(d->SpinEdit3->Value(), 0xA1);
}

TEST_F(FillDialog, BadHexTextIsReportedAndLeavesTheValue) {
  d->SpinEdit3->UserSetValue(85);
  // These cases cover a non-hex letter, a lone $, a sign, a leading space and a $ after a digit;
  // each is rejected.
  for (const char* bad : {"G", "1G", "$", "-1", " 1", "F$"}) {
    // Clears the transcript so each case sees only its own message.
    ui->Clear();
    d->LabeledEdit1->UserSetText(bad);
    EXPECT_EQ(ui->Messages(), std::vector<std::string>{std::string("Número no es Hexadecimal: ") + bad}) << bad;
    EXPECT_EQ(d->LabeledEdit1->Text(), bad);
    EXPECT_EQ(d->SpinEdit3->Value(), 85) << bad;
    EXPECT_EQ(d->LabeledEdit2->Text(), "U") << "the character follows the unchanged value";
  }
}

// An empty hex field is neither reported nor read as 0, so the value 65 and the character A from
// 41 remain.
TEST_F(FillDialog, EmptyingTheHexFieldChangesNothing) {
  d->LabeledEdit1->UserSetText("41");
  d->LabeledEdit1->UserSetText("");
  EXPECT_EQ(d->SpinEdit3->Value(), 65);
  EXPECT_EQ(d->LabeledEdit2->Text(), "A");
  EXPECT_TRUE(ui->Transcript.empty());
}

TEST_F(FillDialog, EveryKeyInTheCharacterFieldSetsItsCode) {
  d->LabeledEdit2->UserKeyPress('A');
  EXPECT_EQ(d->SpinEdit3->Value(), 65);
  EXPECT_EQ(d->LabeledEdit1->Text(), "41");
  EXPECT_EQ(d->LabeledEdit2->Text(), "A");

  // The field is full and does not take the key, but the rule runs all the same and the field
  // shows the character of the new value.
  d->LabeledEdit2->UserKeyPress('B');
  EXPECT_EQ(d->SpinEdit3->Value(), 66);
  EXPECT_EQ(d->LabeledEdit1->Text(), "42");
  EXPECT_EQ(d->LabeledEdit2->Text(), "B");

  // Backspace sets the value 8 and the hex 08, while the character field itself ends empty.
  d->LabeledEdit2->UserKeyPress('\b');
  EXPECT_EQ(d->SpinEdit3->Value(), 8);
  EXPECT_EQ(d->LabeledEdit1->Text(), "08");
  EXPECT_EQ(d->LabeledEdit2->Text(), "");

  // 0xE9 is negative as a signed char, but the value must come out as 233.
  d->LabeledEdit2->UserKeyPress(static_cast<char>(0xE9));
  EXPECT_EQ(d->SpinEdit3->Value(), 0xE9) << "a byte above 127 gives its code, not a negative one";
  EXPECT_EQ(d->LabeledEdit1->Text(), "E9");
  EXPECT_EQ(d->LabeledEdit2->Text(), "\xE9") << "the field holds the single byte of the code";
  EXPECT_TRUE(ui->Transcript.empty());
}

TEST_F(FillDialog, DecimalValueSetsTheCharacterAndTheHexText) {
  d->SpinEdit3->UserSetValue(255);
  EXPECT_EQ(d->LabeledEdit1->Text(), "FF");
  EXPECT_EQ(d->LabeledEdit2->Text(), "\xFF");
  d->SpinEdit3->UserSetValue(0);
  EXPECT_EQ(d->LabeledEdit1->Text(), "00");
  EXPECT_EQ(d->LabeledEdit2->Text(), std::string(1, '\0'));
  // 300 is above the spin's maximum, so it is clamped to 255 and the hex text stays FF.
  d->SpinEdit3->UserSetValue(300);
  EXPECT_EQ(d->SpinEdit3->Value(), 255) << "the field keeps its range";
  EXPECT_EQ(d->LabeledEdit1->Text(), "FF");
}

TEST_F(FillDialog, RangeGuardResetsTheStartOnly) {
  // An end of 50 below a start of 100 resets the start to 0, not the end. A start of 60000 above
  // the end is also reset to 0.
  d->SpinEdit1->UserSetValue(100);
  d->SpinEdit2->UserSetValue(50);
  EXPECT_EQ(d->SpinEdit1->Value(), 0);
  EXPECT_EQ(d->SpinEdit2->Value(), 50);
  d->SpinEdit1->UserSetValue(60000);
  EXPECT_EQ(d->SpinEdit1->Value(), 0);
  EXPECT_EQ(d->SpinEdit2->Value(), 50);
  d->SpinEdit1->UserSetValue(50);
  EXPECT_EQ(d->SpinEdit1->Value(), 50) << "a start equal to the end is allowed";
}
