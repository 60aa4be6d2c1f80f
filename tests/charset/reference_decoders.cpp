/*
 * Decodes a whole byte string to code points slowly and literally, to give tests the text they
 * expect from the real decoders. ReferenceDecode picks the decoder by encoding name. UTF-8 and the
 * multi-byte encodings are small state machines: Run feeds one byte at a time from a Queue to a
 * handler, which keeps the unfinished sequence in its members, may put bytes back to be read
 * again, and returns a Result that Run turns into text. A handler therefore serves one input and
 * starts fresh for the next. UTF-16, x-user-defined and the single-byte encodings need no such
 * state and are plain loops. The character mappings are read from the tables namespace.
 */
#include "reference_decoders.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <optional>

#include "charset/charset_tables.h"

namespace svgfill::xmltree::charset::testing {
namespace {

// Bytes travel as int, 0 to 255, so this value cannot be confused with the byte 0xFF.
constexpr int kEnd = -1;  // end-of-queue

class Queue {
 public:
  explicit Queue(const Bytes& bytes) : items_(bytes.begin(), bytes.end()) {}
  // Reading past the end gives kEnd again each time, which lets a handler report a cut-off
  // sequence first and finish on the next call.
  int read() {
    if (items_.empty()) return kEnd;
    const int item = items_.front();
    items_.pop_front();
    return item;
  }
  // The items go to the front in the order given, so the first of them is the next one read.
  // Handlers must list them in their original order.
  void restore(std::initializer_list<int> items) {
    items_.insert(items_.begin(), items.begin(), items.end());
  }

 private:
  std::deque<int> items_;
};

// Finished ends the decoding, Items adds characters, Error adds one U+FFFD and decoding goes on,
// and Continue adds nothing because more bytes are needed.
enum class Outcome { Finished, Items, Error, Continue };
struct Result {
  Outcome outcome;
  // A string and not one character, because Big5 has sequences that decode to two code points.
  std::u32string items = {};
};
const Result kFinished{Outcome::Finished};
const Result kError{Outcome::Error};
const Result kContinue{Outcome::Continue};
Result Item(char32_t c) {
  return {Outcome::Items, std::u32string(1, c)};
}

// Both ends are included. kEnd is negative, so it lies outside every byte range used here.
bool InRange(int byte, int low, int high) {
  return byte >= low && byte <= high;
}
bool IsAscii(int byte) {
  return InRange(byte, 0x00, 0x7F);
}

// The array is taken by reference so that its size bounds the pointer. An entry of 0 means that
// the pointer has no character.
template <std::size_t kSize>
std::optional<char32_t> IndexCodePoint(const std::uint16_t (&index)[kSize], long pointer) {
  if (pointer < 0 || static_cast<std::size_t>(pointer) >= kSize || index[pointer] == 0) {
    return std::nullopt;
  }
  return index[pointer];
}

std::optional<char32_t> Big5CodePoint(long pointer) {
  const std::optional<char32_t> low = IndexCodePoint(tables::kBig5, pointer);
  if (!low) return std::nullopt;
  const auto p = static_cast<std::size_t>(pointer);
  // The table has 16-bit entries, so a separate bit set tells which of them lie in plane 2:
  // pointer 1000 is bit 8 of word 31, and if it is set, 0x20000 is added. The lookup above has
  // already shown that the pointer is within the table.
  return (tables::kBig5Plane2[p / 32] >> (p % 32) & 1u) != 0 ? 0x20000 + *low : *low;
}

// Maps the pointer of a four-byte sequence. The bytes 84 31 A4 39 give 39419, the last pointer
// before the gap, and 90 30 81 30 give 189000, the first one after it.
std::optional<char32_t> RangesCodePoint(long pointer) {
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return std::nullopt;
  // One pointer is mapped apart from the ranges; the bytes 81 35 F4 37 reach it.
  if (pointer == 7457) return 0xE7C7;
  const tables::Gb18030Range* last = nullptr;
  // The last range that starts at or before the pointer wins, so the ranges must be in ascending
  // order. The first must start at 0, because pointer 0 can occur and last is used below without a
  // null check.
  for (const tables::Gb18030Range& range : tables::kGb18030Ranges) {
    if (range.pointer <= pointer) last = &range;
  }
  return last->codePoint + static_cast<char32_t>(pointer - last->pointer);
}

// The two boundaries limit the next continuation byte. They are narrower than 0x80 to 0xBF just
// after certain lead bytes, and are widened again once the second byte is accepted.
struct Utf8 {
  char32_t codePoint = 0;
  int bytesSeen = 0, bytesNeeded = 0, lowerBoundary = 0x80, upperBoundary = 0xBF;

