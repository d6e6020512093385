/*
 * Turns small character drawings into the program's pictures: each string is one row, and each
 * character becomes one colour taken from a fixed table. Rows are added top to bottom, each read
 * left to right, so a picture's pixel list runs row by row. The toolbar set is returned as a
 * vector whose positions are the image indices the main window's layout gives its buttons and
 * actions. The two menu pictures are built the same way, one pixel wider and taller than the
 * toolbar ones.
 */
#include "app/Pictures.h"

#include <cstdint>
#include <string_view>

namespace {

// One character a pixel; '.' is transparent.
uint32_t Colour(char c) {
  // clang-format off
  switch (c) {
    // Each existing comment below names the part of a picture that its letter draws.
    case 'k': return 0xFF202020;  // outline
    case 'w': return 0xFFFFFFFF;  // paper
    case 'g': return 0xFFB0B0B0;  // grey
    case 'd': return 0xFF606060;  // dark grey
    case 'y': return 0xFFF2C94C;  // folder
    case 'o': return 0xFFC8962E;  // folder shade
    case 'b': return 0xFF3A6FD8;  // blue
    case 'l': return 0xFF9CC3F5;  // light blue
    case 'G': return 0xFF1FA83A;  // green arrow
    case 'H': return 0xFF0B5E22;  // its edge
    case 'R': return 0xFFD42A2A;  // red arrow
    case 'Q': return 0xFF860E0E;  // its edge
    case 'c': return 0xFF363636;  // chip body
    case 's': return 0xFF909090;  // chip pins
    // Any character not listed, '.' included, falls here and gives the all-zero value, so a
    // mistyped letter in the art shows as a transparent pixel, not as an error.
    default: return 0x00000000;
  }
  // clang-format on
}

// The width is read from the first row only and the height is the number of rows; every row is
// expected to be as long as the first.
tk::TPicture FromArt(std::initializer_list<std::string_view> rows) {
  tk::TPicture p;
  p.Height = static_cast<int>(rows.size());
  p.Width = static_cast<int>(rows.begin()->size());
  // Width × Height pixels in all, 256 for a 16 × 16 drawing, reserved once before the rows are
  // walked.
  p.Pixels.reserve(static_cast<size_t>(p.Width * p.Height));
  for (std::string_view row : rows)
    for (char c : row) p.Pixels.push_back(Colour(c));
  return p;
}

}  // namespace

