// The value dialog shared by the fill and the search.
#pragma once
#include "toolkit/Controls.h"
#include "toolkit/Forms.h"

class TFormFill : public tk::TForm {
 public:
  TFormFill();
};

extern TFormFill* FormFill;
