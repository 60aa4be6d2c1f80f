// Hashing for the tables a document fills (names, namespace names, qualified names), and the
// open-addressed index that maps a key's hash to its id.
//
// A document decides what goes into these tables, so it must not be able to pile its keys onto
// one chain: the hash reads every byte of a key and is keyed by a seed. The seed is fixed at
// first, so that a reading costs the same instructions every time; if an insertion ever probes
// unusually far, which ordinary keys never make happen, the index takes a random seed from the
// system and rehashes, and a document cannot know that seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

namespace svgfill::xmltree {

struct HashSeed {
  std::uint64_t a = 0x243F6A8885A308D3u;  // fixed start: digits of pi
  std::uint64_t b = 0x13198A2E03707344u;
};

// A seed nobody can predict, from the system's random source.
[[nodiscard]] HashSeed RandomHashSeed();

namespace detail {

// The high and low halves of the full product, folded: every bit of both inputs reaches the
// result.
inline std::uint64_t Mix(std::uint64_t x, std::uint64_t y) {
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 Wide;
  const Wide product = static_cast<Wide>(x) * y;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
#else
  const std::uint64_t xl = x & 0xFFFFFFFF, xh = x >> 32, yl = y & 0xFFFFFFFF, yh = y >> 32;
  const std::uint64_t ll = xl * yl, lh = xl * yh, hl = xh * yl, hh = xh * yh;
  const std::uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFF) + (hl & 0xFFFFFFFF);
  const std::uint64_t low = (mid << 32) | (ll & 0xFFFFFFFF);
  const std::uint64_t high = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
  return low ^ high;
#endif
}

inline std::uint64_t Load8(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline std::uint64_t Load4(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace detail

// Hashes all `size` bytes at `p`, reading none outside them.
[[nodiscard]] inline std::uint64_t HashBytes(const void* data, std::size_t size,
                                             const HashSeed& seed) {
  const auto* p = static_cast<const unsigned char*>(data);
  std::uint64_t lo;
  std::uint64_t hi;
  if (size <= 16) {
    // Two overlapping loads cover every byte of a short key.
    if (size >= 8) {
      lo = detail::Load8(p);
      hi = detail::Load8(p + size - 8);
    } else if (size >= 4) {
      lo = detail::Load4(p);
      hi = detail::Load4(p + size - 4);
    } else if (size > 0) {
      lo = (std::uint64_t{p[0]} << 16) | (std::uint64_t{p[size >> 1]} << 8) | p[size - 1];
      hi = 0;
    } else {
      lo = hi = 0;
    }
    return detail::Mix(lo ^ seed.a, hi ^ seed.b ^ size);
  }
  std::uint64_t h = seed.a ^ size;
  std::size_t i = 0;
  for (; i + 16 < size; i += 16) {
    h = detail::Mix(detail::Load8(p + i) ^ seed.a ^ h, detail::Load8(p + i + 8) ^ seed.b);
  }
  lo = detail::Load8(p + size - 16);
  hi = detail::Load8(p + size - 8);
  return detail::Mix(lo ^ seed.a ^ h, hi ^ seed.b ^ size);
}

// Hashes a few 32-bit ids (a qualified name's parts), keyed in the same way.
[[nodiscard]] inline std::uint64_t HashIds(std::uint32_t x, std::uint32_t y, std::uint32_t z,
                                           const HashSeed& seed) {
  const std::uint64_t first = (std::uint64_t{x} << 32) | y;
  return detail::Mix(first ^ seed.a, (std::uint64_t{z} << 1 | 1) ^ seed.b);
}

// Maps hashes to ids 0..n-1 by linear probing in a table kept at most half full. The keys
// themselves live with the caller, who tests a candidate id with `equal`.
class HashIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  // Probes beyond this many are taken as a document steering keys together.
  static constexpr std::size_t kLongProbe = 64;

  // Room for the names of a small document without growing, in the index itself: a small
  // document's tables take no allocation of their own.
  static constexpr std::size_t kInitialSlots = 256;
  HashIndex() : slots_(initial_, kInitialSlots) {}
  HashIndex(const HashIndex&) = delete;  // its slots may be its own
  HashIndex& operator=(const HashIndex&) = delete;

  [[nodiscard]] const HashSeed& seed() const noexcept { return seed_; }

  // The id whose key is the one hashed to `hash`, or kNone.
  template <class Equal>
  [[nodiscard]] std::uint32_t find(std::uint64_t hash, Equal&& equal) const {
    const std::size_t mask = slots_.size - 1;
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.id == kNone) return kNone;
      if (slot.tag == tag && equal(slot.id)) return slot.id;
    }
  }

