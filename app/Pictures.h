// The program's own pictures, built in: the seven toolbar pictures (16 × 16) and the two menu
// pictures of "Leer" and "Programar" (17 × 17), all with transparency.
#pragma once
#include <vector>

#include "toolkit/Menus.h"

// By index: 0 new, 1 open, 2 save, 3 fill, 4 search, 5 read (chip, green arrow out), 6 program
// (chip, red arrow in).
std::vector<tk::TPicture> ToolbarPictures();
tk::TPicture ReadMenuPicture();
tk::TPicture ProgramMenuPicture();
