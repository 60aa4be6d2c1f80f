// The declarations of a style attribute ("fill:#000;stroke:none"), read as CSS reads them, and
// the style written again with some of them set: every other declaration, its spelling and its
// order stay as the template had them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "svgfill/error.h"

namespace svgfill::filler {

// One declaration of a style: the property's name and the value, as offsets into the style.
struct Declaration {
  std::size_t nameBegin = 0, nameEnd = 0;
  std::size_t valueBegin = 0, valueEnd = 0;  // the value without the spaces around it
};

// The declarations of `style` in their order. Declarations end at ";" outside quotes and
// parentheses (a url(data:...;base64,...) is one value); one without a ":" is left out.
[[nodiscard]] std::vector<Declaration> ReadDeclarations(std::string_view style);

// ASCII letters compared without case, as CSS compares property names.
[[nodiscard]] bool SamePropertyName(std::string_view a, std::string_view b);

// A property name as CSS writes one: letters, digits, "-" and "_", not beginning with a digit.
[[nodiscard]] bool IsPropertyName(std::string_view name);

// Why `value` cannot stand as the value of one declaration (a ";", "{" or "}" outside quotes,
// a quote that is not closed, a line break), or empty when it can.
[[nodiscard]] std::string_view DeclarationValueProblem(std::string_view value);

// "inline" for yes, true and 1, "none" for no, false and 0 (any case of letters), "" for "";
// false for any other value.
[[nodiscard]] bool DisplayForVisibility(std::string_view value, std::string_view& display);

// The style attribute of one element with the declarations that actions set in it.
class StyleEdit {
 public:
  struct Setter {
    std::uint32_t action;
    std::string property;  // "display" for a visibility
    bool visibility = false;
  };

  StyleEdit(std::string original, std::vector<Setter> setters);
  void addSetter(Setter setter) { setters_.push_back(std::move(setter)); }
  [[nodiscard]] const std::vector<Setter>& setters() const noexcept { return setters_; }

  // The style with the actions' values (one per action, by index): each set property takes
  // the value of the last of its setters that is not empty, at every declaration of it in the
  // template; one the template lacks is added at the end, after a ";". `out`'s storage is reused.
  void compose(std::span<const std::string_view> values, std::string& out) const;

 private:
  std::string original_;
  std::vector<Declaration> declarations_;
  std::vector<Setter> setters_;
};

}  // namespace svgfill::filler
