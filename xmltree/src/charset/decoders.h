// The decoder of each decoder kind; MakeDecoder picks among them. Each is defined in the file
// of its family (utf8_decoder.cpp, gb18030_decoder.cpp, ...).
#pragma once

#include <memory>

#include "charset/charset.h"

namespace svgfill::xmltree::charset {

[[nodiscard]] std::unique_ptr<Decoder> MakeUtf8Decoder();
// `utf8` holds the UTF-8 of bytes 0x80..0xFF, as a row of tables::kSingleByteUtf8 does.
[[nodiscard]] std::unique_ptr<Decoder> MakeSingleByteDecoder(const unsigned char* utf8);
[[nodiscard]] std::unique_ptr<Decoder> MakeXUserDefinedDecoder();
// gbk is gb18030 without its four-byte sequences.
[[nodiscard]] std::unique_ptr<Decoder> MakeGb18030Decoder(bool fourByteSequences);
[[nodiscard]] std::unique_ptr<Decoder> MakeBig5Decoder();
[[nodiscard]] std::unique_ptr<Decoder> MakeEucJpDecoder();
[[nodiscard]] std::unique_ptr<Decoder> MakeIso2022JpDecoder();
[[nodiscard]] std::unique_ptr<Decoder> MakeShiftJisDecoder();
[[nodiscard]] std::unique_ptr<Decoder> MakeEucKrDecoder();
[[nodiscard]] std::unique_ptr<Decoder> MakeReplacementDecoder();
[[nodiscard]] std::unique_ptr<Decoder> MakeUtf16Decoder(bool bigEndian);

}  // namespace svgfill::xmltree::charset