  // Adds `id`, whose key is absent and hashed to `hash` under seed(). `rehash(id, seed)` gives
  // the hash of any id's key (this one's included) under another seed, for the rare rebuild.
  template <class Rehash>
  void insert(std::uint64_t hash, std::uint32_t id, Rehash&& rehash) {
    if ((used_ + 1) * 2 > slots_.size) {
      const std::uint64_t before = seed_.a;
      grow(rehash);
      if (seed_.a != before) hash = rehash(id, seed_);
    }
    ++used_;
    if (!place(hash, id)) {
      seed_ = RandomHashSeed();
      rebuild(slots_.size, rehash);
    }
  }

  [[nodiscard]] std::size_t size() const noexcept { return used_; }

 private:
  struct Slot {
    std::uint32_t id;  // kNone: empty
    std::uint32_t tag;
  };
  // Every byte of an empty slot is 0xFF, so a new table is filled as one block.
  struct Slots {
    explicit Slots(std::size_t n) : owned(new Slot[n]), slot(owned.get()), size(n) { clear(); }
    // Slots in storage the index keeps, not owned.
    Slots(Slot* inPlace, std::size_t n) : slot(inPlace), size(n) { clear(); }
    void clear() { std::memset(slot, 0xFF, size * sizeof(Slot)); }
    Slot& operator[](std::size_t i) { return slot[i]; }
    const Slot& operator[](std::size_t i) const { return slot[i]; }
    [[nodiscard]] std::span<const Slot> all() const { return {slot, size}; }

    std::unique_ptr<Slot[]> owned;  // null for slots in place
    Slot* slot;
    std::size_t size;
  };

  // False when the probe ran long; the id is placed all the same.
  bool place(std::uint64_t hash, std::uint32_t id) {
    const std::size_t mask = slots_.size - 1;
    std::size_t probes = 0;
    std::size_t i = hash & mask;
    while (slots_[i].id != kNone) {
      i = (i + 1) & mask;
      ++probes;
    }
    slots_[i] = {id, static_cast<std::uint32_t>(hash >> 32)};
    return probes < kLongProbe;
  }

  template <class Rehash>
  void grow(Rehash& rehash) {
    rebuild(slots_.size * 2, rehash);
  }

  // Places every id again in a table of `size` slots, under the current seed.
  template <class Rehash>
  void rebuild(std::size_t size, Rehash& rehash) {
    Slots old(size);
    std::swap(old, slots_);
    bool calm = true;
    for (const Slot& slot : old.all()) {
      if (slot.id != kNone) calm &= place(rehash(slot.id, seed_), slot.id);
    }
    if (!calm) {
      // Long chains even after the table grew: from now on, a seed the document cannot know.
      seed_ = RandomHashSeed();
      Slots again(slots_.size);
      std::swap(again, slots_);
      for (const Slot& slot : again.all()) {
        if (slot.id != kNone) place(rehash(slot.id, seed_), slot.id);
      }
    }
  }

  Slot initial_[kInitialSlots];
  Slots slots_;
  std::size_t used_ = 0;
  HashSeed seed_;
};

}  // namespace svgfill::xmltree
