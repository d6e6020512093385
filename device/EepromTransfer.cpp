// 24Cxx EEPROM transfers through the serial programmer.
#include "app/Unit1.h"

// Placeholders: the transfers land with the serial work.
int SendCommand(uint8_t (&)[3]) { return -1; }
void TForm1::ReadEeprom(Component*) {}
void TForm1::WriteEeprom(Component*) {}
