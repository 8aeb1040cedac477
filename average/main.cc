#include "average.h"

#include "fail.h"
#include "sums.h"
#include "usage.h"

using namespace frame;

int main(int argc, char** argv) {
  usage(argc, argv, argc >= 3, "average",
        "Writes the average of frames of one length and prints how many it read.",
        "useage: average infile.fft <infile2.fft ...> outfile.fft\n");
  int num_files = argc - 2;
  Sums sums({argv + 1, std::size_t(num_files)}, argv[argc - 1], average::rule);
  say("%i\n", num_files);  // a count that cannot be printed fails the run
  sums.write();
  return 0;
}
