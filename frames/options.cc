/*
 * Turns the words after the program's name into Options, or into either a usage flag or a message
 * naming one bad value. Words are scanned as options until "--", a word not starting with '-', or
 * a lone "-". Within a word, flag letters gather, and the first value letter takes the rest of the
 * word or the next word. Exactly two words must then remain: the audio path and the prefix. A step
 * still 0 after parsing becomes half the size.
 */
#include "options.h"

#include <charconv>
#include <string_view>

namespace frames {

namespace {

// A whole decimal number, digits only, or nothing.
bool number(std::string_view s, std::uint64_t& n) {
  // This rejects empty words, words with a sign, numbers out of range (ec set) and words with
  // trailing characters such as 4k.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  return !s.empty() && s[0] != '-' && s[0] != '+' && ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

Parsed parse(std::span<char* const> args) {
  Parsed r;
  Options& o = r.options;
  // Sets the message with its newline and returns a copy of the result as it stands.
  auto bad = [&](std::string message) {
    r.error = std::move(message) + "\n";
    return r;
  };
  std::size_t i = 0;
  for (; i < args.size(); i++) {
    std::string_view word = args[i];
    if (word == "--") {
      i++;
      break;
    }
    // A lone "-" and any word without a leading '-' end the options, so "-" is taken as a path.
    if (word.size() < 2 || word[0] != '-') break;
    for (std::size_t at = 1; at < word.size(); at++) {
      char letter = word[at];
      if (letter == 'a' || letter == 'p') {
        (letter == 'a' ? o.amplitude : o.pad) = true;
        continue;
      }
      // Any other letter gives the usage: "-x", and "--help", whose second letter is '-'.
      if (letter != 'n' && letter != 's' && letter != 'w' && letter != 'c') {
        r.usage = true;
        return r;
      }
      // The value: the rest of this word, or the next.
      std::string_view value = word.substr(at + 1);
      if (value.empty()) {
        // A value letter with nothing after it gives the usage, as "-n" alone does.
        if (++i == args.size()) {
          r.usage = true;
          return r;
        }
        value = args[i];
      }
      std::uint64_t n = 0;
      std::string v(value);
      switch (letter) {
        case 'n':
          if (!number(value, n) || n < 2 || n % 2 || n > max_size)
            return bad("Bad block size " + v + ": an even number of samples from 2 to " + std::to_string(max_size));
          o.size = std::size_t(n);
          break;
        case 's':
          // The step is capped at 2^62.
          if (!number(value, n) || n == 0 || n > (std::uint64_t(1) << 62))
            return bad("Bad step " + v + ": a number of samples from 1");
          o.step = n;
          break;
        case 'w':
          if (auto w = window_named(value)) o.window = *w;
          else return bad("Unknown window " + v + ": " + window_names);
          break;
        case 'c':
          // The cap of 2^30 keeps the channel within an unsigned.
          if (!number(value, n) || n == 0 || n > 1u << 30) return bad("Bad channel " + v + ": channels are numbered from 1");
          o.channel = unsigned(n);
          break;
      }
      // A value letter ends its word: in "-apn 8", a and p are flags and n takes the next word.
      break;
    }
  }
  // Words left after options must be exactly two. "in.wav out -a" leaves three.
  if (args.size() - i != 2) {
    r.usage = true;
    return r;
  }
  o.audio = args[i];
  o.prefix = args[i + 1];
  // The default is applied after every option is read, so -s and -n may come in either order. For
  // example, -n 1024 alone gives a step of 512.
  if (o.step == 0) o.step = o.size / 2;
  return r;
}

}  // namespace frames
