#include "rows_decoder.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "svgfill/xmltree/names.h"

namespace svgfill::merge {

namespace {

constexpr std::size_t kRawSize = 64 * 1024;

// The length of the UTF-8 sequence at the start of `bytes`: > 0 for a whole valid one, 0 when
// `bytes` ends before it does (and it may still be valid), -1 when it is invalid.
int Utf8SequenceLength(const unsigned char* bytes, std::size_t available) {
  const unsigned char b = bytes[0];
  if (b < 0x80) return 1;
  int length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= available) return 0;
    const unsigned char c = bytes[i];
    if (i == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return -1;
  }
  return length;
}

// Whether `bytes` are the encoding's own way of writing U+FFFD, which is text, not a fault.
bool IsReplacementCharacter(std::string_view encoding, std::span<const unsigned char> bytes) {
  auto is = [&](std::initializer_list<unsigned char> want) {
    return bytes.size() == want.size() && std::equal(want.begin(), want.end(), bytes.begin());
  };
  if (encoding == "utf-16le") return is({0xFD, 0xFF});
  if (encoding == "utf-16be") return is({0xFF, 0xFD});
  if (encoding == "gb18030") return is({0x84, 0x31, 0xA4, 0x37});
  return false;
}

bool HoldsReplacement(const unsigned char* text, std::size_t size, std::size_t& at) {
  for (std::size_t i = 0; i + 2 < size; ++i) {
    if (text[i] == 0xEF && text[i + 1] == 0xBF && text[i + 2] == 0xBD) {
      at = i;
      return true;
    }
  }
  return false;
}

}  // namespace

std::unique_ptr<RowsDecoder> RowsDecoder::Open(ByteSource& raw,
                                               const std::optional<std::string>& label,
                                               Error& err) {
  if (label) {
    if (xmltree::TextDecoder::Open(*label, err) == nullptr) {
      err = Error(ErrorKind::InvalidArgument, "--rows-encoding: " + err.message());
      return nullptr;
    }
  }
  return std::unique_ptr<RowsDecoder>(new RowsDecoder(raw, label));
}

std::string_view RowsDecoder::encodingName() const {
  return decoder_ ? decoder_->encodingName() : std::string_view("utf-8");
}

bool RowsDecoder::fillRaw() {
  if (rawEnded_ || rawError_) return false;
  if (inPos_ > 0) {
    std::memmove(in_.data(), in_.data() + inPos_, inSize_ - inPos_);
    inSize_ -= inPos_;
    inPos_ = 0;
  }
  if (inSize_ == in_.size()) return true;
  for (;;) {
    ReadResult r = raw_.read(std::span(in_).subspan(inSize_));
    inSize_ += r.count;
    if (r.err) {
      rawError_ = std::move(r.err);
      return r.count > 0;
    }
    if (r.end) rawEnded_ = true;
    if (r.count > 0) return true;
    if (rawEnded_) return false;
  }
}

// The byte-order mark, and the decoder it or the label asks for.
bool RowsDecoder::start(Error& err) {
  started_ = true;
  in_.resize(kRawSize);
  while (inSize_ < 3 && fillRaw()) {
  }
  std::string_view wanted;
  if (inSize_ >= 3 && std::memcmp(in_.data(), "\xEF\xBB\xBF", 3) == 0) {
    markLength_ = 3;
    wanted = "utf-8";
  } else if (inSize_ >= 2 && in_[0] == 0xFF && in_[1] == 0xFE) {
    markLength_ = 2;
    wanted = "utf-16le";
  } else if (inSize_ >= 2 && in_[0] == 0xFE && in_[1] == 0xFF) {
    markLength_ = 2;
    wanted = "utf-16be";
  } else if (label_) {
    wanted = *label_;
  }
  inPos_ = markLength_;
  offset_ = static_cast<std::int64_t>(markLength_);
  if (!wanted.empty()) {
    decoder_ = xmltree::TextDecoder::Open(wanted, err);
    if (err) return false;
    if (decoder_->encodingName() == "utf-8") decoder_.reset();
  }
  return true;
}

ReadResult RowsDecoder::fault() {
  return {0, false,
          Error(ErrorKind::InvalidArgument,
                "byte " + std::to_string(invalidAt_ + 1) + ": " + invalidWhat_)};
}

ReadResult RowsDecoder::read(std::span<unsigned char> buffer) {
  if (!started_) {
    Error err;
    if (!start(err)) return {0, false, std::move(err)};
  }
  if (invalid()) return fault();
  if (buffer.size() < 4) return {0, false, {}};
  if (inPos_ == inSize_ && !fillRaw()) {
    if (rawError_) return {0, false, std::move(rawError_)};
    if (!decoder_) return {0, true, {}};
  }
  return decoder_ ? decodeOther(buffer) : passUtf8(buffer);
}

