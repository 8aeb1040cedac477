/*
 * Runs decibel: with exactly an input and an output path, writes the input's frame as levels
 * through decibel's rule.
 */
#include "decibel.h"

#include "convert.h"
#include "start.h"
#include "usage.h"

using namespace frame;

int main(int argc, char** argv) {
  start();
  usage(argc, argv, argc == 3, "decibel",
        "Writes a frame of levels in dB: 20 log10 of |DC|, |Nyquist| and each bin's magnitude.",
        "useage: decibel infile.fft outfile.fft\n");
  // convert picks the route by itself and puts the output in place or fails the program.
  convert(argv[1], argv[2], decibel::rule);
  return 0;
}