  Result handle(Queue& queue, int byte) {
    if (byte == kEnd && bytesNeeded != 0) {
      // Clearing this is enough for the next kEnd to finish, as no more bytes can follow.
      bytesNeeded = 0;
      return kError;
    }
    if (byte == kEnd) return kFinished;
    if (bytesNeeded == 0) {
      if (IsAscii(byte)) return Item(static_cast<char32_t>(byte));
      // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
      if (InRange(byte, 0xC2, 0xDF)) {
        bytesNeeded = 1;
        codePoint = static_cast<char32_t>(byte & 0x1F);
      } else if (InRange(byte, 0xE0, 0xEF)) {
        // After 0xE0 a lower second byte would be an overlong form, and after 0xED a higher one
        // would encode a surrogate.
        if (byte == 0xE0) lowerBoundary = 0xA0;
        if (byte == 0xED) upperBoundary = 0x9F;
        bytesNeeded = 2;
        codePoint = static_cast<char32_t>(byte & 0xF);
      } else if (InRange(byte, 0xF0, 0xF4)) {
        // After 0xF0 a lower second byte would be an overlong form, and after 0xF4 a higher one
        // would pass U+10FFFF.
        if (byte == 0xF0) lowerBoundary = 0x90;
        if (byte == 0xF4) upperBoundary = 0x8F;
        bytesNeeded = 3;
        codePoint = static_cast<char32_t>(byte & 0x7);
      } else {
        return kError;
      }
      return kContinue;
    }
    if (!InRange(byte, lowerBoundary, upperBoundary)) {
      codePoint = 0, bytesNeeded = 0, bytesSeen = 0, lowerBoundary = 0x80, upperBoundary = 0xBF;
      // The unexpected byte is read again as the start of something new: E2 82 41 gives one U+FFFD
      // and then A, while ED A0 80 gives three U+FFFD.
      queue.restore({byte});
      return kError;
    }
    lowerBoundary = 0x80, upperBoundary = 0xBF;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    codePoint = (codePoint << 6) | static_cast<char32_t>(byte & 0x3F);
    if (++bytesSeen != bytesNeeded) return kContinue;
    const char32_t result = codePoint;
    codePoint = 0, bytesNeeded = 0, bytesSeen = 0;
    return Item(result);
  }
};

// Zero in first, second or third means that this byte has not been read. The handler tests them
// from third down to first, since the earlier ones are still set when a later one is. isGbk must
// stay the first member, because ReferenceDecode sets it by position.
struct Gb18030 {
  bool isGbk = false;
  int first = 0, second = 0, third = 0;

