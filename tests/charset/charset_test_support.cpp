/*
 * Runs a charset decoder over test bytes and puts bytes and text into forms that a failed
 * expectation can print. A test builds its input with Hex, picks the encoding with EncodingNamed,
 * decodes with DecodeWhole or DecodeInChunks and compares both sides after Render. DecodeWhole is
 * the chunked loop with an empty list of sizes, so it goes through the same contract checks. A
 * broken contract is recorded as a non-fatal failure, so the helpers still return and the calling
 * test goes on.
 */
#include "charset_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "text/utf8.h"

namespace svgfill::xmltree::charset::testing {

// The two digits of a byte must stand together: "4 1" gives 0x04 and 0x01, not 0x41. Empty text
// gives no bytes, and std::stoi throws when a pair does not start with a hex digit.
Bytes Hex(std::string_view hex) {
  Bytes bytes;
  for (std::size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    bytes.push_back(
        static_cast<unsigned char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

const Encoding& EncodingNamed(std::string_view name) {
  const Encoding* encoding = LookupEncoding(name);
  // The second condition turns away a label that resolves to an encoding of another name.
  if (encoding == nullptr || encoding->name != name) {
    ADD_FAILURE() << "no encoding named " << name;
    // Static, so that the returned reference outlives the call.
    static const Encoding kNone{"none", DecoderKind::Replacement, kNoSingleByteTable};
    return kNone;
  }
  return *encoding;
}

namespace {

void AppendToken(std::string& out, const char* token) {
  if (!out.empty()) out += ' ';
  out += token;
}

void AppendCodePoint(std::string& out, char32_t c) {
  char token[16];
  // %04X is a minimum width: U+0041 is padded, U+1F4A9 takes five digits.
  std::snprintf(token, sizeof token, "U+%04X", static_cast<unsigned>(c));
  AppendToken(out, token);
}

}  // namespace

std::string Render(std::u32string_view codePoints) {
  std::string out;
  for (char32_t c : codePoints) AppendCodePoint(out, c);
  return out;
}

std::string Render(std::string_view utf8) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* end = p + utf8.size();
  while (p != end) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(p, end, c);
    if (length == 0) {
      char token[16];
      // Only one byte is passed over, so a valid character right behind it is still recognized.
      std::snprintf(token, sizeof token, "<x%02X>", static_cast<unsigned>(*p++));
      AppendToken(out, token);
    } else {
      AppendCodePoint(out, c);
      p += length;
    }
  }
  return out;
}

// U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, which is E2 82 AC.
// Surrogates are not checked for and would be encoded the same way.
std::string ToUtf8(std::u32string_view codePoints) {
  std::string out;
  for (char32_t c : codePoints) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string DecodeWhole(const Encoding& encoding, const Bytes& input) {
  // One input byte can become three bytes of UTF-8, such as U+FFFD; the extra 4 leave room for the
  // replacement decoder's character when the input is empty.
  return DecodeInChunks(encoding, input, {}, 4 * input.size() + 4);
}

std::string DecodeInChunks(const Encoding& encoding, const Bytes& input,
                           const std::vector<std::size_t>& chunkSizes, std::size_t outputSize) {
  std::unique_ptr<Decoder> decoder = MakeDecoder(encoding);
  std::string text;
  Bytes pending;  // bytes offered but not consumed, then the next chunk
  std::vector<unsigned char> output(outputSize);
  std::size_t offset = 0;
  // One round more than there are sizes: the extra one carries the rest, even if empty, with the
  // end flag.
  for (std::size_t chunk = 0; chunk <= chunkSizes.size(); ++chunk) {
    const bool last = chunk == chunkSizes.size();
    const std::size_t size =
        last ? input.size() - offset : std::min(chunkSizes[chunk], input.size() - offset);
    pending.insert(pending.end(), input.begin() + static_cast<std::ptrdiff_t>(offset),
                   input.begin() + static_cast<std::ptrdiff_t>(offset + size));
    offset += size;
    while (true) {
      // The bytes offered in a buffer of their own size, so that a sanitizer build sees a
      // decoder that reads past them.
      const std::vector<unsigned char> offered(pending.begin(), pending.end());
      const DecodeResult result = decoder->decode(offered, output, last);
      EXPECT_LE(result.read, pending.size());
      EXPECT_LE(result.written, output.size());
      text.append(reinterpret_cast<const char*>(output.data()), result.written);
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(result.read));
      // The text is already taken out, so the same output buffer serves again before new input is
      // added.
      if (result.status == DecodeStatus::NeedOutput) {
        if (result.read == 0 && result.written == 0) {
          ADD_FAILURE() << encoding.name << ": no progress with " << output.size()
                        << " bytes of output space";
          return text;
        }
        continue;
      }
      if (result.status == DecodeStatus::NeedInput) {
        EXPECT_FALSE(last) << encoding.name << ": NeedInput with the end flag";
        EXPECT_LE(pending.size(), 3u) << encoding.name << ": too many bytes left unconsumed";
        if (last) return text;
      } else {
        EXPECT_TRUE(pending.empty()) << encoding.name << ": Done with bytes left";
        // Keeps bytes already reported as a failure from being offered again before the next
        // chunk.
        pending.clear();
      }
      break;
    }
  }
  return text;
}

}  // namespace svgfill::xmltree::charset::testing
