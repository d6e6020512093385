// The file commands: "Abrir", the recent files, "Guardar" and "Guardar Como...".
#include <sys/stat.h>

#include <cerrno>

#include "app/Unit1.h"
#include "files/FileIO.h"
#include "toolkit/Convert.h"

namespace {

// The format follows the upper-cased extension: ".HEX" is Intel HEX, anything else raw binary.
bool IsHexFileName(const std::string& fileName) {
  return tk::UpperCase(tk::ExtractFileExt(fileName)) == ".HEX";
}

// A loop of links exists too: the reader tells why it cannot be read.
bool Exists(const std::string& fileName) {
  struct stat st {};
  return ::stat(fileName.c_str(), &st) == 0 || errno == ELOOP;
}

}  // namespace

void TForm1::MenuItemOpenClick(Component* Sender) {
  auto* item = dynamic_cast<tk::TMenuItem*>(Sender);
  if ((item && item->Name == "MenuItemOpen") || dynamic_cast<tk::TToolButton*>(Sender)) {
    if (OpenDialog1->Execute()) LoadFile(OpenDialog1->FileName);
  } else if (item) {
    // A copy: loading moves the recent captions, this one included.
    const std::string name = item->Caption();
    LoadFile(name);
  }
}

void TForm1::LoadFile(const std::string& FileName) {
  if (!Exists(FileName)) {
    tk::Application->MessageBox("Archivo no existe");
    return;
  }
  const int32_t r = IsHexFileName(FileName) ? LoadHexFile(FileName) : LoadBinFile(FileName);
  if (r >= 0) {
    MenuItem34->SetCaption(MenuItem33->Caption());
    MenuItem33->SetCaption(MenuItem32->Caption());
    MenuItem32->SetCaption(FileName);
    RecordFileName(FileName);
  } else if (r == -3) {
    tk::Application->MessageBox("Lectura incompleta del archivo : " + FileName + "\nEs más grande que " +
                                StatusBar1->PanelText(1));
  } else if (r == -1 || r == -2) {
    tk::Application->MessageBox("Archivo inválido: " + FileName);
  } else {
    tk::Application->MessageBox("Error en archivo: " + FileErrorText(FileName, FileReadError));
  }
}

void TForm1::MenuItemSaveAsClick(Component* Sender) {
  auto* item = dynamic_cast<tk::TMenuItem*>(Sender);
  const std::string current = StatusBar1->PanelText(2);
  if ((item && item->Name == "MenuItemSaveAs") || current.empty()) {
    SaveDialog1->FileName = current;
    if (SaveDialog1->Execute()) SaveFile(SaveDialog1->FileName);
  } else {
    SaveFile(current);
  }
}

void TForm1::SaveFile(const std::string& FileName) {
  // The Intel HEX writer raises its errors, the binary writer reports them itself; either way a
  // file that was not written is not recorded.
  if (IsHexFileName(FileName))
    SaveHexFile(FileName);
  else if (!SaveBinFile(FileName))
    return;
  RecordFileName(FileName);
}

void TForm1::RecordFileName(const std::string& FileName) {
  StatusBar1->SetPanelText(2, FileName);
  CurrentGrid()->Hint = FileName;
}
