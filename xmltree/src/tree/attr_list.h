// An element's or a declaration's attribute list as the text store and the edits hold it:
//
//   [u32 count], then for each attribute [u32 name id][stored text of its value]
//
// (a stored text is text_store.h's [u32 length][bytes], or its long form). The one owner of these
// bytes: the tokenizer and the builder write lists through ListWriter, the edits through
// ListBuilder, and everything that reads one (the writer, the search, the node handles, the
// edits) goes through ListView and its entries. The xml:space rule over a list is here too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tree/name_table.h"
#include "tree/text_store.h"

namespace svgfill::xmltree {

// The xml:space setting of an element.
enum class SpaceSetting : std::uint32_t { Inherit = 0, Preserve = 1, Default = 2 };

// One attribute of a list, read in place.
class ListEntry {
 public:
  explicit ListEntry(const unsigned char* at) noexcept : at_(at) {}

  [[nodiscard]] NameId name() const noexcept { return ReadU32(at_); }
  [[nodiscard]] StoredText value() const noexcept { return ReadStoredText(at_ + 4); }
  // The value's length field: its length when it is short and not marked (text_store.h), as
  // the usual value's is; then its bytes are shortValue(), and the next entry begins right
  // after them.
  [[nodiscard]] std::uint32_t lengthField() const noexcept { return ReadU32(at_ + 4); }
  [[nodiscard]] const unsigned char* shortValue() const noexcept { return at_ + 8; }
  // The entry after this one, whose value is short, of `length` bytes.
  [[nodiscard]] ListEntry nextAfterShort(std::uint32_t length) const noexcept {
    return ListEntry(at_ + 8 + length);
  }
  // The entry after this one (past the last: the end of the list).
  [[nodiscard]] ListEntry next() const noexcept { return ListEntry(value().next); }
  // Where it begins, for a handle that keeps its place.
  [[nodiscard]] const unsigned char* bytes() const noexcept { return at_; }

 private:
  const unsigned char* at_;
};

// A stored list, or none.
class ListView {
 public:
  explicit ListView(const unsigned char* list) noexcept : list_(list) {}

  [[nodiscard]] std::uint32_t size() const noexcept {
    return list_ == nullptr ? 0 : ReadU32(list_);
  }
  // The first entry; only when size() is not 0.
  [[nodiscard]] ListEntry first() const noexcept { return ListEntry(list_ + 4); }

  // Calls `visit(entry, index)` for each entry in order until it returns true; returns the
  // index where it did, or size().
  template <class Visit>
  std::uint32_t find(Visit&& visit) const {
    const std::uint32_t count = size();
    if (count == 0) return 0;
    ListEntry entry = first();
    for (std::uint32_t i = 0; i < count; ++i) {
      if (visit(entry, i)) return i;
      entry = entry.next();
    }
    return count;
  }

  // The setting the list makes: its first xml:space attribute (an attribute for which
  // `isXmlSpace(name id)` holds) decides.
  template <class IsXmlSpace>
  [[nodiscard]] SpaceSetting spaceSetting(IsXmlSpace&& isXmlSpace) const {
    SpaceSetting setting = SpaceSetting::Inherit;
    find([&](ListEntry entry, std::uint32_t) {
      if (!isXmlSpace(entry.name())) return false;
      setting = SpaceSettingOf(entry.value().text);
      return true;
    });
    return setting;
  }

  // What the value of an xml:space attribute sets: "preserve" and "default", in those letters;
  // any other value leaves the setting inherited.
  [[nodiscard]] static SpaceSetting SpaceSettingOf(std::string_view value) noexcept {
    if (value == "preserve") return SpaceSetting::Preserve;
    if (value == "default") return SpaceSetting::Default;
    return SpaceSetting::Inherit;
  }

 private:
  const unsigned char* list_;
};

// A list written into the text store's open region as it is read: the count's place first,
// then each name followed by its value, which the text readers store; then the count.
struct ListWriter {
  static constexpr std::size_t kCountSize = 4;
  static constexpr std::size_t kNameSize = 4;

  // Where the first entry begins in a new region.
  static constexpr std::size_t Begin() noexcept { return kCountSize; }
  // Writes the name of the entry at `at` (with room made for it) and moves `at` to its value.
  static void PutName(unsigned char* region, std::size_t& at, NameId name) noexcept {
    WriteU32(region + at, name);
    at += kNameSize;
  }
  static void SetCount(unsigned char* region, std::uint32_t count) noexcept {
    WriteU32(region, count);
  }
  // The entry that begins at `entryAt` of the region: its name replaced, its value read.
  static void Rename(unsigned char* region, std::size_t entryAt, NameId name) noexcept {
    WriteU32(region + entryAt, name);
  }
  [[nodiscard]] static std::string_view ValueAt(const unsigned char* region,
                                                std::size_t entryAt) noexcept {
    return ReadStoredText(region + entryAt + kNameSize).text;
  }

  // A list of one attribute with a short value, written whole at `out`, which has
  // OneSize(value.size()) bytes.
  static constexpr std::size_t OneSize(std::size_t valueSize) noexcept {
    return kCountSize + kNameSize + 4 + valueSize;
  }
  static void WriteOne(unsigned char* out, NameId name, std::string_view value) noexcept {
    SetCount(out, 1);
    WriteU32(out + kCountSize, name);
    WriteU32(out + kCountSize + kNameSize, static_cast<std::uint32_t>(value.size()));
    std::memcpy(out + kCountSize + kNameSize + 4, value.data(), value.size());
  }
};

// A list made in a string, entry by entry, for the edits.
class ListBuilder {
 public:
  explicit ListBuilder(std::string& out) : out_(out) {
    out_.clear();
    appendU32(0);
  }
  void add(NameId name, std::string_view value) {
    appendU32(name);
    AppendStoredText(out_, value);
    ++count_;
  }
  // Writes the count; the list is out_'s bytes.
  void finish() { WriteU32(reinterpret_cast<unsigned char*>(out_.data()), count_); }

 private:
  void appendU32(std::uint32_t v) {
    unsigned char bytes[4];
    WriteU32(bytes, v);
    out_.append(reinterpret_cast<const char*>(bytes), 4);
  }
  std::string& out_;
  std::uint32_t count_ = 0;
};

}  // namespace svgfill::xmltree
