// A set of frames written as one output: PREFIX.<k>.fft for k = 0, 1, ...,
// put in place together or not at all. Thousands of frames cannot each
// hold a descriptor and a lock while written, so they are written as the
// files of one private directory beside PREFIX, named as our temporaries
// are (temporary.h) and locked while it lives, which no other run's
// clean-up takes for stale. Once every frame is written, each name is
// examined by the output rules (output.h) and the frames are renamed to
// their names with every signal held. A run that fails or is stopped
// removes the directory (pending.h); one a SIGKILL left is removed by the
// next set begun beside it. A process has one set pending at a time, as it
// has one pending output: a set begun while another lives is removed by
// its own abandon() only.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "behind.h"

namespace frame {

class FrameSet {
 public:
  // Begins a set for `prefix` in its directory. Nothing visible changes.
  explicit FrameSet(std::string prefix);
  FrameSet(const FrameSet&) = delete;
  FrameSet& operator=(const FrameSet&) = delete;
  // A set never put in place is abandoned.
  ~FrameSet();

  bool begun() const { return set_ >= 0; }
  // Writes the next frame, k = 0, 1, ..., from host-order values; the file
  // is written behind (behind.h). False once a write has failed.
  bool write(std::span<const float> values);
  std::size_t count() const { return count_; }
  // The name of frame k: PREFIX.<k>.fft, k padded with zeros to the width
  // of the last k, so that the names sort in order.
  std::string name(std::size_t k) const;
  const std::string& prefix() const { return prefix_; }
  // PREFIX's directory part, as given ("" or ending in '/').
  std::string directory() const { return prefix_.substr(0, prefix_.size() - base_.size()); }

  enum class Outcome { done, refused, failed };
  // Puts the frames in their places. `refused`: a name may not be written
  // (failed_name() says which), and nothing was changed; `failed`: a
  // write failed, and what was there is as it was, save names that could
  // not be replaced but were written in place as the other tools write
  // them (output.h): those are done first, and one whose write failed is
  // left empty. Either way the set's files are gone.
  Outcome commit();
  const std::string& failed_name() const { return failed_name_; }
  // After a commit: the files beside named PREFIX.<digits>.fft that are no
  // frame of this set, such as the last frames of an earlier, longer run.
  const std::vector<std::string>& others() const { return others_; }
  // Removes everything made for the set.
  void abandon();

 private:
  void finish_writes();
  Outcome put_in_place();
  Outcome fail_with(Outcome o, std::string name);
  std::string path(std::size_t k) const;

  std::string prefix_, base_;
  int dir_ = -1;      // PREFIX's directory
  int set_ = -1;      // ours in it, locked
  std::string name_;  // its name there
  std::size_t count_ = 0;
  std::size_t values_ = 0;  // in each frame, as the first had
  std::string failed_name_;
  std::vector<std::string> others_;

  std::optional<WrittenBehind> behind_;  // from the first frame on
  bool failed_ = false;
};

}  // namespace frame
