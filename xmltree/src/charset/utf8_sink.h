// The output side shared by the decoders: UTF-8 written into a caller's fixed span, the copy of
// ASCII runs a block at a time, and the loop of the ASCII-compatible multi-byte decoders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "simd/byte_scan.h"
#include "charset/charset.h"

namespace svgfill::xmltree::charset {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Writes UTF-8 into a span and refuses a character that does not fit whole, so a decoder can
// stop before a character and resume there with the next output span.
class Utf8Sink {
 public:
  explicit Utf8Sink(std::span<unsigned char> output)
      : begin_(output.data()), next_(output.data()), end_(output.data() + output.size()) {}

  [[nodiscard]] std::size_t room() const { return static_cast<std::size_t>(end_ - next_); }
  [[nodiscard]] std::size_t written() const { return static_cast<std::size_t>(next_ - begin_); }

  // Writes the scalar value `c`, or writes nothing and returns false when it does not fit.
  [[nodiscard]] bool put(char32_t c) {
    if (c < 0x80) {
      if (next_ == end_) return false;
      *next_++ = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
      if (room() < 2) return false;
      *next_++ = static_cast<unsigned char>(0xC0 | (c >> 6));
      *next_++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      if (room() < 3) return false;
      *next_++ = static_cast<unsigned char>(0xE0 | (c >> 12));
      *next_++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      *next_++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
      if (room() < 4) return false;
      *next_++ = static_cast<unsigned char>(0xF0 | (c >> 18));
      *next_++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
      *next_++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      *next_++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    return true;
  }

  // Writes both characters, or nothing and returns false when they do not fit together.
  [[nodiscard]] bool putPair(char32_t first, char32_t second) {
    if (room() < Length(first) + Length(second)) return false;
    return put(first) && put(second);
  }

  // Copies `count` bytes that are already UTF-8; the caller has checked room().
  void putBytes(const unsigned char* bytes, std::size_t count) {
    if (count == 0) return;  // the output span may be empty, with no data pointer
    std::memcpy(next_, bytes, count);
    next_ += count;
  }

  // Copies the ASCII bytes at the start of [bytes, bytes + count), as many as fit, and returns
  // how many it copied. Where a whole block of input and of room is left, a block at a time
  // (its bytes after the run are stored too, in room the run's end leaves unused); the rest a
  // byte at a time.
  [[nodiscard]] std::size_t putAsciiRun(const unsigned char* bytes, std::size_t count) {
    return putRun(
        bytes, count, [](const scan::Block& block) { return block.high(); },
        [](unsigned char b) { return b < 0x80; });
  }

  // putAsciiRun for the bytes for which `keeps` holds, where `stops` gives the lanes of a block
  // for which it does not: the bytes that stand for themselves in some mode of a decoder.
  template <class Stops, class Keeps>
  [[nodiscard]] std::size_t putRun(const unsigned char* bytes, std::size_t count, Stops stops,
                                   Keeps keeps) {
    const std::size_t limit = count < room() ? count : room();
    std::size_t n = 0;
    while (limit - n >= scan::kBlock) {
      const scan::Block block = scan::Block::Load(bytes + n);
      const scan::Mask stop = stops(block);
      block.store(next_ + n);
      if (stop.any()) {
        n += stop.first();
        next_ += n;
        return n;
      }
      n += scan::kBlock;
    }
    while (n < limit && keeps(bytes[n])) {
      next_[n] = bytes[n];
      ++n;
    }
    next_ += n;
    return n;
  }

  // Writes the characters from U+0080 to U+FFFF that `pair(lead, trail)` gives for the two-byte
  // sequences at the start of [bytes, bytes + count), and with `kAsciiAmong` the single ASCII
  // bytes between them (spaces, punctuation), up to two ASCII bytes in a row (a run for
  // putAsciiRun), a sequence that `pair` gives a character below U+0080 for (0: one it leaves to
  // the decoder's general step), or the end of the input or of the room. Returns the bytes read.
  template <bool kAsciiAmong, class Pair>
  [[nodiscard]] std::size_t putPairs(const unsigned char* bytes, std::size_t count, Pair& pair) {
    const unsigned char* p = bytes;
    const unsigned char* const inEnd = bytes + count;
    unsigned char* out = next_;
    unsigned char* const outEnd = end_;  // a local: the stores below may alias the members
    while (true) {
      // As many sequences as are left, and as the room takes at three bytes each.
      std::size_t batch = static_cast<std::size_t>(inEnd - p) / 2;
      const std::size_t fit = static_cast<std::size_t>(outEnd - out) / 3;
      if (fit < batch) batch = fit;
      if (batch == 0) break;
      // Each step reads at most two bytes and writes at most three.
      for (; batch != 0; --batch) {
        const char32_t c = pair(p[0], p[1]);
        if (c - 0x800 < 0x10000 - 0x800) {  // the common case: three bytes
          out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
          out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
          out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
          out += 3;
        } else if (c - 0x80 < 0x800 - 0x80) {
          out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
          out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
          out += 2;
        } else if (kAsciiAmong && p[0] < 0x80 && p[1] >= 0x80) {
          *out++ = *p++;  // an ASCII byte alone (`pair` takes no ASCII lead byte)
          continue;
        } else {
          return stopPairs(out, p, bytes);
        }
        p += 2;
      }
    }
    return stopPairs(out, p, bytes);
  }

 private:
  std::size_t stopPairs(unsigned char* out, const unsigned char* p, const unsigned char* bytes) {
    next_ = out;
    return static_cast<std::size_t>(p - bytes);
  }

  static std::size_t Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  }

