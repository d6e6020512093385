/*
 * Builds the About dialog. The constructor lays out a fixed-size single-border form with a
 * top-aligned label and a close button whose modal result ends the dialog. It also hooks
 * FormCreate to OnCreate, so the label gets kAboutText only when the form is created.
 */
#include "app/about.h"

using namespace tk;

TFormAbout* FormAbout = nullptr;

const char* const kAboutText =
    "Ver.: 2.0 Unix\n"
    "Programmer for devices AT89Cxx51 and 24Cxxx\n"
    "\n"
    "Hecho por el equipo de desarrollo de Qorvel.\n"
    "\n"
    "Gracias a quienes construyeron los adaptadores,\n"
    "probaron cada chip y enviaron sus correcciones.\n";

TFormAbout::TFormAbout() : TForm("FormAbout") {
  SetBounds(0, 0, 359, 263);
  BorderStyle = TFormBorderStyle::bsSingle;
  BorderIcons = biMinimize | biMaximize;
  Position = TPosition::poMainFormCenter;
  Label1 = Make<TLabel>("Label1", this);
  Label1->Align = TAlign::alTop;
  Label1->BorderSpacing.Around = 9;
  Label1->SetBounds(9, 9, 341, 200);
  BitBtn1 = Make<TBitBtn>("BitBtn1", this);
  BitBtn1->SetBounds(136, 224, 75, 30);
  BitBtn1->Kind = TBitBtnKind::bkClose;
  BitBtn1->SetCaption("&Cerrar");
  BitBtn1->ModalResult = mrClose;
  SetActiveControl(BitBtn1);
  // The label's text is set only through this hook, never in the constructor itself.
  OnCreate = [this](Component* s) { FormCreate(s); };
}

void TFormAbout::FormCreate(Component*) {
  Label1->SetCaption(kAboutText);
}
