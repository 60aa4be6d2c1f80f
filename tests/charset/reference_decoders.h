// Slow, literal decoders for comparison: each follows the byte-at-a-time handler of the WHATWG
// Encoding Standard over a queue that bytes can be put back into, with this system's
// differences (gbk without four-byte sequences, shift_jis without the user-defined range, UTF-16
// taking two trailing surrogates together); the single-byte encodings a byte at a time through
// their tables.
#pragma once

#include <string>
#include <string_view>

#include "charset_test_support.h"

namespace svgfill::xmltree::charset::testing {

// The code points that the encoding with this canonical name decodes `input` to. Knows
// "utf-8", "gbk", "gb18030", "big5", "euc-jp", "iso-2022-jp", "shift_jis", "euc-kr", "utf-16le",
// "utf-16be", "x-user-defined" and every single-byte encoding.
std::u32string ReferenceDecode(std::string_view encoding, const Bytes& input);

}  // namespace svgfill::xmltree::charset::testing
