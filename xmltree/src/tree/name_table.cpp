/*
 * Gives each distinct name of a document one small id, and each distinct triple of prefix, local
 * part and namespace an id of its own. A text is looked up first in the compile-time table, then
 * in the hash index of added names; only a miss appends an entry. Splitting a name interns its
 * parts in the same table, so entries can move meanwhile. QualifiedNames works on those ids and
 * settles the written text once per new triple, from the known table or from the parts' texts in
 * the NameTable it refers to.
 */
#include "tree/name_table.h"

#include <cstring>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <ctime>
#else
#include <chrono>
#include <random>
#endif

namespace svgfill::xmltree {

namespace {

#if defined(__linux__)
// Linux needs no C++ random device, whose string-taking set-up would pull the locale library
// into every program: the system call, the device file where the call is missing, and last the
// clock and this process's own addresses.
void RandomWords(std::uint64_t (&words)[2]) {
  // GRND_NONBLOCK makes the call fail rather than wait while the kernel's pool is not ready; a
  // failed or short call falls through to the device file.
  if (::getrandom(words, sizeof words, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof words)) {
    return;
  }
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    const ssize_t n = ::read(fd, words, sizeof words);
    ::close(fd);
    if (n == static_cast<ssize_t>(sizeof words)) return;
  }
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  words[0] = static_cast<std::uint64_t>(now.tv_nsec) ^ reinterpret_cast<std::uintptr_t>(&now);
  words[1] = static_cast<std::uint64_t>(now.tv_sec) ^
             reinterpret_cast<std::uintptr_t>(&RandomWords) ^
             static_cast<std::uint64_t>(::getpid());
}
#else
void RandomWords(std::uint64_t (&words)[2]) {
  std::random_device device;
  words[0] = (std::uint64_t{device()} << 32) ^ device();
  words[1] =
      (std::uint64_t{device()} << 32) ^ device() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
#endif

}  // namespace

HashSeed RandomHashSeed() {
  HashSeed seed;
  std::uint64_t words[2] = {0, 0};
  RandomWords(words);
  seed.a ^= words[0];
  // The set low bit makes the mixed-in word nonzero, so b always changes from its initial value.
  seed.b ^= words[1] | 1;
  return seed;
}

NameTable::NameTable(Arena& arena) : arena_(arena) {}

NameTable::Found NameTable::lookup(std::string_view text) const {
  // A known name is found without hashing; internAs uses the hash only on a miss, so the 0 goes
  // unread there.
  if (const NameId known = FindKnownName(text); known != kNoName) return {known, 0};
  const std::uint64_t hash = HashBytes(text.data(), text.size(), index_.seed());
  return {index_.find(hash, [&](std::uint32_t id) { return added(id).text == text; }), hash};
}

template <bool Copy>
NameId NameTable::internAs(std::string_view text) {
  const Found found = lookup(text);
  if (found.id != kNoName) return found.id;
  return add(Copy ? arena_.copy(text) : text, found.hash);
}

NameId NameTable::intern(std::string_view text) {
  return internAs<true>(text);
}

NameId NameTable::internKept(std::string_view text) {
  return internAs<false>(text);
}

NameId NameTable::add(std::string_view text, std::uint64_t hash) {
  // The first added name gets id 492, the next 493.
  const auto id = static_cast<NameId>(kKnownNames + added_.size());
  // The entry goes in before the index insert, whose callback reads texts by id to hash them again
  // under the seed it is given.
  added_.push_back({text, {}});
  index_.insert(hash, id, [this](std::uint32_t other, const HashSeed& seed) {
    std::string_view t = added(other).text;
    return HashBytes(t.data(), t.size(), seed);
  });
  return id;
}

void NameTable::split(NameId id) {
  const std::string_view text = added(id).text;
  // Names are short: one pass over the bytes finds the first colon and whether there is another,
  // for less than two calls of a search would cost.
  std::size_t colon = 0;
  std::size_t colons = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ':') continue;
    if (colons++ == 0) colon = i;
  }
  splitAt(id, colons, colon);
}

void NameTable::splitAt(NameId id, std::size_t colons, std::size_t colon) {
  // A copy of the view, not a reference to the entry: it stays valid when interning the prefix
  // moves the entries.
  const std::string_view text = added(id).text;
  Parts parts;
  // "a:b" gives prefix a and local part b; ":b", "a:" and "b" keep the whole name as local part,
  // with the empty prefix.
  if (colons > 1) {
    parts.manyColons = true;
    parts.local = id;
  } else if (colons == 1 && colon > 0 && colon + 1 < text.size()) {
    // The parts are views of the name's own bytes, which the arena keeps.
    parts.prefix = internKept(text.substr(0, colon));
    parts.local = internKept(text.substr(colon + 1));
  } else {
    parts.local = id;
  }
  // intern() may have moved the entries.
  added(id).facts.parts = parts;
  added(id).facts.split = true;
}

QualifiedNames::QualifiedNames(Arena& arena, const NameTable& names, Form form)
    : arena_(arena), names_(names), form_(form) {}

std::uint32_t QualifiedNames::intern(NameId prefix, NameId local, NameId space, NameId writtenAs) {
  const std::uint64_t hash = HashIds(prefix, local, space, index_.seed());
  const std::uint32_t found = index_.find(hash, [&](std::uint32_t id) {
    const QualifiedName& q = entries_[id];
    return q.prefix == prefix && q.local == local && q.space == space;
  });
  if (found != HashIndex::kNone) return found;
  // kNoName is the largest id, so a call without writtenAs goes to makeWritten. writtenAs is no
  // part of the key: a triple already present keeps the text it was added with.
  const std::string_view written =
      writtenAs < kKnownNames ? knownWritten(writtenAs) : makeWritten(prefix, local);
  const auto id = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back({prefix, local, space, written});
  index_.insert(hash, id, [this](std::uint32_t other, const HashSeed& seed) {
    const QualifiedName& q = entries_[other];
    return HashIds(q.prefix, q.local, q.space, seed);
  });
  return id;
}

std::string_view QualifiedNames::knownWritten(NameId name) const {
  return form_ == Form::Attribute ? KnownAttributeForm(name) : KnownNameText(name);
}

std::string_view QualifiedNames::makeWritten(NameId prefix, NameId local) {
  const std::string_view p = names_.text(prefix);
  const std::string_view l = names_.text(local);
  const bool attribute = form_ == Form::Attribute;
  // The 3 is the space, '=' and quote of an attribute, the 1 the colon: xlink and href as an
  // attribute take 3 + 5 + 1 + 4 = 13 bytes.
  const std::size_t size = (attribute ? 3 : 0) + p.size() + (p.empty() ? 0 : 1) + l.size();
  // The writer copies such names in whole blocks: they keep a scan's slack after them.
  char* out = static_cast<char*>(arena_.allocate(size + kWrittenSlack, 1));
  char* at = out;
  if (attribute) *at++ = ' ';
  if (!p.empty()) {
    std::memcpy(at, p.data(), p.size());
    at += p.size();
    *at++ = ':';
  }
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!l.empty()) std::memcpy(at, l.data(), l.size());
  at += l.size();
  if (attribute) {
    *at++ = '=';
    *at++ = '"';
  }
  // The view leaves out the slack, which is allocated but not written here.
  return {out, size};
}

}  // namespace svgfill::xmltree
