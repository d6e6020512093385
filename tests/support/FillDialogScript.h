// Scripts one showing of the value dialog: the user acts on its fields, then presses "Aceptar"
// or "Cancelar".
#pragma once
#include <functional>

#include "files/fill.h"
#include "toolkit/headless/HeadlessWidgetSet.h"

enum class Press { Accept, Cancel };

inline void ScriptFillDialog(tk::headless::HeadlessWidgetSet& ui, std::function<void(TFormFill&)> act,
                             Press press = Press::Accept) {
  ui.ModalActions.push_back([act = std::move(act), press](tk::TForm& form) {
    auto& dialog = dynamic_cast<TFormFill&>(form);
    if (act) act(dialog);
    (press == Press::Accept ? dialog.BitBtn1 : dialog.BitBtn2)->UserClick();
  });
}
