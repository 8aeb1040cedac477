/*
 * Checks for exactly two paths, then converts the input frame into the output through modulus's
 * rule.
 */
#include "modulus.h"

#include "convert.h"
#include "start.h"
#include "usage.h"

using namespace frame;

int main(int argc, char** argv) {
  start();
  usage(argc, argv, argc == 3, "modulus",
        "Writes a frame of magnitudes: |DC|, |Nyquist| and the magnitude of each bin.",
        "useage: modulus infile.fft outfile.fft\n");
  convert(argv[1], argv[2], modulus::rule);
  return 0;
}
