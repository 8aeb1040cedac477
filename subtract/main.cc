#include "subtract.h"

#include "drive.h"
#include "fail.h"

using namespace frame;

int main(int argc, char** argv) {
  if (argc != 4) fail("useage: subtract infile.fft infile2.fft outfile.fft\n");
  convert(argv[1], argv[2], argv[3], subtract::rule);
  return 0;
}
