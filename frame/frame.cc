#include "frame.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "fail.h"
#include "sizes.h"

namespace frame {

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define FRAME_CHECKED_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FRAME_CHECKED_MEMORY 1
#endif
#endif

#ifndef FRAME_CHECKED_MEMORY
// Mapped rather than malloc'd: a frame read from a pipe grows by remapping,
// never by copying, and fresh pages come zeroed. (Transparent huge pages
// were measured too: compacting for them cost more than the faults saved.)
void* mem_alloc(std::size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}
void* mem_grow(void* p, std::size_t old, std::size_t bytes) {
  if (!p) return mem_alloc(bytes);
  void* q = mremap(p, old, bytes, MREMAP_MAYMOVE);
  return q == MAP_FAILED ? nullptr : q;
}
void mem_free(void* p, std::size_t bytes) { munmap(p, bytes); }
std::size_t mem_size(std::size_t bytes) { return round_up(bytes, page); }
// Mapped memory keeps its slack.
std::size_t mem_fit(void*&, std::size_t capacity, std::size_t) { return capacity; }
#else
// Under AddressSanitizer frames are heap blocks of their exact size, so a
// read one past the end of a frame is reported.
void* mem_grow(void* p, std::size_t old, std::size_t bytes) {
  auto* q = static_cast<char*>(std::realloc(p, bytes));
  if (q && bytes > old) std::memset(q + old, 0, bytes - old);
  return q;
}
void mem_free(void* p, std::size_t) { std::free(p); }
std::size_t mem_size(std::size_t bytes) { return bytes; }
std::size_t mem_fit(void*& p, std::size_t capacity, std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  void* q = std::realloc(p, bytes);
  if (!q) return capacity;
  p = q;
  return bytes;
}
#endif

}  // namespace

Frame::Frame(std::int32_t length) {
  if (length <= 0) return;
  reserve(std::size_t(length));
  length_ = length;
}

Frame::Frame(Frame&& o) noexcept
    : data_(std::exchange(o.data_, nullptr)),
      length_(std::exchange(o.length_, 0)),
      capacity_(std::exchange(o.capacity_, 0)) {}

Frame& Frame::operator=(Frame&& o) noexcept {
  if (this != &o) {
    this->~Frame();
    data_ = std::exchange(o.data_, nullptr);
    length_ = std::exchange(o.length_, 0);
    capacity_ = std::exchange(o.capacity_, 0);
  }
  return *this;
}

Frame::~Frame() {
  if (data_) mem_free(data_, capacity_);
  data_ = nullptr;
}

void Frame::reserve(std::size_t values) {
  if (values * 4 <= capacity_) return;
  std::size_t bytes = mem_size(values * 4);
  void* p = mem_grow(data_, capacity_, bytes);
  if (!p) out_of_memory();
  data_ = static_cast<float*>(p);
  capacity_ = bytes;
}

void Frame::resize(std::size_t values) {
  length_ = static_cast<std::int32_t>(values);
  if (!data_) return;
  void* p = data_;
  capacity_ = mem_fit(p, capacity_, values * 4);
  data_ = static_cast<float*>(p);
}

}  // namespace frame
