// The label table and how a declared label finds its encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include "charset/charset.h"
#include "charset/charset_tables.h"

namespace svgfill::xmltree::charset {
namespace {

// One expected line of the encoding table, written out by hand and kept apart from the table
// itself, so a change there fails until the row here is changed as well.
struct EncodingRow {
  std::string_view name;
  std::size_t labels;
  DecoderKind kind;
};

// Every encoding with the number of its labels and its decoder kind.
constexpr EncodingRow kEncodingRows[] = {
    {"utf-8", 6, DecoderKind::Utf8},
    {"ibm866", 4, DecoderKind::SingleByte},
    {"iso-8859-2", 9, DecoderKind::SingleByte},
    {"iso-8859-3", 9, DecoderKind::SingleByte},
    {"iso-8859-4", 9, DecoderKind::SingleByte},
    {"iso-8859-5", 8, DecoderKind::SingleByte},
    {"iso-8859-6", 14, DecoderKind::SingleByte},
    {"iso-8859-7", 12, DecoderKind::SingleByte},
    {"iso-8859-8", 11, DecoderKind::SingleByte},
    {"iso-8859-8-i", 3, DecoderKind::SingleByte},
    {"iso-8859-10", 7, DecoderKind::SingleByte},
    {"iso-8859-13", 3, DecoderKind::SingleByte},
    {"iso-8859-14", 3, DecoderKind::SingleByte},
    {"iso-8859-15", 6, DecoderKind::SingleByte},
    {"iso-8859-16", 1, DecoderKind::SingleByte},
    {"koi8-r", 5, DecoderKind::SingleByte},
    {"koi8-u", 2, DecoderKind::SingleByte},
    {"macintosh", 4, DecoderKind::SingleByte},
    {"windows-874", 6, DecoderKind::SingleByte},
    {"windows-1250", 3, DecoderKind::SingleByte},
    {"windows-1251", 3, DecoderKind::SingleByte},
    {"windows-1252", 17, DecoderKind::SingleByte},
    {"windows-1253", 3, DecoderKind::SingleByte},
    {"windows-1254", 12, DecoderKind::SingleByte},
    {"windows-1255", 3, DecoderKind::SingleByte},
    {"windows-1256", 3, DecoderKind::SingleByte},
    {"windows-1257", 3, DecoderKind::SingleByte},
    {"windows-1258", 3, DecoderKind::SingleByte},
    {"x-mac-cyrillic", 2, DecoderKind::SingleByte},
    {"gbk", 9, DecoderKind::Gbk},
    {"gb18030", 1, DecoderKind::Gb18030},
    {"big5", 5, DecoderKind::Big5},
    {"euc-jp", 3, DecoderKind::EucJp},
    {"iso-2022-jp", 2, DecoderKind::Iso2022Jp},
    {"shift_jis", 8, DecoderKind::ShiftJis},
    {"euc-kr", 10, DecoderKind::EucKr},
    {"replacement", 6, DecoderKind::Replacement},
    {"utf-16be", 2, DecoderKind::Utf16Be},
    {"utf-16le", 7, DecoderKind::Utf16Le},
    {"x-user-defined", 1, DecoderKind::XUserDefined},
};

// Looks each row up by name and then counts its labels from the table's side, so an encoding's own
// name must work as one of its labels.
TEST(LabelTable, HasEveryEncodingWithItsLabelCountAndKind) {
  // The rows have distinct names and each must find an entry of that name, so with equal sizes no
  // entry of the table is left without a row.
  ASSERT_EQ(std::size(tables::kEncodings), std::size(kEncodingRows));
  std::size_t total = 0;
  for (const EncodingRow& row : kEncodingRows) {
    SCOPED_TRACE(row.name);
    const Encoding* encoding = LookupEncoding(row.name);
    ASSERT_NE(encoding, nullptr);
    EXPECT_EQ(encoding->name, row.name);
    EXPECT_EQ(encoding->kind, row.kind);
    // Both sides are booleans: a single-byte encoding must hold a valid table index, and an
    // encoding of another kind must hold one at or past the count.
    EXPECT_EQ(encoding->singleByteTable < tables::kSingleByteTableCount,
              row.kind == DecoderKind::SingleByte);
    // A label stores an index into kEncodings, so entries are matched by address and two encodings
    // with the same byte table stay apart.
    const auto labels = std::count_if(std::begin(tables::kLabels), std::end(tables::kLabels),
                                      [&](const tables::Label& label) {
                                        return &tables::kEncodings[label.encoding] == encoding;
                                      });
    EXPECT_EQ(static_cast<std::size_t>(labels), row.labels);
    total += row.labels;
  }
  // The rows' counts add up to the size of the label table, so together with the check of each row
  // this leaves no label that belongs to some other entry.
  EXPECT_EQ(total, 228u);
  EXPECT_EQ(std::size(tables::kLabels), 228u);
}

// Takes each label through the search and back to its own entry, then checks the order of the
// table.
TEST(LabelTable, EveryLabelFindsItsEncodingAndIsSortedForTheSearch) {
  std::set<std::string_view> seen;
  for (const tables::Label& label : tables::kLabels) {
    SCOPED_TRACE(label.label());
    // The second member of insert's result is false when the label was there before.
    EXPECT_TRUE(seen.insert(label.label()).second) << "twice";
    EXPECT_EQ(LookupEncoding(label.label()), &tables::kEncodings[label.encoding]);
  }
  // With a plain less-than, is_sorted accepts equal neighbours, so a repeated label is caught by
  // the set above and not by this check.
  EXPECT_TRUE(std::is_sorted(
      std::begin(tables::kLabels), std::end(tables::kLabels),
      [](const tables::Label& a, const tables::Label& b) { return a.label() < b.label(); }));
}

// The two encodings decode bytes alike but must remain two entries, so that the name found still
// tells them apart.
TEST(LabelTable, Iso88598IShareTheTableOfIso88598) {
  EXPECT_EQ(LookupEncoding("iso-8859-8-i")->singleByteTable,
            LookupEncoding("iso-8859-8")->singleByteTable);
  EXPECT_NE(LookupEncoding("iso-8859-8-i"), LookupEncoding("iso-8859-8"));
}

// The label is a string_view so that it can contain a NUL. The name becomes part of the test's
// name, so it must be unique and made of letters, digits and underscores.
struct LookupRow {
  const char* name;
  std::string_view label;
  const char* encoding;  // null: no encoding
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LookupRow; without it a failure would print the raw bytes of the struct.
void PrintTo(const LookupRow& row, std::ostream* out) {
  *out << row.name;
}

class LookupEncodingTest : public ::testing::TestWithParam<LookupRow> {};

// The null case has its own branch because comparing a string_view with a null const char* is
// undefined.
TEST_P(LookupEncodingTest, FindsTheEncodingOrNone) {
  const LookupRow& row = GetParam();
  const Encoding* encoding = LookupEncoding(row.label);
  if (row.encoding == nullptr) {
    // The message is evaluated just when the check fails, which is when encoding is not null, so
    // reading its name there is valid.
    EXPECT_EQ(encoding, nullptr) << "found " << encoding->name;
  } else {
    // An assertion, not an expectation, because the next check reads through the pointer.
    ASSERT_NE(encoding, nullptr);
    EXPECT_EQ(encoding->name, row.encoding);
  }
}

using namespace std::string_view_literals;

const LookupRow kLookupRows[] = {
    {"latin1", "latin1", "windows-1252"},
    {"iso_8859_1_name", "iso-8859-1", "windows-1252"},
    {"ascii", "ascii", "windows-1252"},
    {"us_ascii", "us-ascii", "windows-1252"},
    {"upper_case", "LATIN1", "windows-1252"},
    {"mixed_case", "Iso-8859-1", "windows-1252"},
    {"utf8_without_hyphen", "utf8", "utf-8"},
    {"utf8_upper_case", "UTF-8", "utf-8"},
    {"utf16_is_little_endian", "utf-16", "utf-16le"},
    {"unicode_is_little_endian", "unicode", "utf-16le"},
    {"ucs2_is_little_endian", "ucs-2", "utf-16le"},
    {"utf16be", "UTF-16BE", "utf-16be"},
    {"iso_2022_kr_is_replacement", "iso-2022-kr", "replacement"},
    {"iso_2022_cn_is_replacement", "iso-2022-cn", "replacement"},
    {"iso_2022_cn_ext_is_replacement", "iso-2022-cn-ext", "replacement"},
    {"hz_gb_2312_is_replacement", "hz-gb-2312", "replacement"},
    {"csiso2022kr_is_replacement", "csiso2022kr", "replacement"},
    {"gb2312_is_gbk", "gb2312", "gbk"},
    {"sjis", "sjis", "shift_jis"},
    {"longest_label", "csisolatinhebrew", "iso-8859-8"},
    {"blanks_around", "  latin1 ", "windows-1252"},
    {"ascii_white_space_around", "\t\n\f\r latin1\r\n", "windows-1252"},
    {"vertical_tab_is_white_space", "\vlatin1\v", "windows-1252"},
    {"no_break_space_around", "\u00A0latin1\u00A0", "windows-1252"},
    {"next_line_around", "\u0085latin1", "windows-1252"},
    {"ideographic_space_around", "\u3000latin1\u2028\u2029\u202F", "windows-1252"},
    {"ogham_space_mark_around", "\u1680latin1\u205F", "windows-1252"},
    {"capital_i_with_dot_above", "\u0130so-8859-2", "iso-8859-2"},
    {"kelvin_sign", "\u212Aoi8-r", "koi8-r"},
    {"kelvin_sign_in_the_middle", "ms_\u212Aanji", "shift_jis"},
    {"capital_i_with_dot_above_in_the_middle", "LAT\u0130N1", "windows-1252"},
    {"kelvin_sign_and_white_space", " \u212AOI8-U ", "koi8-u"},
    {"unknown", "foo", nullptr},
    {"empty", "", nullptr},
    {"blanks_only", "   ", nullptr},
    {"blank_inside", "latin 1", nullptr},
    {"white_space_inside", "lat\u00A0in1", nullptr},
    {"zero_width_space_is_not_white_space", "\u200Blatin1", nullptr},
    {"byte_order_mark_is_not_white_space", "\uFEFFlatin1", nullptr},
    {"nul_after", "latin1\0"sv, nullptr},
    {"longer_than_any_label", "latin1latin1latin1latin1", nullptr},
    {"prefix_of_a_label", "latin", nullptr},
    {"label_and_more", "latin1x", nullptr},
    {"dotless_i_lower_cases_to_itself", "lat\u0131n1", nullptr},
    {"full_width_letters_do_not_fold", "\uFF4Catin1", nullptr},
    {"invalid_utf8_byte", "latin1\xFF", nullptr},
    {"lone_continuation_byte", "\xA0latin1", nullptr},
    {"overlong_space", "\xC0\xA0latin1", nullptr},
    {"truncated_no_break_space", "latin1\xC2", nullptr},
    {"encoded_surrogate", "\xED\xA0\x80latin1", nullptr},
};

// Names each test after its row, so a failure shows the case and not just a number.
INSTANTIATE_TEST_SUITE_P(Labels, LookupEncodingTest, ::testing::ValuesIn(kLookupRows),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace svgfill::xmltree::charset