  Result handle(Queue& queue, int byte) {
    if (byte == kEnd && first == 0 && second == 0 && third == 0) return kFinished;
    if (byte == kEnd) {
      first = second = third = 0;
      return kError;
    }
    if (third != 0) {
      if (!InRange(byte, 0x30, 0x39)) {
        // Only the first byte is given up as the error: 81 30 81 41 becomes U+FFFD, then the digit
        // 0, and then 81 41 is read as a pair.
        queue.restore({second, third, byte});
        first = second = third = 0;
        return kError;
      }
      // The second and fourth bytes have 10 values each and the third has 126, so the pointer is a
      // mixed-radix number: 84 31 A4 39 is 37800 + 1260 + 350 + 9 = 39419.
      const long pointer = (first - 0x81L) * (10 * 126 * 10) + (second - 0x30L) * (10 * 126) +
                           (third - 0x81L) * 10 + byte - 0x30L;
      first = second = third = 0;
      const std::optional<char32_t> c = RangesCodePoint(pointer);
      return c ? Item(*c) : kError;
    }
    if (second != 0) {
      if (InRange(byte, 0x81, 0xFE)) {
        third = byte;
        return kContinue;
      }
      queue.restore({second, byte});
      first = second = 0;
      return kError;
    }
    if (first != 0) {
      if (InRange(byte, 0x30, 0x39)) {
        if (isGbk) {  // no four-byte sequences: the lead byte alone is the error
          first = 0;
          queue.restore({byte});
          return kError;
        }
        second = byte;
        return kContinue;
      }
      const int leading = first;
      first = 0;
      std::optional<long> pointer;
      // 0x7F is no trail byte, so the offset grows by one after it to keep pointers contiguous:
      // 0x7E gives 62 and 0x80 gives 63. That makes 190 trail bytes for each lead byte.
      const int offset = byte < 0x7F ? 0x40 : 0x41;
      if (InRange(byte, 0x40, 0x7E) || InRange(byte, 0x80, 0xFE)) {
        pointer = (leading - 0x81L) * 190 + (byte - offset);
      }
      const std::optional<char32_t> c =
          pointer ? IndexCodePoint(tables::kGb18030, *pointer) : std::nullopt;
      if (c) return Item(*c);
      // An ASCII byte after a bad lead byte is kept as a character of its own; any other byte is
      // consumed together with the lead byte under one U+FFFD.
      if (IsAscii(byte)) queue.restore({byte});
      return kError;
    }
    if (IsAscii(byte)) return Item(static_cast<char32_t>(byte));
    if (byte == 0x80) return Item(0x20AC);
    if (InRange(byte, 0x81, 0xFE)) {
      first = byte;
      return kContinue;
    }
    return kError;
  }
};

struct Big5 {
  int leading = 0;

  Result handle(Queue& queue, int byte) {
    if (byte == kEnd && leading != 0) {
      leading = 0;
      return kError;
    }
    if (byte == kEnd) return kFinished;
    if (leading != 0) {
      const int lead = leading;
      leading = 0;
      std::optional<long> pointer;
      // The trail bytes come in two blocks, 63 from 0x40 and 94 from 0xA1, which the offsets join
      // into 157 for each lead byte: 0x7E gives 62 and 0xA1 gives 63.
      const int offset = byte < 0x7F ? 0x40 : 0x62;
      if (InRange(byte, 0x40, 0x7E) || InRange(byte, 0xA1, 0xFE)) {
        pointer = (lead - 0x81L) * 157 + (byte - offset);
      }
      // Four pointers stand for a letter with a combining mark, which a table of single code
      // points cannot hold; the bytes 88 62 give 1133. An empty pointer compares unequal to each
      // of these numbers.
      if (pointer == 1133) return {Outcome::Items, U"\u00CA\u0304"};
      if (pointer == 1135) return {Outcome::Items, U"\u00CA\u030C"};
      if (pointer == 1164) return {Outcome::Items, U"\u00EA\u0304"};
      if (pointer == 1166) return {Outcome::Items, U"\u00EA\u030C"};
      const std::optional<char32_t> c = pointer ? Big5CodePoint(*pointer) : std::nullopt;
      if (c) return Item(*c);
      if (IsAscii(byte)) queue.restore({byte});
      return kError;
    }
    if (IsAscii(byte)) return Item(static_cast<char32_t>(byte));
    if (InRange(byte, 0x81, 0xFE)) {
      leading = byte;
      return kContinue;
    }
    return kError;
  }
};

// A lead byte 0x8E announces half-width katakana and 0x8F a three-byte sequence from kJis0212;
// other pairs use kJis0208.
struct EucJp {
  bool jis0212 = false;
  int leading = 0;

