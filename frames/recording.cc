/*
 * Opens a path or standard input, hands the descriptor to libsndfile, and serves one channel or
 * the mean of all channels through read. read copies from `ready_`, which refill fills from a
 * buffer of interleaved frames. A failed read is kept in error_ and ends the samples, and
 * check_or_fail reports it later.
 */
#include "recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fail.h"

using frame::fail;

namespace frames {

Recording::Recording(const std::string& path, unsigned channel) : path_(path), channel_(channel) {
  // "-" reads descriptor 0, standard input.
  fd_ = path == "-" ? 0 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) fail("Can't open input file %s: %s\n", path.c_str(), std::strerror(errno));
  struct stat st;
  // A directory is rejected here, so that its message names the directory rather than a failure to
  // read audio.
  if (fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) fail("Can't open input file %s: %s\n", path.c_str(), std::strerror(EISDIR));
  // With SF_FALSE, libsndfile leaves the descriptor open, and the destructor closes it.
  file_ = sf_open_fd(fd_, SFM_READ, &info_, SF_FALSE);
  if (!file_) fail("Can't read audio %s: %s\n", path.c_str(), sf_strerror(nullptr));
  if (info_.channels < 1 || info_.samplerate < 1) fail("Can't read audio %s: no channels or no rate\n", path.c_str());
  if (channel_ > unsigned(info_.channels))
    fail("No channel %u in %s: it has %d\n", channel_, path.c_str(), info_.channels);
  // Each read holds about 32768 values: for 3 channels that is 10922 frames, or 32766 doubles, and
  // always at least one frame.
  frames_.resize(std::size_t(info_.channels) * std::size_t(std::max(1, 32768 / info_.channels)));
}

Recording::~Recording() {
  if (file_) sf_close(file_);
  // fd_ > 0 keeps standard input, descriptor 0, open.
  if (fd_ > 0) close(fd_);
}

// Unknown unless the input is seekable and its header gives a positive count.
std::uint64_t Recording::length() const { return info_.seekable && info_.frames > 0 ? std::uint64_t(info_.frames) : 0; }

std::size_t Recording::read(std::span<double> to) {
  std::size_t done = 0;
  while (done < to.size()) {
    // Refills only when `ready_` is drained. A false from refill ends the read short.
    if (at_ == ready_.size() && !refill()) break;
    std::size_t n = std::min(to.size() - done, ready_.size() - at_);
    std::copy_n(ready_.begin() + std::ptrdiff_t(at_), n, to.begin() + std::ptrdiff_t(done));
    at_ += n;
    done += n;
  }
  return done;
}

// The next piece of the file, a few hundred KiB at a time rather than a
// block's worth: the channel chosen, or the mean of all.
bool Recording::refill() {
  const std::size_t c = std::size_t(info_.channels);
  // Once an error is kept, no further reads are made.
  if (!error_.empty()) return false;
  sf_count_t got = sf_readf_double(file_, frames_.data(), sf_count_t(frames_.size() / c));
  // Kept at once: a read after the one that failed clears the error.
  if (sf_error(file_) != SF_ERR_NO_ERROR) error_ = sf_strerror(file_);
  // A read that set an error yields no samples, even if it got some frames.
  std::size_t n = got > 0 && error_.empty() ? std::size_t(got) : 0;
  ready_.resize(n);
  at_ = 0;
  for (std::size_t f = 0; f < n; f++) {
    const double* x = &frames_[f * c];
    if (channel_ > 0) {
      ready_[f] = x[channel_ - 1];
    } else {
      // The channels summed in order, then divided.
      double sum = 0;
      // For example, channels of 0.5, -0.5 and 0.375 give a mean of 0.125.
      for (std::size_t k = 0; k < c; k++) sum += x[k];
      ready_[f] = sum / double(c);
    }
  }
  // Zero samples means the end or an error, which the caller sees as a short read.
  return n > 0;
}

void Recording::check_or_fail() const {
  if (!error_.empty()) fail("Can't read audio %s: %s\n", path_.c_str(), error_.c_str());
}

}  // namespace frames
