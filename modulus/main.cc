#include "modulus.h"

#include "drive.h"
#include "fail.h"

using namespace frame;

int main(int argc, char** argv) {
  if (argc != 3) fail("useage: modulus infile.fft outfile.fft\n");
  convert(argv[1], argv[2], modulus::rule);
  return 0;
}
