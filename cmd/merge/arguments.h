// The command line of svgfill-merge.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "svgfill/error.h"
#include "svgfill/filler/action.h"

namespace svgfill::merge {

struct Arguments {
  bool help = false;
  bool version = false;
  std::vector<filler::Action> actions;    // --rename, --text and --attr, in their order
  std::string templatePath;               // "-" for standard input
  std::optional<std::string> output;      // -o FILE
  std::optional<std::string> rows;        // --rows DATA.csv ("-" for standard input)
  std::optional<std::string> outPattern;  // --out PATTERN
};

struct ParsedArguments {
  Arguments args;
  Error err;  // a usage error: what is wrong, in one line
};

// Parses the arguments after the program's name. Options and the template may come in any
// order; "--" ends the options. Long options take their value as the next argument or after
// "=". With --help or --version anywhere before "--", nothing else is checked.
[[nodiscard]] ParsedArguments ParseArguments(std::span<const std::string_view> argv);

// "LABEL@NAME" split at its last "@": the label and the attribute name, or false without "@".
[[nodiscard]] bool SplitLabelAndAttribute(std::string_view text, std::string_view& label,
                                          std::string_view& name);

// The text of --help.
[[nodiscard]] std::string_view HelpText();

}  // namespace svgfill::merge
