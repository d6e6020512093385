// The value dialog shared by the fill and the search: a byte entered in hexadecimal, as a
// character or in decimal, and (for the fill) an address range. Its fields are never reset, so
// the value and the range carry over between uses of both commands.
#pragma once
#include <string>

#include "toolkit/Controls.h"
#include "toolkit/Forms.h"

class TFormFill : public tk::TForm {
 public:
  TFormFill();

  tk::TGroupBox* GroupBox1;  // "Rango"
  tk::TSpinEdit* SpinEdit1;  // start address
  tk::TArrow* Arrow1;
  tk::TSpinEdit* SpinEdit2;        // end address
  tk::TGroupBox* GroupBox2;        // "Valor"
  tk::TLabeledEdit* LabeledEdit1;  // "Hex."
  tk::TLabeledEdit* LabeledEdit2;  // "ASCII"
  tk::TLabel* Label2;              // "Dec."
  tk::TSpinEdit* SpinEdit3;        // the byte value
  tk::TBitBtn* BitBtn1;            // "Aceptar"
  tk::TBitBtn* BitBtn2;            // "Cancelar"

  void LabeledEdit1Change(tk::Component* Sender);
  void LabeledEdit2KeyPress(tk::Component* Sender, char& Key);
  void SpinEdit3Change(tk::Component* Sender);
  void SpinEdit1Change(tk::Component* Sender);

  // One use of the dialog: sets the caller's caption and height, shows or hides the range group,
  // puts the focus on the first field the mode shows, and shows the dialog modally. Returns the
  // modal result.
  int Execute(const std::string& caption, int height, bool rangeShown);

  // The heights of the two modes.
  static constexpr int kFillHeight = 214;
  static constexpr int kSearchHeight = 150;

 private:
  // Puts the value's single byte into the character field and its two digits into the hex field.
  void ShowValueAsCharacter();
  void ShowValueAsHex();
};

extern TFormFill* FormFill;
