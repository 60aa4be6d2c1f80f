// What each decoder makes of the byte sequences that tell its rules apart: valid text,
// malformed and unmapped sequences, sequences cut off by the end of input. Every row is also
// decoded split at each position and a byte at a time, which must not change the result.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "charset_test_support.h"

namespace svgfill::xmltree::charset {
namespace {

using testing::DecodeInChunks;
using testing::DecodeWhole;
using testing::EncodingNamed;
using testing::Hex;
using testing::Render;

// One decoding case. Both parameterized tests run for each row, so a row added to kRows is checked
// for its characters and for its splits without further code.
struct Row {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores, as gtest demands.
  const char* name;
  // Goes through EncodingNamed, which fails the test for an alias: the row has to give the
  // canonical name.
  std::string_view encoding;
  // Byte pairs as Hex reads them. It may be empty, as in replacement_without_input, where the
  // decoder still has to write a character.
  std::string_view hex;
  // A view that owns nothing, which works because the rows point at string literals. Built from a
  // plain literal it ends at the first U+0000, so a row that expects that character needs the sv
  // suffix to keep the full length.
  std::u32string_view expected;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
// Without it a failure would show the parameter as a dump of the object's bytes.
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

// Adds nothing to the gtest base; it ties the two TEST_P bodies to the one instantiation at the
// end.
class DecoderRowTest : public ::testing::TestWithParam<Row> {};

// Both sides are compared as lists of code points: for "41 E2 82" in utf-8 each must read "U+0041
// U+FFFD". Output that is not valid UTF-8 shows up as "<xNN>", so a decoder that copies a bad byte
// through cannot pass for one that replaced it.
TEST_P(DecoderRowTest, DecodesToTheExpectedCharacters) {
  const Row& row = GetParam();
  EXPECT_EQ(Render(DecodeWhole(EncodingNamed(row.encoding), Hex(row.hex))), Render(row.expected));
}

// Compares with the result of the single call and not with row.expected. A wrong mapping therefore
// fails only the test above, and a failure here points to state or leftover bytes mishandled
// between calls.
TEST_P(DecoderRowTest, GivesTheSameCharactersHoweverTheInputIsSplit) {
  const Row& row = GetParam();
  const Encoding& encoding = EncodingNamed(row.encoding);
  const testing::Bytes input = Hex(row.hex);
  const std::string whole = Render(DecodeWhole(encoding, input));
  // Both ends count: at 0 the first chunk is empty, and at input.size() all bytes arrive before
  // the end flag does. The three bytes "41 E2 82" are thus split in four ways.
  for (std::size_t at = 0; at <= input.size(); ++at) {
    SCOPED_TRACE("split at " + std::to_string(at));
    // The 0 adds a call without new bytes and without the end flag. With "41 E2 82" split at 2, a
    // decoder that leaves E2 unconsumed is offered E2 alone once more, then E2 82 with the end
    // flag, and must still give a single U+FFFD. Four bytes of output hold the longest UTF-8
    // character, and also the pair U+00CA U+0304 of big5 88 62, but not two U+FFFD, so longer
    // results have to pass through NeedOutput.
    EXPECT_EQ(Render(DecodeInChunks(encoding, input, {at, 0}, 4)), whole);
  }
  // After the single bytes comes an empty last chunk, so a sequence cut off by the end is settled
  // by the end flag alone. For empty input the list of sizes is empty too, and this is one call
  // with the flag set.
  EXPECT_EQ(Render(DecodeInChunks(encoding, input, std::vector<std::size_t>(input.size(), 1), 4)),
            whole);
}

using namespace std::string_view_literals;

// Many rows pin down how much input an error uses up. In gbk, 81 7F gives U+FFFD and then 7F as a
// character of its own, while in 81 FF 41 the FF goes with the lead and only A follows. In utf-8,
// E2 82 at the end is one U+FFFD, but E0 80 is two, since 80 cannot follow E0. State counts as
// well: in iso2022jp_failed_escape_keeps_mode, 1B 41 fails after 1B 28 4A, and 5C still comes out
// as U+00A5.
const Row kRows[] = {
    // UTF-8: valid sequences pass, each maximal subpart of an ill-formed one is one U+FFFD.
    {"utf8_valid", "utf-8", "41 C3 A9 E2 82 AC F0 9F 92 A9", U"A\u00E9\u20AC\U0001F4A9"},
    {"utf8_byte_order_mark_kept", "utf-8", "EF BB BF 41", U"\uFEFFA"},
    {"utf8_lone_continuation", "utf-8", "80 BF", U"\uFFFD\uFFFD"},
    {"utf8_overlong_two_bytes", "utf-8", "C0 80 C1 BF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"utf8_overlong_three_bytes", "utf-8", "E0 80 80 E0 9F BF",
     U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"utf8_overlong_four_bytes", "utf-8", "F0 80 80 80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"utf8_surrogate", "utf-8", "ED A0 80 ED BF BF", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"utf8_around_surrogates", "utf-8", "ED 9F BF EE 80 80", U"\uD7FF\uE000"},
    {"utf8_highest", "utf-8", "F4 8F BF BF", U"\U0010FFFF"},
    {"utf8_above_highest", "utf-8", "F4 90 80 80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"utf8_f5_to_ff", "utf-8", "F5 80 F8 88 80 80 80 FE FF",
     U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"utf8_truncated_before_ascii", "utf-8", "C2 41 E2 82 41 F0 9F 92 41",
     U"\uFFFDA\uFFFDA\uFFFDA"},
    {"utf8_truncated_at_end_two", "utf-8", "41 E2 82", U"A\uFFFD"},
    {"utf8_truncated_at_end_three", "utf-8", "F0 9F 92", U"\uFFFD"},
    {"utf8_truncated_overlong_at_end", "utf-8", "E0 80", U"\uFFFD\uFFFD"},
    {"utf8_unicode_example", "utf-8", "61 F1 80 80 E1 80 C2 62 80 63 80 BF 64",
     U"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},

    // Single-byte: the index, with U+FFFD for C1 controls and unmapped bytes.
    {"windows1252_euro", "windows-1252", "80", U"\u20AC"},
    {"windows1252_unmapped_81", "windows-1252", "81", U"\uFFFD"},
    {"windows1252_c1_8d", "windows-1252", "8D", U"\uFFFD"},
    {"windows1252_9f", "windows-1252", "9F", U"\u0178"},
    {"windows1252_e9", "windows-1252", "E9", U"\u00E9"},
    {"windows1252_ascii", "windows-1252", "00 41 7F", U"\u0000A\u007F"sv},
    {"iso88592_c1_80", "iso-8859-2", "80", U"\uFFFD"},
    {"iso88592_a1", "iso-8859-2", "A1", U"\u0104"},
    {"iso88593_unmapped_a5", "iso-8859-3", "A5", U"\uFFFD"},
    {"ibm866_80", "ibm866", "80", U"\u0410"},
    {"koi8r_c1", "koi8-r", "C1", U"\u0430"},
    {"macintosh_80", "macintosh", "80", U"\u00C4"},
    {"iso88598i_as_iso88598", "iso-8859-8-i", "E0", U"\u05D0"},

    // x-user-defined: the high half maps to U+F780..U+F7FF.
    {"x_user_defined", "x-user-defined", "41 80 FF", U"A\uF780\uF7FF"},

    // gbk and gb18030.
    {"gbk_refuses_four_bytes", "gbk", "81 30 81 30", U"\uFFFD0\uFFFD0"},
    {"gb18030_four_bytes", "gb18030", "81 30 81 30", U"\u0080"},
    {"gbk_euro_and_ff", "gbk", "80 FF", U"\u20AC\uFFFD"},
    {"gb18030_euro_and_ff", "gb18030", "80 FF", U"\u20AC\uFFFD"},
    {"gbk_two_bytes", "gbk", "81 40 A1 A1 A3 A0", U"\u4E02\u3000\u3000"},
    {"gb18030_two_bytes", "gb18030", "81 40 A1 A1", U"\u4E02\u3000"},
    {"gbk_colon_after_lead", "gbk", "81 3A", U"\uFFFD:"},
    {"gbk_ascii_trail_kept", "gbk", "81 7F", U"\uFFFD\u007F"},
    {"gbk_bad_high_trail", "gbk", "81 FF 41", U"\uFFFDA"},
    {"gbk_lead_at_end", "gbk", "41 81", U"A\uFFFD"},
    {"gbk_digit_at_end", "gbk", "81 30", U"\uFFFD0"},
    {"gb18030_last_bmp_range", "gb18030", "84 31 A4 39", U"\uFFFF"},
    {"gb18030_gap_after_bmp", "gb18030", "84 31 A5 30", U"\uFFFD"},
    {"gb18030_first_supplementary", "gb18030", "90 30 81 30", U"\U00010000"},
    {"gb18030_last_supplementary", "gb18030", "E3 32 9A 35", U"\U0010FFFF"},
    {"gb18030_past_last", "gb18030", "E3 32 9A 36", U"\uFFFD"},
    {"gb18030_pointer_7457", "gb18030", "81 35 F4 37", U"\uE7C7"},
    {"gb18030_broken_after_digit", "gb18030", "81 30 41", U"\uFFFD0A"},
    {"gb18030_broken_after_third", "gb18030", "81 30 81 41", U"\uFFFD0\u4E04"},
    {"gb18030_cut_after_digit", "gb18030", "81 30", U"\uFFFD"},
    {"gb18030_cut_after_third", "gb18030", "81 30 81", U"\uFFFD"},

    // big5.
    {"big5_two_bytes", "big5", "A4 40 41", U"\u4E00A"},
    {"big5_plane_2", "big5", "87 45", U"\U00027267"},
    {"big5_pair_1133", "big5", "88 62", U"\u00CA\u0304"},
    {"big5_pair_1135", "big5", "88 64", U"\u00CA\u030C"},
    {"big5_pair_1164", "big5", "88 A3", U"\u00EA\u0304"},
    {"big5_pair_1166", "big5", "88 A5", U"\u00EA\u030C"},
    {"big5_unmapped_ascii_trail_kept", "big5", "81 40", U"\uFFFD@"},
    {"big5_bad_high_trail", "big5", "A4 80", U"\uFFFD"},
    {"big5_single_bytes", "big5", "80 FF", U"\uFFFD\uFFFD"},
    {"big5_lead_at_end", "big5", "A4", U"\uFFFD"},

    // euc-jp, with JIS X 0212 after 0x8F.
    {"eucjp_jis0208", "euc-jp", "A4 A2", U"\u3042"},
    {"eucjp_katakana", "euc-jp", "8E A6", U"\uFF66"},
    {"eucjp_jis0212", "euc-jp", "8F B0 A1", U"\u4E02"},
    {"eucjp_jis0212_bad_third", "euc-jp", "8F A1 41", U"\uFFFDA"},
    {"eucjp_8f_bad_second", "euc-jp", "8F 41", U"\uFFFDA"},
    {"eucjp_8e_bad_second", "euc-jp", "8E E0 41", U"\uFFFDA"},
    {"eucjp_single_80", "euc-jp", "80", U"\uFFFD"},
    {"eucjp_lead_at_end", "euc-jp", "A4", U"\uFFFD"},
    {"eucjp_jis0212_cut", "euc-jp", "8F B0", U"\uFFFD"},

    // iso-2022-jp: escape sequences and modes.
    {"iso2022jp_two_byte_and_back", "iso-2022-jp", "1B 24 42 30 21 1B 28 42 41", U"\u4E9CA"},
    {"iso2022jp_jis_c_6226", "iso-2022-jp", "1B 24 40 30 21", U"\u4E9C"},
    {"iso2022jp_roman", "iso-2022-jp", "1B 28 4A 5C 7E 41", U"\u00A5\u203EA"},
    {"iso2022jp_katakana", "iso-2022-jp", "1B 28 49 21 5F 60", U"\uFF61\uFF9F\uFFFD"},
    {"iso2022jp_two_escapes_in_a_row", "iso-2022-jp", "1B 28 42 1B 28 42 41", U"\uFFFDA"},
    {"iso2022jp_escape_alone", "iso-2022-jp", "1B 28 42", U""},
    {"iso2022jp_not_an_escape", "iso-2022-jp", "1B 41", U"\uFFFDA"},
    {"iso2022jp_unknown_escape", "iso-2022-jp", "1B 24 41", U"\uFFFD$A"},
    {"iso2022jp_escape_at_end", "iso-2022-jp", "41 1B", U"A\uFFFD"},
    {"iso2022jp_half_escape_at_end", "iso-2022-jp", "1B 24", U"\uFFFD$"},
    {"iso2022jp_shift_bytes", "iso-2022-jp", "0E 41 0F 80", U"\uFFFDA\uFFFD\uFFFD"},
    {"iso2022jp_line_feed_in_two_byte", "iso-2022-jp", "1B 24 42 0A", U"\uFFFD"},
    {"iso2022jp_bad_trail_consumed", "iso-2022-jp", "1B 24 42 30 0A 30 21", U"\uFFFD\u4E9C"},
    {"iso2022jp_escape_after_lead", "iso-2022-jp", "1B 24 42 30 1B 28 42 41", U"\uFFFDA"},
    {"iso2022jp_lead_at_end", "iso-2022-jp", "1B 24 42 30", U"\uFFFD"},
    {"iso2022jp_failed_escape_keeps_mode", "iso-2022-jp", "1B 28 4A 1B 41 5C", U"\uFFFDA\u00A5"},
    {"iso2022jp_failed_escape_between_escapes", "iso-2022-jp", "1B 28 4A 1B 1B 28 42 41",
     U"\uFFFDA"},

    // shift_jis, without the user-defined range.
    {"shiftjis_two_bytes", "shift_jis", "82 A0", U"\u3042"},
    {"shiftjis_single_bytes", "shift_jis", "41 80 A1 DF", U"A\u0080\uFF61\uFF9F"},
    {"shiftjis_not_a_lead", "shift_jis", "A0 FD FE FF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"shiftjis_user_defined_f0", "shift_jis", "F0 40 41", U"\uFFFDA"},
    {"shiftjis_user_defined_f9", "shift_jis", "F9 FC", U"\uFFFD"},
    {"shiftjis_ibm_extension", "shift_jis", "FA 40", U"\u2170"},
    {"shiftjis_ascii_trail_kept", "shift_jis", "81 7F", U"\uFFFD\u007F"},
    {"shiftjis_lead_at_end", "shift_jis", "82", U"\uFFFD"},

    // euc-kr.
    {"euckr_hangul", "euc-kr", "B0 A1", U"\uAC00"},
    {"euckr_extension", "euc-kr", "81 41", U"\uAC02"},
    {"euckr_ascii_trail_kept", "euc-kr", "81 40", U"\uFFFD@"},
    {"euckr_single_bytes", "euc-kr", "80 FF", U"\uFFFD\uFFFD"},
    {"euckr_lead_at_end", "euc-kr", "B0", U"\uFFFD"},

    // UTF-16.
    {"utf16le_text", "utf-16le", "41 00 E9 00 AC 20", U"A\u00E9\u20AC"},
    {"utf16be_text", "utf-16be", "00 41 00 E9 20 AC", U"A\u00E9\u20AC"},
    {"utf16le_byte_order_mark_kept", "utf-16le", "FF FE 41 00", U"\uFEFFA"},
    {"utf16be_other_byte_order_mark", "utf-16be", "FF FE", U"\uFFFE"},
    {"utf16le_surrogate_pair", "utf-16le", "3D D8 A9 DC", U"\U0001F4A9"},
    {"utf16be_surrogate_pair", "utf-16be", "D8 3D DC A9", U"\U0001F4A9"},
    {"utf16le_two_trails_one_replacement", "utf-16le", "00 DC 00 DC 41 00", U"\uFFFDA"},
    {"utf16le_three_trails", "utf-16le", "00 DC 00 DC 00 DC", U"\uFFFD\uFFFD"},
    {"utf16le_trail_alone", "utf-16le", "00 DC 41 00", U"\uFFFDA"},
    {"utf16le_lead_alone", "utf-16le", "00 D8 41 00", U"\uFFFDA"},
    {"utf16le_lead_lead_trail", "utf-16le", "00 D8 00 D8 00 DC", U"\uFFFD\U00010000"},
    {"utf16le_trail_then_pair", "utf-16le", "00 DC 00 D8 00 DC", U"\uFFFD\U00010000"},
    {"utf16le_lead_at_end", "utf-16le", "00 D8", U"\uFFFD"},
    {"utf16le_odd_byte_at_end", "utf-16le", "41 00 42", U"A\uFFFD"},
    {"utf16le_lead_and_odd_byte_at_end", "utf-16le", "00 D8 42", U"\uFFFD\uFFFD"},

    // replacement: one U+FFFD for everything, also for nothing.
    {"replacement_with_input", "replacement", "3C 61 3E 80 FF", U"\uFFFD"},
    {"replacement_without_input", "replacement", "", U"\uFFFD"},
};

INSTANTIATE_TEST_SUITE_P(Decoders, DecoderRowTest, ::testing::ValuesIn(kRows),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace svgfill::xmltree::charset
