/*
 * Averages the input frame files, every word between the program name and the last, into the last
 * path with average's rule through combine(), printing the count it reports.
 */
#include "average.h"

#include "combine.h"
#include "fail.h"
#include "start.h"
#include "usage.h"

using namespace frame;

int main(int argc, char** argv) {
  start();
  usage(argc, argv, argc >= 3, "average",
        "Writes the average of frames of one length and prints how many it read.",
        "useage: average infile.fft <infile2.fft ...> outfile.fft\n");
  int num_files = argc - 2;
  // A count that cannot be printed fails the run.
  combine({argv + 1, std::size_t(num_files)}, argv[argc - 1], average::rule, [](int n) { say("%i\n", n); });
  return 0;
}
