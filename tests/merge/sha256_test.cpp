// The manifest's SHA-256 against the FIPS 180-4 examples, and against digests of messages
// whose padding falls on each side of a block's end (55/56 bytes: the length still fits in
// the last block or needs one more; 63/64/65: a block just short, full and just over), each
// also given in pieces that cut blocks anywhere.
#include <gtest/gtest.h>

#include <string>

#include "sha256.h"

namespace svgfill::testing {
namespace {

using merge::Sha256;
using merge::Sha256Hex;

struct Vector {
  std::string message;
  const char* digest;
};

const Vector kVectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopq"
     "rsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
    {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
    {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
    {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    {std::string(65, 'x'), "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
    {std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
    {std::string(120, 'x'), "13f05a0b594787f5ecd315edc96141bd3243203d1b7d4f0836f37308b276ba98"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, KnownDigestsWholeAndInPieces) {
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.message.size());
    EXPECT_EQ(Sha256Hex(v.message), v.digest);
    for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 1000u}) {
      Sha256 digest;
      for (std::size_t at = 0; at < v.message.size(); at += piece) {
        digest.update(std::string_view(v.message).substr(at, piece));
      }
      EXPECT_EQ(digest.hexDigest(), v.digest) << "pieces of " << piece;
    }
  }
}

TEST(Sha256, DigestStartsAnew) {
  Sha256 digest;
  digest.update("abc");
  ASSERT_EQ(digest.hexDigest(), kVectors[1].digest);
  EXPECT_EQ(digest.hexDigest(), kVectors[0].digest);
  digest.update("abc");
  EXPECT_EQ(digest.hexDigest(), kVectors[1].digest);
}

}  // namespace
}  // namespace svgfill::testing
