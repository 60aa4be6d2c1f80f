// The texts of a tree: character data, CDATA sections, comments, directives, and the attribute
// lists of elements and declarations with their values. The reader writes each of them straight
// into the store as it reads it, in reading order, in blocks that the writer can hand back once it
// has written past them.
//
// A stored text is its length, then its bytes:
//   [u32 length][bytes]                      length below 2 GiB - 1
//   [u32 0xFFFFFFFF][u64 length][bytes]      longer
// The length's top bit says that the reader found nothing in the text that the writer escapes,
// so that the writer copies it whole; a text stored without it is escaped as it is written.
// An attribute list is [u32 count] followed by count entries [u32 name id][stored text]
// (attr_list.h).
//
// Blocks grow from 64 KiB to 2 MiB (the size the system can back with one huge page); a text
// that outgrows the block it was begun in moves on to a block of its own, at least twice its size,
// which grows in place as the text does. Every block ends in kScanSlack bytes that no text uses,
// so that a scan may read that far past the end of any text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tree/asan.h"
#include "simd/byte_scan.h"

namespace svgfill::xmltree {

// A stored text, read.
struct StoredText {
  std::string_view text;
  const unsigned char* next;  // the first byte after it
  bool clean = false;         // nothing in it that the writer escapes
};

inline constexpr std::uint32_t kLongText = 0xFFFFFFFF;   // the length field of the long form
inline constexpr std::uint32_t kCleanText = 0x80000000;  // the length field's mark
// The longest text of the short form.
inline constexpr std::uint64_t kMaxShortText = kCleanText - 1;

// Reads the stored text at `p`.
[[nodiscard]] inline StoredText ReadStoredText(const unsigned char* p) {
  std::uint32_t length;
  std::memcpy(&length, p, 4);
  p += 4;
  std::uint64_t size = length & ~kCleanText;
  if (length == kLongText) [[unlikely]] {
    std::memcpy(&size, p, 8);
    p += 8;
  }
  return {{reinterpret_cast<const char*>(p), static_cast<std::size_t>(size)},
          p + size,
          length != kLongText && (length & kCleanText) != 0};
}

// Appends `text` as a stored text to `out`, without the mark.
inline void AppendStoredText(std::string& out, std::string_view text) {
  unsigned char head[12];
  std::size_t headSize = 4;
  const std::uint32_t length =
      text.size() <= kMaxShortText ? static_cast<std::uint32_t>(text.size()) : kLongText;
  std::memcpy(head, &length, 4);
  if (length == kLongText) {
    const std::uint64_t size = text.size();
    std::memcpy(head + 4, &size, 8);
    headSize = 12;
  }
  out.append(reinterpret_cast<const char*>(head), headSize);
  out.append(text);
}

inline std::uint32_t ReadU32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void WriteU32(unsigned char* p, std::uint32_t v) {
  std::memcpy(p, &v, 4);
}

class TextStore {
 public:
  static constexpr std::size_t kFirstBlockSize = 64 * 1024;
  static constexpr std::size_t kMaxBlockSize = 2 * 1024 * 1024;
  // Bytes after the end of every text that a scan may read.
  static constexpr std::size_t kSlack = scan::kScanSlack;

  TextStore() = default;
  ~TextStore();
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // The one region being written: it starts at begin() and its first `used` bytes are written.
  // Reserving may move it, so writers keep offsets from begin(), not pointers.
  [[nodiscard]] unsigned char* begin() const noexcept { return region_; }
  // Starts a region at the end of the stored texts with room for `room` bytes.
  void open(std::size_t room) {
    region_ = cursor_;
    if (room > static_cast<std::size_t>(limit_ - cursor_)) [[unlikely]] {
      moveRegion(0, room);
    } else {
      Unpoison(region_, region_ + room + kSlack);
    }
  }
  // Makes room for `room` bytes after the first `used` of the region; `used` bytes are room made
  // before. (Were they not, a check of `room` against what is left would wrap around and let the
  // region run past its block: the sum cannot, since neither is near the largest size.)
  void reserve(std::size_t used, std::size_t room) {
    if (used + room > static_cast<std::size_t>(limit_ - region_)) [[unlikely]] {
      moveRegion(used, room);
    } else {
      Unpoison(region_ + used, region_ + used + room + kSlack);
    }
  }
  // Ends the region after its first `used` bytes; they are stored from now on.
  void close(std::size_t used) {
    cursor_ = region_ + used;
    Poison(cursor_ + kSlack, limit_ + kSlack);
  }

  // Stores `text` whole, in its own region; returns where the stored text begins.
  const unsigned char* store(std::string_view text);

  // Completes a stored text whose u32 length field is at region offset `lengthAt` and whose
  // bytes run from there + 4 to region offset `end`: writes the length (moving the bytes to make
  // room for the long form when needed) and returns the offset just after the text.
  // `clean`: the reader found nothing in it that the writer escapes.
  std::size_t finishText(std::size_t lengthAt, std::size_t end, bool clean = false) {
    const std::size_t length = end - lengthAt - 4;
    if (length > kMaxShortText) [[unlikely]]
      return finishLongText(lengthAt, end);
    WriteU32(region_ + lengthAt, static_cast<std::uint32_t>(length) | (clean ? kCleanText : 0));
    return end;
  }

  // The blocks in the order they were begun, for a writer that releases them.
  [[nodiscard]] std::size_t blockCount() const noexcept { return blocks_.size(); }
  [[nodiscard]] bool blockHolds(std::size_t block, const void* text) const noexcept {
    const Block& b = blocks_[block];
    const auto* t = static_cast<const unsigned char*>(text);
    return b.start != nullptr && t >= b.start && t < b.start + b.size;
  }
  // Gives the block's memory back; nothing in it may be read afterwards.
  void release(std::size_t block) noexcept;

 private:
  struct Block {
    unsigned char* start;
    std::size_t size;  // the kScanSlack bytes at its end included
  };

  void moveRegion(std::size_t used, std::size_t room);
  std::size_t finishLongText(std::size_t lengthAt, std::size_t end);
  // The sanitizer build marks the bytes no text holds, past a scan's slack, as unreadable.
#if defined(SVGFILL_ASAN)
  static void Poison(const void* from, const void* to) {
    PoisonRange(from, to);
  }
  static void Unpoison(const void* from, const void* to) {
    UnpoisonRange(from, to);
  }
  static void PoisonRange(const void* from, const void* to);
  static void UnpoisonRange(const void* from, const void* to);
#else
  static void Poison(const void*, const void*) {}
  static void Unpoison(const void*, const void*) {}
#endif

  std::vector<Block> blocks_;
  unsigned char* region_ = nullptr;
  unsigned char* cursor_ = nullptr;
  unsigned char* limit_ = nullptr;  // the end of the current block, its slack excluded
  std::size_t nextBlockSize_ = kFirstBlockSize;
};

}  // namespace svgfill::xmltree
