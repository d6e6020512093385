// The open and save dialogs. Showing them is a modal call on the application object, so that the
// headless widget set can answer from a test's script.
#pragma once
#include <string>

#include "toolkit/Component.h"

namespace tk {

enum TOpenOption : unsigned {
  ofOverwritePrompt = 1u << 0,
  ofFileMustExist = 1u << 1,
  ofCreatePrompt = 1u << 2,
  ofEnableSizing = 1u << 3,
  ofViewDetail = 1u << 4,
};

class TOpenDialog : public Component {
 public:
  using Component::Component;
  std::string Title;
  // "Name|patterns|Name|patterns...", patterns separated by ";".
  std::string Filter;
  int FilterIndex = 0;
  std::string DefaultExt;
  unsigned Options = 0;
  std::string FileName;
  virtual bool IsSaveDialog() const { return false; }
  // Shows the dialog modally; true when the user confirmed a name, which is then in FileName.
  bool Execute();
};

class TSaveDialog : public TOpenDialog {
 public:
  using TOpenDialog::TOpenDialog;
  bool IsSaveDialog() const override { return true; }
};

// The name a file dialog returns for what the user typed: a name with no extension that names no
// existing file gets the default extension.
std::string ApplyDefaultExt(const std::string& fileName, const std::string& defaultExt);

}  // namespace tk
