/*
 * Memory owns one block that mem_grow gets and mem_free releases. A normal build maps page-rounded
 * anonymous memory and grows it with mremap. Under AddressSanitizer it reallocs the exact size and
 * zeroes the growth itself. try_reserve only ever grows the block, and reserve turns its failure
 * into out_of_memory. fit shrinks only the heap form. populate asks the kernel to set up the whole
 * pages inside a span ahead of use.
 */
#include "memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "fail.h"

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
// (Transparent huge pages were measured too: compacting for them cost more
// than the faults saved.)
void* mem_grow(void* p, std::size_t old, std::size_t bytes) {
  void* q = p ? mremap(p, old, bytes, MREMAP_MAYMOVE)
              : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return q == MAP_FAILED ? nullptr : q;
}
void mem_free(void* p, std::size_t bytes) { munmap(p, bytes); }
std::size_t mem_size(std::size_t bytes) { return round_up(bytes, page); }
// Mapped memory keeps its slack.
std::size_t mem_fit(void*&, std::size_t capacity, std::size_t) { return capacity; }
#else
void* mem_grow(void* p, std::size_t old, std::size_t bytes) {
  auto* q = static_cast<char*>(std::realloc(p, bytes));
  // realloc leaves new bytes undefined; zeroing them keeps the promise that memory past the old
  // end reads as zero.
  if (q && bytes > old) std::memset(q + old, 0, bytes - old);
  return q;
}
void mem_free(void* p, std::size_t) { std::free(p); }
std::size_t mem_size(std::size_t bytes) { return bytes; }
std::size_t mem_fit(void*& p, std::size_t capacity, std::size_t bytes) {
  // A zero-byte realloc may free the block; asking for one byte keeps a live block that data_ can
  // still own.
  if (bytes == 0) bytes = 1;
  void* q = std::realloc(p, bytes);
  // If the shrink fails, the old block and its capacity stay as they were.
  if (!q) return capacity;
  p = q;
  return bytes;
}
#endif

}  // namespace

bool populate(std::span<std::byte> memory) {
#ifdef MADV_POPULATE_WRITE
  const auto at = reinterpret_cast<std::uintptr_t>(memory.data());
  // Only pages wholly inside the span are asked for. For example, at 4097 with 10000 bytes gives
  // from 8192 and to 12288, which is one page.
  const std::uintptr_t from = round_up(at, page), to = (at + memory.size()) / page * page;
  // A span holding no whole page asks for nothing and counts as success.
  return to <= from || madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
#else
  return false;
#endif
}

Memory::Memory(Memory&& o) noexcept
    : data_(std::exchange(o.data_, nullptr)), bytes_(std::exchange(o.bytes_, 0)) {}

Memory& Memory::operator=(Memory&& o) noexcept {
  if (this != &o) {
    this->~Memory();
    data_ = std::exchange(o.data_, nullptr);
    bytes_ = std::exchange(o.bytes_, 0);
  }
  return *this;
}

Memory::~Memory() {
  if (data_) mem_free(data_, bytes_);
  data_ = nullptr;
}

void Memory::reserve(std::size_t bytes) {
  if (!try_reserve(bytes)) out_of_memory();
}

bool Memory::try_reserve(std::size_t bytes) {
  if (bytes <= bytes_) return true;
  // In the mapped build, 5000 bytes round up to 8192; bytes_ records the rounded size.
  std::size_t size = mem_size(bytes);
  void* p = mem_grow(data_, bytes_, size);
  if (!p) return false;
  data_ = p;
  bytes_ = size;
  return true;
}

void Memory::fit(std::size_t bytes) {
  if (data_) bytes_ = mem_fit(data_, bytes_, bytes);
}

}  // namespace frame
