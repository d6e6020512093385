// AT89Cx051 programming over the parallel port.
#include "app/Unit1.h"

// Placeholders: the sequences land with the AT89 work.
void TForm1::Ini_MicroExecute(Component*) {}
void TForm1::Clock_MicroExecute(Component*) {}
void TForm1::ReadSignature(int32_t& Signature) { Signature = 0xFFFF; }
int32_t TForm1::DetectMicro() { return 4; }
void TForm1::LockBitExecute(Component*, uint8_t) {}
void TForm1::Erase_MicroExecute(Component* Sender) { LockBitExecute(Sender, 0); }
void TForm1::Read_MicroExecute(Component*) {}
void TForm1::Write_MicroExecute(Component*) {}
void TForm1::ProgramFlash() {}