ReadResult RowsDecoder::passUtf8(std::span<unsigned char> buffer) {
  // A sequence cut off by the end of what is read waits for more, unless the file ends.
  for (;;) {
    std::size_t n = 0;
    const std::size_t limit = std::min(buffer.size(), inSize_ - inPos_);
    const unsigned char* at = in_.data() + inPos_;
    while (n < limit) {
      if (at[n] < 0x80) {
        ++n;
        continue;
      }
      int length = Utf8SequenceLength(at + n, inSize_ - inPos_ - n);
      if (length < 0) {
        invalidAt_ = offset_ + static_cast<std::int64_t>(n);
        std::size_t shown = 1;
        while (shown < 4 && n + shown < inSize_ - inPos_ && (at[n + shown] & 0xC0) == 0x80) ++shown;
        invalidWhat_ =
            xmltree::QuoteString(std::string_view(reinterpret_cast<const char*>(at + n), shown)) +
            " is not UTF-8 (a file saved in another encoding needs it named, as "
            "in --rows-encoding windows-1252)";
        break;
      }
      if (length == 0 || n + static_cast<std::size_t>(length) > limit) {
        if (length == 0 && rawEnded_ && !rawError_) {
          invalidAt_ = offset_ + static_cast<std::int64_t>(n);
          invalidWhat_ = "the file ends inside a UTF-8 sequence";
        }
        break;
      }
      n += static_cast<std::size_t>(length);
    }
    if (n > 0) {
      std::memcpy(buffer.data(), at, n);
      inPos_ += n;
      offset_ += static_cast<std::int64_t>(n);
      return {n, false, {}};
    }
    if (invalid()) return fault();
    // Only the start of a sequence is left: read more behind it.
    if (!fillRaw()) {
      if (rawError_) return {0, false, std::move(rawError_)};
      if (inPos_ < inSize_) {
        invalidAt_ = offset_;
        invalidWhat_ = "the file ends inside a UTF-8 sequence";
        return fault();
      }
      return {0, true, {}};
    }
  }
}

ReadResult RowsDecoder::decodeOther(std::span<unsigned char> buffer) {
  for (;;) {
    const bool last = rawEnded_ && !rawError_;
    std::span<const unsigned char> input(in_.data() + inPos_, inSize_ - inPos_);
    xmltree::TextDecoder::Result r = decoder_->decode(input, buffer, last);
    std::size_t at = 0;
    if (HoldsReplacement(buffer.data(), r.written, at)) {
      locateReplacement(inPos_, r.read);
      if (invalid()) {
        // The text before the fault goes out first; the refinement decoded the same text.
        if (at > 0) return {at, false, {}};
        return fault();
      }
    }
    inPos_ += r.read;
    offset_ += static_cast<std::int64_t>(r.read);
    if (r.written > 0) return {r.written, false, {}};
    if (last && inPos_ == inSize_) return {0, true, {}};
    if (!fillRaw()) {
      if (rawError_) return {0, false, std::move(rawError_)};
      if (inPos_ == inSize_) return {0, true, {}};
    }
  }
}

// Finds which bytes of the chunk the decoder replaced, with a fresh decoder fed a byte at a
// time: only a chunk that decoded to U+FFFD takes this path. A U+FFFD that the encoding itself
// wrote is text and passes.
void RowsDecoder::locateReplacement(std::size_t chunkStart, std::size_t chunkLength) {
  Error err;
  std::unique_ptr<xmltree::TextDecoder> fresh =
      xmltree::TextDecoder::Open(decoder_->encodingName(), err);
  if (!fresh) return;
  const bool last = rawEnded_ && !rawError_ && chunkStart + chunkLength == inSize_;
  unsigned char out[16];
  std::size_t pending = chunkStart;
  const std::size_t end = chunkStart + chunkLength;
  for (std::size_t i = chunkStart; i < end; ++i) {
    const bool final = last && i + 1 == end;
    std::span<const unsigned char> piece(in_.data() + pending, i + 1 - pending);
    xmltree::TextDecoder::Result r = fresh->decode(piece, out, final);
    std::size_t at = 0;
    if (r.written > 0 && HoldsReplacement(out, r.written, at) &&
        !IsReplacementCharacter(decoder_->encodingName(), piece.first(r.read))) {
      invalidAt_ = offset_ + static_cast<std::int64_t>(pending - chunkStart);
      // A UTF-16 fault is one code unit; other encodings show what the decoder took.
      const std::size_t shown = std::min<std::size_t>(
          piece.size(), decoder_->encodingName().starts_with("utf-16") ? 2 : 4);
      invalidWhat_ = xmltree::QuoteString(
                         std::string_view(reinterpret_cast<const char*>(piece.data()), shown)) +
                     " is not valid " + std::string(decoder_->encodingName());
      return;
    }
    pending += r.read;
  }
}

}  // namespace svgfill::merge
