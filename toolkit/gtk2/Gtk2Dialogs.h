// The modal dialogs of the GTK+ 2 widget set: message box, Yes/No question, input box and the
// file choosers.
#pragma once
#include <string>

#include "toolkit/Dialogs.h"
#include "toolkit/Forms.h"

namespace tk::gtk2 {
void RunMessageBox(TMsgKind kind, const std::string& text);
int RunQuestionYesNo(const std::string& text);
bool RunInputBox(const std::string& caption, const std::string& prompt, std::string& text);
bool RunFileDialog(TOpenDialog& dialog);
}  // namespace tk::gtk2
