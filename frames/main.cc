// frames: a recording cut into blocks, each weighed by a window and
// transformed, written as the frames PREFIX.<k>.fft, all of them or none.
#include <unistd.h>

#include <vector>

#include "blocks.h"
#include "fail.h"
#include "frame_set.h"
#include "options.h"
#include "progress.h"
#include "put.h"
#include "recording.h"
#include "start.h"
#include "transform.h"
#include "usage.h"

using namespace frame;
using namespace frames;

// parse takes the words after the program's name, so argv[0] is skipped and the count is argc - 1.
int main(int argc, char** argv) {
  start();
  const char* usage_text = "useage: frames [-n SIZE] [-s STEP] [-w WINDOW] [-c CHANNEL] [-a] [-p] AUDIO PREFIX\n";
  usage(argc, argv, argc >= 3, "frames",
        "Cuts a recording (any format libsndfile reads; - for standard input) into blocks of SIZE samples\n"
        "(4096) every STEP (SIZE/2), weighs each by a window (hann; rect, hamming, blackman, blackman-harris,\n"
        "flattop) and writes its spectrum as the frame PREFIX.<k>.fft. -c takes channel N, not the mean of\n"
        "all; -a scales to amplitude (a full-scale sine reads 1.0); -p zero-pads the last part block.\n"
        "Prints the count and the sample rate: N frames, RATE Hz.",
        "%s", usage_text);
  Parsed parsed = parse({argv + 1, std::size_t(argc - 1)});
  // The usage is checked first, and then a message about one bad value.
  if (parsed.usage) fail("%s", usage_text);
  if (!parsed.error.empty()) fail("%s", parsed.error.c_str());
  const Options& o = parsed.options;

  // The output is made ready before the input is opened, as every output.
  FrameSet set(o.prefix);
  begin_or_fail(set);
  Recording recording(o.audio, o.channel);
  // The source reads through `recording` by reference. `recording` is declared before `blocks`, so
  // it outlives every read.
  Blocks blocks([&](std::span<double> to) { return recording.read(to); }, o.size, o.step, o.pad);
  Transform transform(window(o.window, o.size), o.amplitude);
  // length() is 0 for a pipe or an unknown length, and the progress line then shows frames without
  // a percentage.
  Progress progress(stderr, isatty(2), recording.length());

  // One frame holds o.size floats, the same count as the window and the block, and it is reused
  // for each block.
  std::vector<float> frame(o.size);
  while (blocks.next()) {
    transform(blocks.block(), frame);
    // A false from write ends the loop early. The checks below still run.
    if (!set.write(frame)) break;
    progress.update(set.count(), blocks.taken());
  }
  progress.done();
  // A read error ends the samples just as the end of the file does. It is reported here, before
  // the messages below, so that it is not taken for a short or empty recording.
  recording.check_or_fail();
  if (blocks.taken() == 0) fail("No samples in %s\n", o.audio.c_str());
  // Samples but no frame: for example, 3000 samples with a block of 4096 and no -p give no block
  // at all.
  if (set.count() == 0)
    fail("Shorter than one block: %s holds %llu samples, a block %zu (-p pads it)\n", o.audio.c_str(),
         (unsigned long long)blocks.taken(), o.size);
  // The frames are committed only after every check above has passed.
  commit_or_fail(set);
  say("%zu frames, %d Hz\n", set.count(), recording.rate());
  return 0;
}
