/*
 * Checks that exactly three paths were given, then applies subtract's two-input rule from the
 * first two frames into the third.
 */
#include "subtract.h"

#include "convert.h"
#include "start.h"
#include "usage.h"

using namespace frame;

int main(int argc, char** argv) {
  start();
  usage(argc, argv, argc == 4, "subtract",
        "Writes the bin-by-bin magnitude difference of two frames of one length.",
        "useage: subtract infile.fft infile2.fft outfile.fft\n");
  convert(argv[1], argv[2], argv[3], subtract::rule);
  return 0;
}
