// The file commands: open, recent files, save.
#include "app/Unit1.h"

// Placeholders: the file commands land with the file work.
void TForm1::MenuItemOpenClick(Component*) {}
void TForm1::LoadFile(const std::string&) {}
void TForm1::MenuItemSaveAsClick(Component*) {}
void TForm1::SaveFile(const std::string&) {}
int32_t TForm1::LoadHexFile(const std::string&) { return -1; }
void TForm1::StoreHexRecord(int32_t, int32_t, const uint8_t*) {}
void TForm1::SaveHexFile(const std::string&) {}
int32_t TForm1::LoadBinFile(const std::string&) { return -3; }
void TForm1::SaveBinFile(const std::string&) {}
