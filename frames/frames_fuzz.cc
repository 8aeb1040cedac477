// Fuzz: frames' command line from any words (the input split at NUL
// bytes). A line that fits gives an even size from 2 to max_size, a step of
// at least 1 and the last two words as its paths, and the same options
// written out plainly parse to the same again; one that does not fit gives
// the usage or a message naming the bad value, never both.
#include <string>
#include <vector>

#include "fuzz.h"
#include "options.h"

using namespace frames;

namespace {

Parsed parse_words(std::vector<std::string> words) {
  std::vector<char*> args;
  for (auto& w : words) args.push_back(w.data());
  return parse(args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words(1);
  for (std::size_t i = 0; i < size; i++) {
    if (data[i] == 0) words.emplace_back();
    else words.back() += char(data[i]);
  }
  Parsed r = parse_words(words);
  if (r.usage || !r.error.empty()) {
    FUZZ_CHECK(r.usage != !r.error.empty());
    FUZZ_CHECK(r.usage || ((r.error.starts_with("Bad ") || r.error.starts_with("Unknown window ")) &&
                           r.error.ends_with("\n")));
    return 0;
  }
  const Options& o = r.options;
  FUZZ_CHECK(o.size >= 2 && o.size % 2 == 0 && o.size <= max_size && o.step >= 1);
  FUZZ_CHECK(words.size() >= 2 && o.audio == words[words.size() - 2] && o.prefix == words.back());

  const char* names[] = {"rect", "hann", "hamming", "blackman", "blackman-harris", "flattop"};
  std::vector<std::string> plain{"-n", std::to_string(o.size), "-s", std::to_string(o.step), "-w",
                                 names[int(o.window)], "-c" + std::to_string(o.channel)};
  if (o.channel == 0) plain.pop_back();
  if (o.amplitude) plain.push_back("-a");
  if (o.pad) plain.push_back("-p");
  plain.insert(plain.end(), {"--", o.audio, o.prefix});
  Parsed again = parse_words(plain);
  const Options& a = again.options;
  FUZZ_CHECK(!again.usage && again.error.empty());
  FUZZ_CHECK(a.size == o.size && a.step == o.step && a.window == o.window && a.channel == o.channel &&
             a.amplitude == o.amplitude && a.pad == o.pad && a.audio == o.audio && a.prefix == o.prefix);
  return 0;
}
