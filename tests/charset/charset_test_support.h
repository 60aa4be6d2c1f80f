// Helpers for the character-set tests: byte strings written in hex, decoding through the
// Decoder interface as the decoding reader drives it, and code points rendered readably.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "charset/charset.h"

namespace svgfill::xmltree::charset::testing {

using Bytes = std::vector<unsigned char>;

// "81 30 ff" -> {0x81, 0x30, 0xFF}.
Bytes Hex(std::string_view hex);

// The encoding with this canonical name; fails the test when there is none.
const Encoding& EncodingNamed(std::string_view name);

// UTF-8 text -> "U+0041 U+FFFD ..." (a byte that is not UTF-8 shows as "<xNN>").
std::string Render(std::string_view utf8);
// Code points -> the same rendering.
std::string Render(std::u32string_view codePoints);
// Code points -> UTF-8.
std::string ToUtf8(std::u32string_view codePoints);

// Decodes `input` in one call with the end flag, with enough output space.
std::string DecodeWhole(const Encoding& encoding, const Bytes& input);

// Decodes `input` the way the decoding reader does: in chunks of the given sizes (the rest
// after them in one last chunk, with the end flag), each offered after the bytes that the
// decoder left unconsumed, with output spaces of `outputSize` bytes. Checks the decoder's side
// of the contract on the way: NeedInput only without the end flag and with at most three bytes
// left, Done only with all input consumed, and progress with every call.
std::string DecodeInChunks(const Encoding& encoding, const Bytes& input,
                           const std::vector<std::size_t>& chunkSizes, std::size_t outputSize);

}  // namespace svgfill::xmltree::charset::testing
