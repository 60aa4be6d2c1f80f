#include "read/name_reader.h"

#include "text/text_check.h"

namespace svgfill::xmltree {

namespace {

constexpr bool IsNameByte(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == ':' || c == '.' || c == '-' || c >= 0x80;
}

}  // namespace

NameReader::Result NameReader::readRun(std::string_view& written) {
  const int c = cursor_.peek();
  if (c < 0) {
    noByte_ = c;
    return Result::NoByte;
  }
  if (!IsNameByte(c)) return Result::Absent;
  const unsigned char* start = cursor_.here();
  // Name bytes hold no line feed.
  std::size_t size = cursor_.skipRun(scan::NameEnds{});
  if (cursor_.available() != 0) [[likely]] {
    written = {reinterpret_cast<const char*>(start), size};
    return Result::Ok;
  }
  crossing_.assign(reinterpret_cast<const char*>(start), size);
  for (;;) {
    const int more = cursor_.refill();
    if (more < 0) {
      noByte_ = more;
      return Result::NoByte;
    }
    start = cursor_.here();
    size = cursor_.skipRun(scan::NameEnds{});
    crossing_.append(reinterpret_cast<const char*>(start), size);
    if (cursor_.available() != 0) break;
  }
  written = crossing_;
  return Result::Ok;
}

NameReader::Result NameReader::read(NameId& id, std::string_view& written) {
  if (cursor_.available() >= 48) [[likely]] {
    const unsigned char* p = cursor_.here();
    const unsigned size = RunSize(p);
    if (size - 1 < kMaxCachedName) {
      // The whole name and the byte after it lie in the block: it is taken in place, recent or
      // not, and not scanned again.
      written = {reinterpret_cast<const char*>(p), size};
      if (const CachedName* c = cached(p, size)) {
        id = c->id;
        cursor_.advance(size);
        return Result::Ok;
      }
      const Shape shape = ShapeOf(p, size);
      cursor_.advance(size);
      return add(id, written, &shape);
    }
  }
  const Result r = readRun(written);
  if (r != Result::Ok) return r;
  return add(id, written);
}

NameReader::Result NameReader::add(NameId& id, std::string_view written, const Shape* shape) {
  const NameTable::Found found = names_.lookup(written);
  id = found.id;
  if (id == kNoName || !names_.isName(id)) {
    if (shape != nullptr ? !IsXmlNameRun(written, shape->ascii) : !IsXmlNameRun(written)) {
      return Result::Invalid;
    }
    if (id == kNoName) id = names_.addNew(written, found.hash);
    names_.markName(id);
  }
  cache(written, id, shape);
  return Result::Ok;
}

void NameReader::cache(std::string_view written, NameId id, const Shape* shape) {
  if (written.size() > kMaxCachedName) return;
  // The parts are made now, for the tags that ask for them, from the shape where the block scan
  // found it; a name of more than one colon, which no tag takes, is not cached.
  const NameTable::Parts parts =
      shape != nullptr ? names_.parts(id, shape->colons, shape->firstColon) : names_.parts(id);
  if (parts.manyColons) return;
  CachedName c;
  if (shape != nullptr) {  // found by the block scan: 32 bytes are readable
    LoadWords(reinterpret_cast<const unsigned char*>(written.data()),
              static_cast<unsigned>(written.size()), c.words);
  } else {
    std::memset(c.words, 0, sizeof c.words);  // the bytes after the name must be zero
    std::memcpy(c.words, written.data(), written.size());
  }
  c.size = static_cast<std::uint32_t>(written.size());
  c.id = id;
  cache_[Slot(c.words, written.size())] = c;
}

}  // namespace svgfill::xmltree
