// Fill, compare and search.
#include "app/Unit1.h"

// Placeholders: the buffer tools land with the fill and search work.
void TForm1::MenuItem16Click(Component*) {}
void TForm1::MenuItem15Click(Component*) {}
void TForm1::CompareBuffers(int32_t, int32_t) {}
void TForm1::MenuItem19Click(Component*) {}
