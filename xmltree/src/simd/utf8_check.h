// The test of well-formed UTF-8 and of the characters beyond ASCII that XML allows, as a state
// machine over bytes that carries from one run of text to the next: two table look-ups a byte,
// and nothing to do for runs of ASCII.
//
// Well-formed means no overlong form, no surrogate, nothing past U+10FFFF, no sequence cut short.
// Of the characters beyond ASCII, XML refuses only U+FFFE and U+FFFF; the test of ASCII control
// characters is the reader's own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace svgfill::xmltree::utf8 {

// States, each a multiple of 16 (its row in the transitions).
inline constexpr std::uint8_t kBetween = 0;        // between characters: the only good end
inline constexpr std::uint8_t kInvalid = 10 * 16;  // a byte sequence that is no UTF-8
inline constexpr std::uint8_t kU_FFFE = 11 * 16;   // U+FFFE, which XML does not allow
inline constexpr std::uint8_t kU_FFFF = 12 * 16;   // U+FFFF, likewise
// kInvalid and every state after it are final.
[[nodiscard]] constexpr bool IsRefused(std::uint8_t state) {
  return state >= kInvalid;
}

namespace detail {

// Byte classes: 0 ASCII; 1 80-8F; 2 90-9F; 3 A0-BD; 4 BE; 5 BF; 6 C0-C1 and F5-FF; 7 C2-DF;
// 8 E0; 9 E1-EC and EE; 10 ED; 11 EF; 12 F0; 13 F1-F3; 14 F4.
constexpr std::array<std::uint8_t, 256> MakeClasses() {
  std::array<std::uint8_t, 256> c{};
  auto range = [&c](std::size_t from, std::size_t to, std::uint8_t cls) {
    for (std::size_t b = from; b <= to; ++b) c[b] = cls;
  };
  range(0x80, 0x8F, 1);
  range(0x90, 0x9F, 2);
  range(0xA0, 0xBD, 3);
  range(0xBE, 0xBE, 4);
  range(0xBF, 0xBF, 5);
  range(0xC0, 0xC1, 6);
  range(0xF5, 0xFF, 6);
  range(0xC2, 0xDF, 7);
  range(0xE0, 0xE0, 8);
  range(0xE1, 0xEC, 9);
  range(0xEE, 0xEE, 9);
  range(0xED, 0xED, 10);
  range(0xEF, 0xEF, 11);
  range(0xF0, 0xF0, 12);
  range(0xF1, 0xF3, 13);
  range(0xF4, 0xF4, 14);
  return c;
}

// Rows: 0 between; 1 one continuation byte to come; 2 two; 3 three; 4 after E0 (A0-BF next);
// 5 after ED (80-9F next); 6 after F0 (90-BF next); 7 after F4 (80-8F next); 8 after EF;
// 9 after EF BF; 10 invalid; 11 U+FFFE; 12 U+FFFF.
constexpr std::array<std::uint8_t, 13 * 16> MakeTransitions() {
  std::array<std::uint8_t, 13 * 16> t{};
  auto set = [&t](std::size_t from, std::size_t cls, std::size_t to) {
    t[from * 16 + cls] = static_cast<std::uint8_t>(to * 16);
  };
  for (std::size_t row = 0; row < 13; ++row) {
    for (std::size_t cls = 0; cls < 16; ++cls) set(row, cls, row >= 10 ? row : 10);
  }
  set(0, 0, 0);
  set(0, 7, 1);
  set(0, 8, 4);
  set(0, 9, 2);
  set(0, 10, 5);
  set(0, 11, 8);
  set(0, 12, 6);
  set(0, 13, 3);
  set(0, 14, 7);
  for (std::size_t cls = 1; cls <= 5; ++cls) {
    set(1, cls, 0);
    set(2, cls, 1);
    set(3, cls, 2);
  }
  for (std::size_t cls = 3; cls <= 5; ++cls) set(4, cls, 1);
  for (std::size_t cls = 1; cls <= 2; ++cls) set(5, cls, 1);
  for (std::size_t cls = 2; cls <= 5; ++cls) set(6, cls, 2);
  set(7, 1, 2);
  for (std::size_t cls = 1; cls <= 4; ++cls) set(8, cls, 1);
  set(8, 5, 9);
  for (std::size_t cls = 1; cls <= 3; ++cls) set(9, cls, 0);
  set(9, 4, 11);
  set(9, 5, 12);
  return t;
}

inline constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();
inline constexpr std::array<std::uint8_t, 13 * 16> kTransitions = MakeTransitions();

}  // namespace detail

// The state after the `size` bytes at `p`, from `state`.
[[nodiscard]] inline std::uint8_t Check(std::uint8_t state, const unsigned char* p,
                                        std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    state = detail::kTransitions[std::size_t{state} + detail::kClasses[p[i]]];
  }
  return state;
}

}  // namespace svgfill::xmltree::utf8
