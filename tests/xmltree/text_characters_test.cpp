// The test of characters in the texts the reader keeps, against a plain reading of the rule:
// random texts of good and bad characters, long enough to cross blocks and buffers, in
// character data, attribute values and CDATA sections, each read through every feeding. The
// first offending character decides the message: "invalid UTF-8" or "illegal character code".
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "read_write.h"
#include "text/utf8.h"

namespace svgfill::testing {
namespace {

// The message for a text by the rule, or "" when the text is good.
std::string Refusal(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    char32_t c = 0;
    const std::size_t n = xmltree::DecodeUtf8(p, end, c);
    if (n == 0) return "invalid UTF-8";
    const bool allowed = c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) ||
                         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    if (!allowed) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      return std::string("illegal character code ") + code;
    }
    p += n;
  }
  return "";
}

// A text as written in the document, and the characters it stands for.
struct Text {
  std::string written;
  std::string characters;
};

Text RandomText(std::mt19937& random) {
  struct Piece {
    const char* written;
    const char* characters;
  };
  static const Piece kPieces[] = {{"a", "a"},
                                  {"text ", "text "},
                                  {"\xC3\xA9", "\xC3\xA9"},
                                  {"\xCE\xBA\xCF\x8C", "\xCE\xBA\xCF\x8C"},
                                  {"\xE6\x88\x91", "\xE6\x88\x91"},
                                  {"\xED\x9F\xBF", "\xED\x9F\xBF"},
                                  {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
                                  {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                                  {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
                                  {"\t", "\t"},
                                  {"\n", "\n"},
                                  {"&amp;", "&"},
                                  {"&lt;", "<"},
                                  {">", ">"},
                                  {"'", "'"},
                                  {"&#x4E2D;", "\xE4\xB8\xAD"}};
  static const std::string kFaults[] = {"\xC3",
                                        "\xE6\x88",
                                        "\xF0\x9F\x98",
                                        "\x80",
                                        "\xC0\x80",
                                        "\xED\xA0\x80",
                                        "\xF4\x90\x80\x80",
                                        "\xFF",
                                        "\xEF\xBF\xBE",
                                        "\xEF\xBF\xBF",
                                        "\x01",
                                        "\x1F"};
  Text text;
  const std::size_t length = std::uniform_int_distribution<std::size_t>(1, 3000)(random);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<std::size_t> fault(0, std::size(kFaults) - 1);
  const bool faulty = std::uniform_int_distribution<int>(0, 2)(random) != 0;
  const std::size_t faultAt = std::uniform_int_distribution<std::size_t>(0, length)(random);
  while (text.written.size() < length) {
    if (faulty && text.written.size() >= faultAt && text.written.size() < faultAt + 4) {
      text.written += kFaults[fault(random)];
    }
    const Piece& p = kPieces[piece(random)];
    text.written += p.written;
    text.characters += p.characters;
  }
  return text;
}

// The writer's form of character data.
std::string Escaped(const std::string& characters) {
  std::string out;
  for (char c : characters) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

TEST(TextCharacters, AreTestedAsThePlainRuleSays) {
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    const Text text = RandomText(random);
    const std::string refusal = Refusal(text.written);
    const std::string inputs[] = {"<r>" + text.written + "</r>", "<r v=\"" + text.written + "\"/>",
                                  "<r><![CDATA[" + text.written + "]]></r>"};
    for (const std::string& input : inputs) {
      SCOPED_TRACE(input.substr(0, 40));
      RoundTrip result = ReadAndWrite(input);
      if (refusal.empty()) {
        EXPECT_EQ(result.error, "");
      } else {
        // Reported where the text ends: after all of its line feeds.
        long long lines = 1;
        for (char c : text.written) lines += c == '\n';
        EXPECT_EQ(result.error,
                  "XML syntax error on line " + std::to_string(lines) + ": " + refusal);
      }
    }
    // Good character data comes out as the characters it stands for, escaped.
    if (refusal.empty()) {
      EXPECT_EQ(ReadAndWrite(inputs[0]).output,
                "<?xml version=\"1.0\"?><r>" + Escaped(text.characters) + "</r>");
    }
  }
}

}  // namespace
}  // namespace svgfill::testing