  Result handle(Queue& queue, int byte) {
    if (byte == kEnd && leading != 0) {
      leading = 0;
      return kError;
    }
    if (byte == kEnd) return kFinished;
    if (leading == 0x8E && InRange(byte, 0xA1, 0xDF)) {
      leading = 0;
      return Item(static_cast<char32_t>(0xFF61 - 0xA1 + byte));
    }
    if (leading == 0x8F && InRange(byte, 0xA1, 0xFE)) {
      // The second byte takes the place of 0x8F as the lead byte, and the flag remembers which
      // table to use: 8F B0 A1 ends with pointer 15 * 94 = 1410 in kJis0212.
      jis0212 = true;
      leading = byte;
      return kContinue;
    }
    if (leading != 0) {
      const int lead = leading;
      leading = 0;
      std::optional<char32_t> c;
      // The lead byte can still be 0x8E or 0x8F here if an unfitting byte followed it; c then
      // stays empty and the result is an error.
      if (InRange(lead, 0xA1, 0xFE) && InRange(byte, 0xA1, 0xFE)) {
        const long pointer = (lead - 0xA1L) * 94 + byte - 0xA1;
        c = jis0212 ? IndexCodePoint(tables::kJis0212, pointer)
                    : IndexCodePoint(tables::kJis0208, pointer);
      }
      jis0212 = false;
      if (c) return Item(*c);
      if (IsAscii(byte)) queue.restore({byte});
      return kError;
    }
    if (IsAscii(byte)) return Item(static_cast<char32_t>(byte));
    if (byte == 0x8E || byte == 0x8F || InRange(byte, 0xA1, 0xFE)) {
      leading = byte;
      return kContinue;
    }
    return kError;
  }
};

// outputState is the mode set by the last complete escape sequence, to which a broken one returns.
// output is true from a complete escape sequence until a following byte is handled as text or a
// later escape fails.
struct Iso2022Jp {
  enum State { Ascii, Roman, Katakana, LeadByte, TrailByte, EscapeStart, Escape };
  State state = Ascii, outputState = Ascii;
  int leading = 0;
  bool output = false;

  Result handle(Queue& queue, int byte) {
    switch (state) {
      case Ascii:
      case Roman:
        if (byte == 0x1B) {
          state = EscapeStart;
          return kContinue;
        }
        if (byte == kEnd) return kFinished;
        output = false;
        if (state == Roman && byte == 0x5C) return Item(0x00A5);
        if (state == Roman && byte == 0x7E) return Item(0x203E);
        // Shift-out and shift-in are errors even though they are ASCII; the escape byte was
        // handled above.
        if (IsAscii(byte) && byte != 0x0E && byte != 0x0F) {
          return Item(static_cast<char32_t>(byte));
        }
        return kError;
      case Katakana:
        if (byte == 0x1B) {
          state = EscapeStart;
          return kContinue;
        }
        if (byte == kEnd) return kFinished;
        output = false;
        if (InRange(byte, 0x21, 0x5F)) return Item(static_cast<char32_t>(0xFF61 - 0x21 + byte));
        return kError;
      case LeadByte:
        if (byte == 0x1B) {
          state = EscapeStart;
          return kContinue;
        }
        if (byte == kEnd) return kFinished;
        output = false;
        if (InRange(byte, 0x21, 0x7E)) {
          leading = byte;
          state = TrailByte;
          return kContinue;
        }
        return kError;
      case TrailByte:
        if (byte == 0x1B) {
          // The lead byte without its trail byte is the error, but the escape byte is not lost: it
          // already starts an escape sequence.
          state = EscapeStart;
          return kError;
        }
        // Set before the byte is checked, so that a bad trail byte or the end also leaves this
        // state; at the end the next kEnd then finishes.
        state = LeadByte;
        if (InRange(byte, 0x21, 0x7E)) {
          const std::optional<char32_t> c =
              IndexCodePoint(tables::kJis0208, (leading - 0x21L) * 94 + byte - 0x21);
          return c ? Item(*c) : kError;
        }
        return kError;
      case EscapeStart:
        if (byte == 0x24 || byte == 0x28) {
          leading = byte;
          state = Escape;
          return kContinue;
        }
        // The escape byte alone becomes U+FFFD, and the byte after it is read again in the mode
        // that was active before.
        if (byte != kEnd) queue.restore({byte});
        output = false;
        state = outputState;
        return kError;
      case Escape: {
        const int lead = leading;
        leading = 0;
        std::optional<State> next;
        if (lead == 0x28 && byte == 0x42) next = Ascii;
        if (lead == 0x28 && byte == 0x4A) next = Roman;
        if (lead == 0x28 && byte == 0x49) next = Katakana;
        if (lead == 0x24 && (byte == 0x40 || byte == 0x42)) next = LeadByte;
        if (next) {
          state = outputState = *next;
          // Two escape sequences with no text between them are an error, though the second still
          // takes effect: 1B 28 42 1B 28 4A gives one U+FFFD and leaves the Roman mode on.
          const bool previous = output;
          output = true;
          return previous ? kError : kContinue;
        }
        // The bytes after the escape byte are read again as text of the earlier mode; the end
        // itself need not be put back, as the empty queue returns it anyway.
        if (byte == kEnd) {
          queue.restore({lead});
        } else {
          queue.restore({lead, byte});
        }
        output = false;
        state = outputState;
        return kError;
      }
    }
    return kError;
  }
};

struct ShiftJis {
  int leading = 0;

