// SHA-256 (FIPS 180-4) of bytes given in pieces, for the manifest's checksums.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace svgfill::merge {

class Sha256 {
 public:
  Sha256() noexcept { reset(); }

  // Starts a new digest.
  void reset() noexcept;
  // Adds `bytes` to the digest; any number of pieces of any size.
  void update(std::string_view bytes) noexcept;
  // The digest of everything added since reset(), as 64 lower-case hexadecimal digits; the
  // state is then reset.
  [[nodiscard]] std::string hexDigest();

 private:
  void compress(const unsigned char* block) noexcept;

  std::array<std::uint32_t, 8> state_{};
  std::array<unsigned char, 64> block_{};
  std::size_t used_ = 0;      // bytes of block_ in use
  std::uint64_t length_ = 0;  // bytes added in all
};

// The digest of `bytes` in one call.
[[nodiscard]] std::string Sha256Hex(std::string_view bytes);

}  // namespace svgfill::merge
