/*
 * Decides whether a payload may go to zint and prepares the text that zint gets. CheckPayload
 * first applies the limits shared by all kinds (not empty, not too long, valid UTF-8), then the
 * rule that the kind's traits name. Text and Code 39 payloads are passed on unchanged, while digit
 * payloads lose their check digit after it has been compared with the computed one. Refusals are
 * returned as errors with a shortened quote of the payload where it helps, and running out of
 * memory is returned the same way.
 */
#include "payload_check.h"

#include <string>

#include "svgfill/xmltree/names.h"

namespace svgfill::codes {
namespace {

// The payload as messages show it: quoted, and cut after 40 bytes (at a character's start) so
// that a long one keeps the message short.
std::string Quoted(std::string_view payload) {
  constexpr std::size_t kShown = 40;
  if (payload.size() <= kShown) return xmltree::QuoteString(payload);
  // payload[cut] is the first byte left out. If it continues a character, the cut moves back to
  // that character's first byte: one filling bytes 39 to 41 moves it from 40 to 39. The test for 0
  // matters because payloads that are not UTF-8 are quoted too.
  std::size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(payload[cut]) & 0xC0) == 0x80) --cut;
  return xmltree::QuoteString(payload.substr(0, cut)) + "... (" + std::to_string(payload.size()) +
         " bytes)";
}

bool IsDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Ten digits, 26 capitals and seven signs make up the 43.
bool IsCode39Character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '-' || c == '.' ||
         c == '$' || c == '/' || c == '+' || c == '%';
}

}  // namespace

bool IsUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    unsigned char b = *p;
    if (b < 0x80) {
      ++p;
      continue;
    }
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // C0 and C1 could only start overlong forms, so they fall through to the refusal below, as do
    // stray continuation bytes and F5 upwards.
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;   // no overlong forms
      if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;   // no overlong forms
      if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      return false;
    }
    // Must come before the reads of p[1] and beyond, which would otherwise pass the end of a text
    // cut off inside a character.
    if (static_cast<std::size_t>(end - p) < length) return false;
    if (p[1] < low || p[1] > high) return false;
    for (std::size_t i = 2; i < length; ++i) {
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    }
    p += length;
  }
  return true;
}

char Gs1CheckDigit(std::string_view digits) {
  int sum = 0;
  int weight = 3;
  // Starting from the right gives the last digit weight 3 whatever the length, so one loop serves
  // 7, 11, 12 and 13 digits.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += (*it - '0') * weight;
    weight = 4 - weight;
  }
  // For "1234567" the sum is 60, and 10 - 0 gives 10; the outer % 10 turns that into the digit 0.
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// `input` counts only when the returned error is empty: a wrong check digit is found after `input`
// has been written.
Error CheckPayload(Kind kind, std::string_view payload, std::string& input) {
  try {
    if (payload.empty()) return KindError(kind, "the payload is empty");
    if (payload.size() > kMaxPayloadBytes) {
      return KindError(kind, "the payload has " + std::to_string(payload.size()) +
                                 " bytes, more than the " + std::to_string(kMaxPayloadBytes) +
                                 " that any code holds");
    }
    if (!IsUtf8(payload)) {
      return KindError(kind, "the payload is not UTF-8: " + Quoted(payload));
    }
    const KindTraits& traits = TraitsOf(kind);
    switch (traits.rule) {
      case PayloadRule::Text:
        input.assign(payload);
        return {};
      case PayloadRule::Code39:
        for (char c : payload) {
          if (!IsCode39Character(c)) {
            return KindError(kind,
                             "the payload may hold only digits, capital letters A-Z, space "
                             "and -.$/+%, not " +
                                 Quoted(payload));
          }
        }
        input.assign(payload);
        return {};
      case PayloadRule::Digits: {
        const auto digits = static_cast<std::size_t>(traits.digits);
        if (!IsDigits(payload) || (payload.size() != digits && payload.size() != digits + 1)) {
          return KindError(kind, "the payload must be " + std::to_string(digits) + " or " +
                                     std::to_string(digits + 1) + " digits, not " +
                                     Quoted(payload));
        }
        // For ean8, "1234567" and "12345670" both leave "1234567" here; only the second has a last
        // digit to compare.
        input.assign(payload.substr(0, digits));
        if (payload.size() == digits + 1) {
          char expected = Gs1CheckDigit(input);
          if (payload.back() != expected) {
            return KindError(kind, "wrong check digit in " + Quoted(payload) +
                                       ": the last digit must be " + std::string(1, expected));
          }
        }
        return {};
      }
    }
    return KindError(kind, "no rule for the payload");
  } catch (const std::bad_alloc&) {
    return OutOfMemoryError();
  }
}

}  // namespace svgfill::codes