  Result handle(Queue& queue, int byte) {
    if (byte == kEnd && leading != 0) {
      leading = 0;
      return kError;
    }
    if (byte == kEnd) return kFinished;
    if (leading != 0) {
      const int lead = leading;
      leading = 0;
      std::optional<long> pointer;
      const int offset = byte < 0x7F ? 0x40 : 0x41;
      // Lead bytes run from 0x81 to 0x9F and from 0xE0 to 0xFC. The second offset closes the gap,
      // so that 0x9F gives row 30 and 0xE0 gives row 31.
      const int leadOffset = lead < 0xA0 ? 0x81 : 0xC1;
      if (InRange(byte, 0x40, 0x7E) || InRange(byte, 0x80, 0xFC)) {
        pointer = (lead - leadOffset) * 188L + byte - offset;
      }
      // These pointers belong to the lead bytes 0xF0 to 0xF9. The trail byte is consumed even if
      // it is ASCII, so F0 40 gives a single U+FFFD and no @ after it.
      if (pointer && *pointer >= 8836 && *pointer <= 10715) return kError;  // no user-defined
      const std::optional<char32_t> c =
          pointer ? IndexCodePoint(tables::kJis0208, *pointer) : std::nullopt;
      if (c) return Item(*c);
      if (IsAscii(byte)) queue.restore({byte});
      return kError;
    }
    if (IsAscii(byte) || byte == 0x80) return Item(static_cast<char32_t>(byte));
    if (InRange(byte, 0xA1, 0xDF)) return Item(static_cast<char32_t>(0xFF61 - 0xA1 + byte));
    if (InRange(byte, 0x81, 0x9F) || InRange(byte, 0xE0, 0xFC)) {
      leading = byte;
      return kContinue;
    }
    return kError;
  }
};

struct EucKr {
  int leading = 0;

