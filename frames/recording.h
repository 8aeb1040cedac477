// A recording read through libsndfile, a piece at a time: any format it
// reads, from a file or from standard input ("-"), its samples as it
// normalises them to doubles (full scale 1.0), one channel or the mean of
// all.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace frames {

class Recording {
 public:
  // Opens `path`, failing the program with its message when it cannot be
  // opened, is no audio, or has no channel `channel` (1-based; 0 takes the
  // mean of all).
  Recording(const std::string& path, unsigned channel);
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
  ~Recording();

  int rate() const { return info_.samplerate; }
  int channels() const { return info_.channels; }
  // The samples it holds, as its header says; 0 when unknown (a pipe).
  std::uint64_t length() const;
  // Reads the next samples of the channel chosen: as many as `to` holds,
  // fewer only at the end or on an error.
  std::size_t read(std::span<double> to);
  // Fails the program with libsndfile's reason when a read failed.
  void check_or_fail() const;

 private:
  std::string path_;
  int fd_ = -1;
  SF_INFO info_{};
  SNDFILE* file_ = nullptr;
  unsigned channel_;
  bool refill();
  std::vector<double> frames_;  // as read: the channels interleaved
  std::vector<double> ready_;   // the samples of the channel chosen
  std::size_t at_ = 0;          // the next of them
  std::string error_;           // libsndfile's reason, once a read failed
};

}  // namespace frames
