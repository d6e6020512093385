// The About dialog.
#pragma once
#include "toolkit/Controls.h"
#include "toolkit/Forms.h"

class TFormAbout : public tk::TForm {
 public:
  TFormAbout();
  tk::TLabel* Label1;
  tk::TBitBtn* BitBtn1;
  void FormCreate(tk::Component* Sender);
};

extern TFormAbout* FormAbout;

// The About text, lines separated by single line feeds.
extern const char* const kAboutText;