  Result handle(Queue& queue, int byte) {
    if (byte == kEnd && leading != 0) {
      leading = 0;
      return kError;
    }
    if (byte == kEnd) return kFinished;
    if (leading != 0) {
      const int lead = leading;
      leading = 0;
      std::optional<char32_t> c;
      // The trail range has no gap, so one offset serves all 190 values; bytes within it that have
      // no character are caught by the lookup.
      if (InRange(byte, 0x41, 0xFE)) {
        c = IndexCodePoint(tables::kEucKr, (lead - 0x81L) * 190 + (byte - 0x41));
      }
      if (c) return Item(*c);
      if (IsAscii(byte)) queue.restore({byte});
      return kError;
    }
    if (IsAscii(byte)) return Item(static_cast<char32_t>(byte));
    if (InRange(byte, 0x81, 0xFE)) {
      leading = byte;
      return kContinue;
    }
    return kError;
  }
};

// Runs a handler over the whole input as the standard processes a queue.
template <typename Handler>
std::u32string Run(Handler handler, const Bytes& input) {
  Queue queue(input);
  std::u32string text;
  // The loop ends because a handler with an unfinished sequence drops it on kEnd, and a later kEnd
  // then returns Finished.
  while (true) {
    const Result result = handler.handle(queue, queue.read());
    switch (result.outcome) {
      case Outcome::Finished:
        return text;
      case Outcome::Items:
        text += result.items;
        break;
      case Outcome::Error:
        text += U'\uFFFD';
        break;
      case Outcome::Continue:
        break;
    }
  }
}

// UTF-16 as this system reads it: a surrogate followed by a trailing surrogate is taken with it
// (a leading one and a trailing one make a supplementary character, two trailing ones one U+FFFD),
// any other surrogate is U+FFFD alone, and so is a single byte at the end.
std::u32string Utf16(const Bytes& input, bool bigEndian) {
  // Reads two bytes from i on, so callers must first check that both exist.
  const auto unitAt = [&](std::size_t i) {
    return bigEndian ? char32_t{input[i]} << 8 | input[i + 1]
                     : char32_t{input[i + 1]} << 8 | input[i];
  };
  const auto isTrailing = [](char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
  std::u32string text;
  std::size_t i = 0;
  for (; i + 2 <= input.size(); i += 2) {
    const char32_t unit = unitAt(i);
    if (unit < 0xD800 || unit > 0xDFFF) {
      text += unit;
    } else if (i + 4 <= input.size() && isTrailing(unitAt(i + 2))) {
      // The units D83D DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600.
      text += isTrailing(unit) ? U'\uFFFD'
                               : 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
      // Skips the second unit of the pair. A leading surrogate followed by another leading one
      // does not get here, so the second is examined on its own.
      i += 2;
    } else {
      text += U'\uFFFD';
    }
  }
  if (i < input.size()) text += U'\uFFFD';
  return text;
}

}  // namespace

// Expects the encoding's exact lower-case name, not just a label of it: utf8 would reach the
// failure at the end. A byte order mark is decoded like any other character.
std::u32string ReferenceDecode(std::string_view encoding, const Bytes& input) {
  if (encoding == "utf-8") return Run(Utf8{}, input);
  if (encoding == "gbk") return Run(Gb18030{true}, input);
  if (encoding == "gb18030") return Run(Gb18030{}, input);
  if (encoding == "big5") return Run(Big5{}, input);
  if (encoding == "euc-jp") return Run(EucJp{}, input);
  if (encoding == "iso-2022-jp") return Run(Iso2022Jp{}, input);
  if (encoding == "shift_jis") return Run(ShiftJis{}, input);
  if (encoding == "euc-kr") return Run(EucKr{}, input);
  if (encoding == "utf-16le") return Utf16(input, false);
  if (encoding == "utf-16be") return Utf16(input, true);
  if (encoding == "x-user-defined") {
    std::u32string text;
    // The upper half maps in order to U+F780 through U+F7FF.
    for (unsigned char b : input) text += b < 0x80 ? char32_t{b} : 0xF780 + (b - 0x80u);
    return text;
  }
  const Encoding* single = LookupEncoding(encoding);
  if (single != nullptr && single->kind == DecoderKind::SingleByte) {
    // The table covers just the bytes from 0x80 up, hence the subtraction below.
    const char16_t* table = tables::kSingleByte[single->singleByteTable];
    std::u32string text;
    for (unsigned char b : input) text += b < 0x80 ? char32_t{b} : char32_t{table[b - 0x80]};
    return text;
  }
  // Marks the running test as failed but goes on, which FAIL() could not do in a function that
  // returns a value.
  ADD_FAILURE() << "no reference decoder for " << encoding;
  return {};
}

}  // namespace svgfill::xmltree::charset::testing
