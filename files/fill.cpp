#include "files/fill.h"

TFormFill* FormFill = nullptr;

TFormFill::TFormFill() : TForm("FormFill") { SetCaption("FormFill"); }
