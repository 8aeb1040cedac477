#include "average.h"

#include "fail.h"
#include "sums.h"

using namespace frame;

int main(int argc, char** argv) {
  if (argc < 3) fail("useage: average infile.fft <infile2.fft ...> outfile.fft\n");
  int num_files = argc - 2;
  Sums sums({argv + 1, std::size_t(num_files)}, argv[argc - 1], average::rule);
  say("%i\n", num_files);  // a count that cannot be printed fails the run
  sums.write();
  return 0;
}
