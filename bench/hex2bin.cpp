// hex2bin IN.hex OUT.bin: turns an Intel HEX file into a 64 KiB binary image (FF where no record
// lies) through the program's own reader and writer, so that the whole process can be timed beside
// srec_cat and objcopy on the same file.
#include <cstdio>

#include "HeadlessProgram.h"
#include "toolkit/Exceptions.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN.hex OUT.bin\n", argv[0]);
    return 2;
  }
  HeadlessProgram program(15);  // 24x512: the whole 16-bit address space
  try {
    const int32_t r = Form1->LoadHexFile(argv[1]);
    if (r < 0) {
      std::fprintf(stderr, "%s: result %d\n", argv[1], r);
      return 1;
    }
    if (!Form1->SaveBinFile(argv[2])) {
      std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
      return 1;
    }
  } catch (const tk::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