// The order is the index order: the layout's ImageList1 takes this vector as is, buttons 1 to 3
// and 7 and 8 use indices 0 to 4, and the Read_Micro and Write_Micro actions use 5 and 6, so
// inserting or moving a picture changes what those controls show.
std::vector<tk::TPicture> ToolbarPictures() {
  return {
      FromArt({
          "..kkkkkkkkk.....",
          "..kwwwwwwwkk....",
          "..kwwwwwwwkwk...",
          "..kwwwwwwwkkkk..",
          "..kwwwwwwwwwwk..",
          "..kwwwwwwwwwwk..",
          "..kwwwwwwwwwwk..",
          "..kwwwwwwwwwwk..",
          "..kwwwwwwwwwwk..",
          "..kwwwwwwwwwwk..",
          "..kwwwwwwwwwwk..",
          "..kwwwwwwwwwwk..",
          "..kwwwwwwwwwwk..",
          "..kwwwwwwwwwwk..",
          "..kkkkkkkkkkkk..",
          "................",
      }),
      FromArt({
          "..........bbb...",
          ".........b...b.b",
          "..............bb",
          ".............bbb",
          ".kkkk...........",
          "kyyyyk..........",
          "kyyyyykkkkkkk...",
          "kyyyyyyyyyyyk...",
          "kyykkkkkkkkkkkk.",
          "kyykoooooooooook",
          "kykoooooooooook.",
          "kykooooooooook..",
          "kkoooooooooook..",
          "kkkkkkkkkkkkk...",
          "................",
          "................",
      }),
      FromArt({
          "kkkkkkkkkkkkkkk.",
          "kbkwwwwwwwwwkbk.",
          "kbkwwwwwwwwwkbk.",
          "kbkwwwwwwwwwkbk.",
          "kbkwwwwwwwwwkbk.",
          "kbkwwwwwwwwwkbk.",
          "kbbkkkkkkkkkbbk.",
          "kbbbbbbbbbbbbbk.",
          "kbbkkkkkkkkkbbk.",
          "kbbkggkddddkbbk.",
          "kbbkggkddddkbbk.",
          "kbbkggkddddkbbk.",
          "kbbkggkddddkbbk.",
          ".kkkkkkkkkkkkkk.",
          "................",
          "................",
      }),
      FromArt({
          "..kkkkkkkkk.....",
          "..kwwwwwwwkk....",
          "..kwwwwwwwkwk...",
          "..kwdddddwkkkk..",
          "..kwwwwwwwwwwk..",
          "..kwddddddddwk..",
          "..kwwwwwwwwwwk..",
          "..kwddddddddwk..",
          "..kwwwwwwwwwwk..",
          "..kwddddddddwk..",
          "..kwwwwwwwwwwk..",
          "..kwddddddddwk..",
          "..kwwwwwwwwwwk..",
          "..kwwwwwwwwwwk..",
          "..kkkkkkkkkkkk..",
          "................",
      }),
      FromArt({
          "....kkkk........",
          "..kkllllkk......",
          ".kllwwllllk.....",
          ".klwwllllllk....",
          "kllwllllllllk...",
          "klllllllllllk...",
          "klllllllllllk...",
          "kllllllllllk....",
          ".kllllllllkk....",
          ".kkllllllkkdd...",
          "...kkkkkk.kddd..",
          "...........kddd.",
          "............kddd",
          ".............kdd",
          "..............k.",
          "................",
      }),
      FromArt({
          "................",
          "................",
          ".........s.s.s..",
          ".....H...s.s.s..",
          "....HGHkkkkkkkkk",
          "...HGGHkdddddddk",
          "..HGGGHkccccccck",
          ".HGGGGGGGGGcccck",
          "HGGGGGGGGGGcccck",
          ".HGGGGGGGGGcccck",
          "..HGGGHkcccccgck",
          "...HGGHkccccccck",
          "....HGHkkkkkkkkk",
          ".....H...s.s.s..",
          ".........s.s.s..",
          "................",
      }),
      FromArt({
          "................",
          "................",
          ".........s.s.s..",
          "...Q.....s.s.s..",
          "..QRQ..kkkkkkkkk",
          "..QRRQ.kdddddddk",
          "QQQRRRQkccccccck",
          "RRRRRRRkccccccck",
          "RRRRRRRRccccccck",
          "RRRRRRRkccccccck",
          "QQQRRRQkcccccgck",
          "..QRRQ.kccccccck",
          "..QRQ..kkkkkkkkk",
          "...Q.....s.s.s..",
          ".........s.s.s..",
          "................",
      }),
  };
}

// The same chip and green arrow as toolbar picture 5, drawn 17 × 17 with two blank rows above and
// below and a transparent column between the arrow and the chip body.
tk::TPicture ReadMenuPicture() {
  return FromArt({
      ".................",
      ".................",
      "..........s.s.s..",
      ".....H....s.s.s..",
      "....HGH.kkkkkkkkk",
      "...HGGH.kdddddddk",
      "..HGGGHHkccccccck",
      ".HGGGGGGGGGGcccck",
      "HGGGGGGGGGGGcccck",
      ".HGGGGGGGGGGcccck",
      "..HGGGHHkcccccgck",
      "...HGGH.kccccccck",
      "....HGH.kkkkkkkkk",
      ".....H....s.s.s..",
      "..........s.s.s..",
      ".................",
      ".................",
  });
}

// The 17 × 17 counterpart of toolbar picture 6: the red arrow points into the chip, with the same
// blank border rows and a transparent gap before the chip.
tk::TPicture ProgramMenuPicture() {
  return FromArt({
      ".................",
      ".................",
      "..........s.s.s..",
      "....Q.....s.s.s..",
      "...QRQ..kkkkkkkkk",
      "...QRRQ.kdddddddk",
      "QQQQRRRQkccccccck",
      "RRRRRRRRkccccccck",
      "RRRRRRRRRccccccck",
      "RRRRRRRRkccccccck",
      "QQQQRRRQkcccccgck",
      "...QRRQ.kccccccck",
      "...QRQ..kkkkkkkkk",
      "....Q.....s.s.s..",
      "..........s.s.s..",
      ".................",
      ".................",
  });
}
