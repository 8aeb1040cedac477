#include <cstdio>

#include "average.h"

using namespace frame;

int main(int argc, char** argv) {
  usage(argc, argv, argc >= 3, "average",
        "Writes the average of frames of one length and prints how many it read.",
        "useage: average infile.fft <infile2.fft ...> outfile.fft\n");
  int num_files = argc - 2;
  Sums sums({argv + 1, std::size_t(num_files)}, "File Problems!!\n", average::rule);
  std::printf("%i\n", num_files);
  flush_stdout();  // a count that cannot be printed fails the run
  sums.write(argv[argc - 1]);
  return 0;
}
