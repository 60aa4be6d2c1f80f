// The command line of svgfill-merge.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "svgfill/error.h"
#include "output_kind.h"
#include "svgfill/filler/action.h"

namespace svgfill::merge {

// The rows of --only: ranges of row numbers, counted as {n} counts them.
struct RowRange {
  std::uint64_t first = 1;
  std::uint64_t last = UINT64_MAX;  // UINT64_MAX for "to the end"
};

// --shard I/N: the I-th (from 1) of N contiguous slices of the rows.
struct Shard {
  std::uint64_t index = 1;
  std::uint64_t count = 1;
};

inline constexpr unsigned kMaxJobs = 256;

struct Arguments {
  bool help = false;
  bool version = false;
  std::vector<filler::Action> actions;      // --rename, --text, --attr, --hide and --show
  std::vector<std::string> actionOptions;   // the option of each action, "--hide"
  std::string templatePath;                 // "-" for standard input
  std::optional<std::string> output;        // -o FILE
  std::optional<std::string> rows;          // --rows DATA ("-" for standard input)
  std::optional<std::string> outPattern;    // --out PATTERN
  bool allowMissing = false;                // --allow-missing
  bool embedImages = false;                 // --embed-images
  bool keepGoing = false;                   // --keep-going
  bool check = false;                       // --check
  bool json = false;                        // --json (with --check)
  std::optional<char> delimiter;            // --delimiter
  std::optional<std::string> rowsEncoding;  // --rows-encoding LABEL
  std::vector<RowRange> only;               // --only LIST; empty for every row
  std::optional<OutputKind> format;         // --format KIND
  // What is written: from --format, else the extension of --out or -o; SVG for standard output
  // and for a name of -o without an extension (a device, a pipe).
  OutputKind kind = OutputKind::Svg;
  std::optional<double> dpi;              // --dpi N
  std::optional<std::string> background;  // --background COLOUR
  std::vector<std::string> fontFolders;   // --fonts DIR, each time given
  unsigned jobs = 0;                      // -j N; 0 for the default
  std::optional<Shard> shard;             // --shard I/N
  std::optional<std::string> manifest;    // --manifest FILE
};

struct ParsedArguments {
  Arguments args;
  Error err;  // a usage error: what is wrong, in one line
};

// Parses the arguments after the program's name with getopt_long: options and the template may
// come in any order, "--" ends the options, long options take their value as the next argument
// or after "=", short ones also joined ("-oFILE"). With --help or --version anywhere before
// "--", nothing else is checked.
[[nodiscard]] ParsedArguments ParseArguments(std::span<const std::string_view> argv);

// "LABEL@NAME" split at its last "@": the label and the attribute name, or false without "@".
[[nodiscard]] bool SplitLabelAndAttribute(std::string_view text, std::string_view& label,
                                          std::string_view& name);

// The action that "LABEL@NAME" names, as --attr and a column of the rows name one: NAME
// "style:PROP" sets one declaration of the style, "visible" shows or hides, any other NAME is
// an attribute.
[[nodiscard]] filler::Action ActionOfColumn(std::string_view label, std::string_view name);

// "2-10,15" as ranges; false for anything else.
[[nodiscard]] bool ParseRowRanges(std::string_view text, std::vector<RowRange>& ranges);

// The text of --help.
[[nodiscard]] std::string_view HelpText();

}  // namespace svgfill::merge
