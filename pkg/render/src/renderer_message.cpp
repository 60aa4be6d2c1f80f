/*
 * Rewrites a parser message by finding four markers in order and joining the text between them; a
 * message without them all only loses its trailing spaces and newlines.
 */
#include "renderer_message.h"

namespace svgfill::render {

std::string RendererMessage(std::string_view message) {
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
    message.remove_suffix(1);
  }
  if (message.empty()) return "the renderer gave no reason";
  // "XML parse error: Error domain 1 code 77 on line 1 column 46 of data: Premature end ..."
  const std::size_t domain = message.find("Error domain ");
  // A search that starts at npos finds nothing, so one missing marker makes the later ones npos
  // too.
  const std::size_t line = message.find(" on line ", domain);
  const std::size_t column = message.find(" column ", line);
  const std::size_t data = message.find(" of data: ", column);
  if (domain == std::string_view::npos || line == std::string_view::npos ||
      column == std::string_view::npos || data == std::string_view::npos) {
    return std::string(message);
  }
  std::string_view before = message.substr(0, domain);
  while (before.ends_with(' ') || before.ends_with(':')) before.remove_suffix(1);
  std::string text(before);
  text += " on line ";
  // The 9, 8 and 10 here and below are the lengths of the markers " on line ", " column " and " of
  // data: ".
  text += message.substr(line + 9, column - line - 9);
  text += ", column ";
  text += message.substr(column + 8, data - column - 8);
  text += ": ";
  text += message.substr(data + 10);
  return text;
}

}  // namespace svgfill::render
