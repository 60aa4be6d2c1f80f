// What Draw refuses, with the messages a user sees, and the kinds it knows.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "svgfill/codes/draw.h"

namespace svgfill::codes {
namespace {

// Checks the way from a kind's name to a drawing: first that names and kinds map onto each other,
// then what Draw does with payloads on both sides of its limits. A refusal is judged by its exact
// message, which comes either from a check on the payload or from zint with the kind's name in
// front. Accepted payloads are judged by the path data or the column count, not by the shape of
// the symbol. Draw gets this same box throughout, so only kind and payload vary.
const Box kBox{0, 0, 100, 100};

TEST(Kinds, EveryNameParsesBackAndOnlyThose) {
  std::set<std::string_view> names;
  for (const KindInfo& info : Kinds()) {
    // The set's insert reports false in "second" when the name is already there, so two kinds
    // sharing a name fail here.
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
    EXPECT_FALSE(info.summary.empty()) << info.name;
    KindResult parsed = ParseKind(info.name);
    EXPECT_FALSE(parsed.err) << info.name;
    EXPECT_EQ(parsed.kind, info.kind);
    EXPECT_EQ(InfoOf(info.kind).name, info.name);
  }
  // The loop above only shows that the table agrees with itself, and a renamed kind would still
  // pass it. These literals pin the names that users type.
  for (const char* name : {"qr", "datamatrix", "code128", "ean13", "pdf417", "aztec", "code39",
                           "ean8", "upca", "itf14"}) {
    EXPECT_TRUE(names.contains(name)) << name;
  }
}

TEST(Kinds, UnknownKindNamesTheKnownOnes) {
  // Names match exactly: no folding of case, no trimming, no hyphen ignored, and no longer name
  // accepted for its beginning.
  for (std::string_view name : {"QR", "qrcode", "", " qr", "ean-13"}) {
    KindResult parsed = ParseKind(name);
    EXPECT_EQ(parsed.err.kind(), ErrorKind::InvalidArgument) << name;
  }
  EXPECT_EQ(ParseKind("QR").err.message(),
            "unknown code kind \"QR\" (known: qr datamatrix aztec pdf417 code128 code39 ean13 "
            "ean8 upca itf14)");
  // The length is given because a view made from the bare literal would end at the NUL and test
  // "q" alone. The NUL is printed as the four characters \x00, so the start of the message is 18 +
  // 1 + 6 + 1 = 26 characters, up to the closing quote.
  EXPECT_EQ(ParseKind(std::string_view("q\0r", 3)).err.message().substr(0, 26),
            "unknown code kind \"q\\x00r\"");
}

struct RefusedCase {
  Kind kind;
  std::string payload;
  const char* message;
};

TEST(Payload, RefusedWithTheReason) {
  // The check digit brings a weighted sum of the other digits up to a multiple of 10. For
  // 400638133393, with weights 1 and 3 in turn from the left, the sum is 89, so the last digit
  // must be 1 and the 2 in the table is refused.
  const RefusedCase cases[] = {
      {Kind::Qr, "", "qr: the payload is empty"},
      {Kind::Ean13, "", "ean13: the payload is empty"},
      {Kind::Ean13, "40063813339",
       "ean13: the payload must be 12 or 13 digits, not \"40063813339\""},
      {Kind::Ean13, "40063813339312",
       "ean13: the payload must be 12 or 13 digits, not \"40063813339312\""},
      {Kind::Ean13, "40063813339x",
       "ean13: the payload must be 12 or 13 digits, not \"40063813339x\""},
      {Kind::Ean13, " 400638133393",
       "ean13: the payload must be 12 or 13 digits, not \" 400638133393\""},
      {Kind::Ean13, "400638133393+12",
       "ean13: the payload must be 12 or 13 digits, not \"400638133393+12\""},
      {Kind::Ean13, "4006381333932",
       "ean13: wrong check digit in \"4006381333932\": the last digit must be 1"},
      {Kind::Ean8, "96385075", "ean8: wrong check digit in \"96385075\": the last digit must be 4"},
      {Kind::UpcA, "036000291453",
       "upca: wrong check digit in \"036000291453\": the last digit must be 2"},
      {Kind::UpcA, "3600029145", "upca: the payload must be 11 or 12 digits, not \"3600029145\""},
      {Kind::Itf14, "15400141288760",
       "itf14: wrong check digit in \"15400141288760\": the last digit must be 3"},
      {Kind::Itf14, "154001412887",
       "itf14: the payload must be 13 or 14 digits, not \"154001412887\""},
      // zint would write lower case as capitals; Code 39 has none.
      {Kind::Code39, "abc",
       "code39: the payload may hold only digits, capital letters A-Z, space and -.$/+%, not "
       "\"abc\""},
      {Kind::Code39, "A*B",
       "code39: the payload may hold only digits, capital letters A-Z, space and -.$/+%, not "
       "\"A*B\""},
      // zint's own reasons, without its numbers.
      {Kind::Code128, "日本", "code128: invalid character in input data (ISO/IEC 8859-1 only)"},
      {Kind::Code128, std::string(61, 'a'),
       "code128: input too long (60 symbol character maximum)"},
      {Kind::Code128, std::string(161, 'a'), "code128: input too long (160 character maximum)"},
      {Kind::Qr, std::string(2954, 'a'), "qr: input too long for selected error correction level"},
      {Kind::Qr, std::string(7090, '1'), "qr: input too long for selected error correction level"},
      {Kind::DataMatrix, std::string(3200, 'a'), "datamatrix: data too long to fit in symbol"},
      // Not UTF-8: a lone continuation byte, an overlong form, a surrogate, past U+10FFFF, cut.
      {Kind::Qr, "a\x80", "qr: the payload is not UTF-8: \"a\\x80\""},
      {Kind::Qr, "\xC0\xAF", "qr: the payload is not UTF-8: \"\\xc0\\xaf\""},
      {Kind::Qr, "\xED\xA0\x80", "qr: the payload is not UTF-8: \"\\xed\\xa0\\x80\""},
      {Kind::Qr, "\xF4\x90\x80\x80", "qr: the payload is not UTF-8: \"\\xf4\\x90\\x80\\x80\""},
      {Kind::Qr, "\xE2\x82", "qr: the payload is not UTF-8: \"\\xe2\\x82\""},
  };
  for (const RefusedCase& c : cases) {
    DrawResult r = Draw(c.kind, c.payload, kBox);
    EXPECT_EQ(r.err.kind(), ErrorKind::InvalidArgument) << c.message;
    EXPECT_EQ(r.err.message(), c.message);
    // A refusal must not leave part of a path behind in the result.
    EXPECT_TRUE(r.drawing.pathData.empty()) << c.message;
  }
}

TEST(Payload, LongOnesAreCutInTheMessage) {
  // Ten bytes over the 40 that a message quotes; the full size follows in brackets.
  std::string digits(50, '1');
  EXPECT_EQ(Draw(Kind::Ean13, digits, kBox).err.message(),
            "ean13: the payload must be 12 or 13 digits, not \"" + std::string(40, '1') +
                "\"... (50 bytes)");
  // The cut falls before a character, not inside it.
  std::string text = std::string(39, 'A') + "é" + "x";
  // The é takes bytes 40 and 41, so a cut after 40 bytes would split it and leave broken UTF-8 in
  // the message. The quote stops at 39 instead. The size counts bytes, not characters: 39 + 2 + 1
  // = 42.
  EXPECT_EQ(
      Draw(Kind::Code39, text, kBox).err.message(),
      "code39: the payload may hold only digits, capital letters A-Z, space and -.$/+%, not \"" +
          std::string(39, 'A') + "\"... (42 bytes)");
}

TEST(Payload, TheLongestHandedToZint) {
  // At the limit zint judges (and refuses, as no QR holds it); past it Draw does.
  std::string most(kMaxPayloadBytes, '1');
  EXPECT_EQ(Draw(Kind::Qr, most, kBox).err.message(),
            "qr: input too long for selected error correction level");
  // The message spells out 17400, so a change to kMaxPayloadBytes has to be made here as well.
  EXPECT_EQ(Draw(Kind::Qr, most + "1", kBox).err.message(),
            "qr: the payload has 17401 bytes, more than the 17400 that any code holds");
}

struct AcceptedCase {
  Kind kind;
  std::string payload;
};

// The row of zeros covers the edge of the check digit sum: a sum of 0 needs the digit 0, where a
// plain "10 minus the remainder" would give 10.
TEST(Payload, AcceptedWithOrWithoutTheCheckDigit) {
  // Numbers whose check digits are known: EAN-13 4006381333931, EAN-8 96385074, UPC-A
  // 036000291452, ITF-14 15400141288763. The same symbol either way.
  const AcceptedCase pairs[][2] = {
      {{Kind::Ean13, "400638133393"}, {Kind::Ean13, "4006381333931"}},
      {{Kind::Ean8, "9638507"}, {Kind::Ean8, "96385074"}},
      {{Kind::UpcA, "03600029145"}, {Kind::UpcA, "036000291452"}},
      {{Kind::Itf14, "1540014128876"}, {Kind::Itf14, "15400141288763"}},
      {{Kind::Ean13, "000000000000"}, {Kind::Ean13, "0000000000000"}},
  };
  for (const auto& pair : pairs) {
    DrawResult without = Draw(pair[0].kind, pair[0].payload, kBox);
    DrawResult with = Draw(pair[1].kind, pair[1].payload, kBox);
    EXPECT_FALSE(without.err) << without.err.message();
    EXPECT_FALSE(with.err) << with.err.message();
    EXPECT_EQ(without.drawing.pathData, with.drawing.pathData) << pair[1].payload;
    // Two empty paths would also compare equal, so the equality above needs this to mean anything.
    EXPECT_FALSE(with.drawing.pathData.empty());
  }
}

TEST(Payload, EveryKindDrawsATypicalPayloadAndTheLongest) {
  // The last four rows sit at the edge of refusals tested earlier: one more "a" or "1" is too long
  // for the QR rows, and 61 letters are too long for Code 128. That kind takes 120 digits because
  // it packs them in pairs, 60 symbols in all.
  const AcceptedCase cases[] = {
      {Kind::Qr, "Grüße, 日本 🙂"},
      {Kind::DataMatrix, "Grüße 🙂"},
      {Kind::Aztec, "Grüße 🙂"},
      {Kind::Pdf417, "Grüße 🙂"},
      {Kind::Code128, "Grüße-42"},
      {Kind::Code39, "CODE-39 $/+%."},
      {Kind::Ean13, "400638133393"},
      {Kind::Ean8, "9638507"},
      {Kind::UpcA, "03600029145"},
      {Kind::Itf14, "1540014128876"},
      // The longest of each side of the limits above.
      {Kind::Code128, std::string(60, 'a')},
      {Kind::Code128, std::string(120, '1')},
      {Kind::Qr, std::string(2953, 'a')},
      {Kind::Qr, std::string(7089, '1')},
  };
  for (const AcceptedCase& c : cases) {
    DrawResult r = Draw(c.kind, c.payload, kBox);
    // EXPECT rather than ASSERT lets the loop go on, so one run names all the kinds that fail.
    EXPECT_FALSE(r.err) << InfoOf(c.kind).name << ": " << r.err.message();
    EXPECT_GT(r.drawing.columns, 0);
  }
}

}  // namespace
}  // namespace svgfill::codes
