/*
 * Shows file dialogs through the application's widget set and settles the extension of a name a
 * dialog returns.
 */
#include "toolkit/Dialogs.h"

#include <sys/stat.h>

#include "toolkit/Convert.h"
#include "toolkit/Forms.h"

namespace tk {

bool TOpenDialog::Execute() {
  return Application->Widgets().ExecuteFileDialog(*this);
}

std::string ApplyDefaultExt(const std::string& fileName, const std::string& defaultExt) {
  if (fileName.empty() || defaultExt.empty() || !ExtractFileExt(fileName).empty()) return fileName;
  struct stat st;
  if (::stat(fileName.c_str(), &st) == 0) return fileName;
  // A name that exists keeps its form; otherwise "data" with "bin" or ".bin" becomes "data.bin".
  return fileName + (defaultExt[0] == '.' ? defaultExt : "." + defaultExt);
}

}  // namespace tk