  unsigned char* begin_;
  unsigned char* next_;
  unsigned char* end_;
};

// The result of a decode() call that stopped after consuming `read` input bytes.
[[nodiscard]] inline DecodeResult Stop(std::size_t read, const Utf8Sink& sink,
                                       DecodeStatus status) {
  return DecodeResult{read, sink.written(), status};
}

// What one sequence that does not begin with an ASCII byte decodes to: one character, or two
// (`second` is 0 when there is only one), and the bytes they take. `consumed` 0: the input ends
// inside the sequence and more of it is needed.
struct Decoded {
  char32_t first;
  char32_t second;
  std::size_t consumed;
};

// The loop of every multi-byte decoder that keeps ASCII bytes as they are and carries no state
// between sequences: ASCII runs are copied a block at a time; runs of the two-byte sequences that
// `pair(lead, trail)` maps to a character from U+0080 to U+FFFF, with single ASCII bytes among
// them, are written straight away (the fast path: `pair` returns 0 for every sequence it does
// not take, and what it gives must be what `step` gives); every other sequence goes to
// `step(bytes, available, last)`, and its characters are written whole or not at all.
template <class Pair, class Step>
[[nodiscard]] DecodeResult DecodeAsciiCompatible(std::span<const unsigned char> input,
                                                 std::span<unsigned char> output, bool last,
                                                 Pair&& pair, Step&& step) {
  Utf8Sink sink(output);
  const unsigned char* in = input.data();
  const std::size_t n = input.size();
  std::size_t i = 0;
  while (i < n) {
    if (in[i] < 0x80) {
      const std::size_t copied = sink.putAsciiRun(in + i, n - i);
      if (copied == 0) return Stop(i, sink, DecodeStatus::NeedOutput);
      i += copied;
      continue;
    }
    i += sink.putPairs<true>(in + i, n - i, pair);
    if (i == n || in[i] < 0x80) continue;  // the end, or an ASCII run
    const Decoded d = step(in + i, n - i, last);
    if (d.consumed == 0) return Stop(i, sink, DecodeStatus::NeedInput);
    if (d.second == 0 ? !sink.put(d.first) : !sink.putPair(d.first, d.second)) {
      return Stop(i, sink, DecodeStatus::NeedOutput);
    }
    i += d.consumed;
  }
  return Stop(i, sink, DecodeStatus::Done);
}

}  // namespace svgfill::xmltree::charset
