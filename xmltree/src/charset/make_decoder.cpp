// Picks the decoder for an encoding by its decoder kind.
#include "charset/charset.h"
#include "charset/charset_tables.h"
#include "charset/decoders.h"

namespace svgfill::xmltree::charset {

// Builds a new decoder that the caller owns, so state kept between calls, such as the ISO-2022-JP
// mode, belongs to one input; OpenDecodingReader passes in the encoding that LookupEncoding found.
std::unique_ptr<Decoder> MakeDecoder(const Encoding& encoding) {
  switch (encoding.kind) {
    case DecoderKind::Utf8:
      return MakeUtf8Decoder();
    case DecoderKind::SingleByte:
      // The table must hold 128 entries of four bytes, for 0x80..0xFF: the decoder's constructor
      // copies 512 bytes from it.
      return MakeSingleByteDecoder(tables::kSingleByteUtf8[encoding.singleByteTable]);
    case DecoderKind::XUserDefined:
      return MakeXUserDefinedDecoder();
    case DecoderKind::Gbk:
      // Without four-byte sequences, 0x81 0x30 gives U+FFFD for 0x81 alone, and 0x30 is read again
      // as the next character.
      return MakeGb18030Decoder(false);
    case DecoderKind::Gb18030:
      return MakeGb18030Decoder(true);
    case DecoderKind::Big5:
      return MakeBig5Decoder();
    case DecoderKind::EucJp:
      return MakeEucJpDecoder();
    case DecoderKind::Iso2022Jp:
      return MakeIso2022JpDecoder();
    case DecoderKind::ShiftJis:
      return MakeShiftJisDecoder();
    case DecoderKind::EucKr:
      return MakeEucKrDecoder();
    case DecoderKind::Replacement:
      return MakeReplacementDecoder();
    case DecoderKind::Utf16Be:
      // Both byte orders share one factory, and only this flag tells them apart.
      return MakeUtf16Decoder(true);
    case DecoderKind::Utf16Le:
      return MakeUtf16Decoder(false);
  }
  return MakeReplacementDecoder();  // not reached: the switch covers every kind
}

}  // namespace svgfill::xmltree::charset
