#include "files/fill.h"

#include "toolkit/Convert.h"
#include "toolkit/Exceptions.h"

using namespace tk;

TFormFill* FormFill = nullptr;

TFormFill::TFormFill() : TForm("FormFill") {
  SetBounds(0, 0, 209, kFillHeight);
  BorderStyle = TFormBorderStyle::bsSingle;
  BorderIcons = biMinimize | biMaximize;
  Position = TPosition::poMainFormCenter;
  SetCaption("FormFill");

  // Tab takes the range group first, then the value group, then the buttons.
  GroupBox1 = Make<TGroupBox>("GroupBox1", this);
  GroupBox1->SetBounds(8, 104, 192, 57);
  GroupBox1->SetCaption("Rango");
  GroupBox1->TabOrder = 0;

  SpinEdit1 = Make<TSpinEdit>("SpinEdit1", GroupBox1);
  SpinEdit1->SetBounds(6, 9, 72, 20);
  SpinEdit1->SetRange(0, 65535);
  SpinEdit1->SetValue(0);
  SpinEdit1->TabOrder = 0;
  SpinEdit1->OnChange = [this](Component* s) { SpinEdit1Change(s); };

  Arrow1 = Make<TArrow>("Arrow1", GroupBox1);
  Arrow1->SetBounds(86, 9, 26, 22);
  Arrow1->ArrowType = TArrowType::atRight;

  SpinEdit2 = Make<TSpinEdit>("SpinEdit2", GroupBox1);
  SpinEdit2->SetBounds(118, 9, 64, 20);
  SpinEdit2->SetRange(0, 65535);
  SpinEdit2->SetValue(65535);
  SpinEdit2->TabOrder = 1;
  SpinEdit2->OnChange = [this](Component* s) { SpinEdit1Change(s); };

  GroupBox2 = Make<TGroupBox>("GroupBox2", this);
  GroupBox2->SetBounds(8, 8, 192, 89);
  GroupBox2->SetCaption("Valor");
  GroupBox2->TabOrder = 1;

  LabeledEdit1 = Make<TLabeledEdit>("LabeledEdit1", GroupBox2);
  LabeledEdit1->SetBounds(6, 29, 32, 24);
  LabeledEdit1->LabelCaption = "Hex.";
  LabeledEdit1->LabelLeft = 6;
  LabeledEdit1->LabelTop = 8;
  LabeledEdit1->SetMaxLength(2);
  LabeledEdit1->TabOrder = 0;
  LabeledEdit1->OnChange = [this](Component* s) { LabeledEdit1Change(s); };

  LabeledEdit2 = Make<TLabeledEdit>("LabeledEdit2", GroupBox2);
  LabeledEdit2->SetBounds(70, 29, 32, 24);
  LabeledEdit2->LabelCaption = "ASCII";
  LabeledEdit2->LabelLeft = 70;
  LabeledEdit2->LabelTop = 8;
  LabeledEdit2->SetMaxLength(1);
  LabeledEdit2->TabOrder = 1;
  LabeledEdit2->OnKeyPress = [this](Component* s, char& key) { LabeledEdit2KeyPress(s, key); };

  Label2 = Make<TLabel>("Label2", GroupBox2);
  Label2->SetBounds(132, 7, 33, 18);
  Label2->SetCaption("Dec.");

  SpinEdit3 = Make<TSpinEdit>("SpinEdit3", GroupBox2);
  SpinEdit3->SetBounds(132, 29, 50, 24);
  SpinEdit3->SetRange(0, 255);
  SpinEdit3->SetValue(0);
  SpinEdit3->TabOrder = 2;
  SpinEdit3->OnChange = [this](Component* s) { SpinEdit3Change(s); };

  // The buttons keep 5 pixels from the bottom edge, so they follow the height of each mode.
  BitBtn1 = Make<TBitBtn>("BitBtn1", this);
  BitBtn1->SetBounds(8, 179, 88, 30);
  BitBtn1->SetCaption("Aceptar");
  BitBtn1->Kind = TBitBtnKind::bkOK;
  BitBtn1->ModalResult = mrOk;
  BitBtn1->Default = true;
  BitBtn1->Anchors = akLeft | akBottom;
  BitBtn1->TabOrder = 2;

  BitBtn2 = Make<TBitBtn>("BitBtn2", this);
  BitBtn2->SetBounds(112, 179, 88, 30);
  BitBtn2->SetCaption("Cancelar");
  BitBtn2->Kind = TBitBtnKind::bkCancel;
  BitBtn2->ModalResult = mrCancel;
  BitBtn2->Anchors = akLeft | akBottom;
  BitBtn2->TabOrder = 3;

  SetActiveControl(SpinEdit1);
}

int TFormFill::Execute(const std::string& caption, int height, bool rangeShown) {
  SetCaption(caption);
  SetHeight(height);
  GroupBox1->SetVisible(rangeShown);
  // The stored active control is the start field; with the range hidden the byte is what is asked.
  SetActiveControl(rangeShown ? static_cast<Control*>(SpinEdit1) : SpinEdit3);
  return ShowModal();
}

void TFormFill::ShowValueAsCharacter() {
  LabeledEdit2->SetText(std::string(1, static_cast<char>(SpinEdit3->Value())));
}

void TFormFill::ShowValueAsHex() {
  LabeledEdit1->SetText(IntToHex(static_cast<uint32_t>(SpinEdit3->Value()), 2));
}

void TFormFill::LabeledEdit1Change(Component*) {
  const std::string& text = LabeledEdit1->Text();
  if (text.empty()) return;
  // A text that is not a byte in hexadecimal leaves the value as it was.
  bool read = false;
  int32_t value = 0;
  try {
    value = HexToInt(text);
    read = value >= SpinEdit3->MinValue() && value <= SpinEdit3->MaxValue();
  } catch (const EConvertError&) {
  }
  if (read)
    SpinEdit3->SetValue(value);
  else
    Application->MessageBox("Número no es Hexadecimal: " + text);
  ShowValueAsCharacter();
}

void TFormFill::LabeledEdit2KeyPress(Component*, char& Key) {
  SpinEdit3->SetValue(static_cast<unsigned char>(Key));
  // The value's own rule, as its change would raise it: the character field then already holds
  // the key's character, whether or not the full field takes the key afterwards.
  SpinEdit3Change(SpinEdit3);
}

void TFormFill::SpinEdit3Change(Component*) {
  ShowValueAsCharacter();
  ShowValueAsHex();
}

void TFormFill::SpinEdit1Change(Component*) {
  if (SpinEdit1->Value() > SpinEdit2->Value()) SpinEdit1->SetValue(SpinEdit1->MinValue());
}
