#include "decibel.h"

#include "drive.h"
#include "fail.h"

using namespace frame;

int main(int argc, char** argv) {
  if (argc != 3) fail("useage: decibel infile.fft outfile.fft\n");
  convert(argv[1], argv[2], decibel::rule);
  return 0;
}
