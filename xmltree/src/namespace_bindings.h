// The prefixes in scope while a document is read, and the stack of open elements that undoes
// each element's declarations at its end tag.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace svgfill::xmltree {

class NamespaceBindings {
 public:
  // Binds `prefix` (empty: the default namespace) to `uri`, remembering what it replaced.
  void bind(std::string_view prefix, std::string_view uri);
  // Opens an element written as prefix:local (prefix empty when it had none), above the undo
  // records of its own declarations.
  void pushElement(std::string_view prefix, std::string_view local);

  [[nodiscard]] bool hasOpenElement() const noexcept { return openElements_ > 0; }
  // The innermost open element's name as written; only while hasOpenElement().
  [[nodiscard]] std::string_view openPrefix() const;
  [[nodiscard]] std::string_view openLocal() const;
  // Closes the innermost element and restores the bindings its declarations replaced.
  void popElement();

  // The namespace bound to `prefix`, or null when it is bound to nothing.
  [[nodiscard]] const std::string* lookup(std::string_view prefix) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
      return std::hash<std::string_view>{}(s);
    }
  };
  enum class RecordKind : unsigned char { Element, UndoBound, UndoUnbound };
  struct Record {
    RecordKind kind;
    std::size_t offset;  // into text_: first string, then second
    std::size_t firstSize;
    std::size_t secondSize;
  };

  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> map_;
  std::vector<Record> stack_;
  std::string text_;  // the strings of the records, in stack order
  std::size_t openElements_ = 0;
};

}  // namespace svgfill::xmltree
