/*
 * Turns the words of a command line into an Arguments value, or into the first usage error met.
 * ParseArguments looks for a request for help or the version, then walks the words with
 * getopt_long and hands the values to small parsers that check and store them. Once all words are
 * read, CheckCombination refuses options that do not go together, and ResolveKind settles what is
 * written; it must run second, since it relies on --out and -o not both being set.
 * SplitLabelAndAttribute and ActionOfColumn, which read LABEL@NAME, are open to other callers too.
 */
#include "arguments.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "svgfill/xmltree/names.h"

namespace svgfill::merge {

namespace {

using filler::Action;
using filler::ActionKind;
using xmltree::QuoteString;

// Gives a refusal its kind, InvalidArgument. Nothing is added to the message, so it has to name
// the option itself.
Error Usage(std::string message) {
  return Error(ErrorKind::InvalidArgument, std::move(message));
}

// "--text LABEL=TEXT": the first "=" ends the label.
Error ParseAction(std::string_view option, std::string_view text, Arguments& args) {
  // A value may hold further "=" signs: "a=b=c" gives the label "a" and the value "b=c". --hide
  // and --show take the whole text as their label and ignore this position.
  std::size_t eq = text.find('=');
  Action action;
  if (option == "--rename" || option == "--text") {
    if (eq == std::string_view::npos) {
      return Usage(std::string(option) + " wants " +
                   (option == "--rename" ? "LABEL=NAME" : "LABEL=TEXT") + ", not " +
                   QuoteString(text));
    }
    action.kind = option == "--rename" ? ActionKind::Rename : ActionKind::Text;
    action.label = text.substr(0, eq);
  } else if (option == "--hide" || option == "--show") {
    // This branch returns by itself because it has no "=" to cut at: in the shared code below,
    // npos + 1 wraps to 0 and the whole text would replace "no" or "yes" as the value.
    action.kind = ActionKind::Visibility;
    action.label = text;
    action.value = option == "--hide" ? "no" : "yes";
    args.actions.push_back(std::move(action));
    args.actionOptions.emplace_back(option);
    return {};
  } else {
    std::string_view label, name;
    // Only the part before the "=" is searched for "@", so the value may contain one:
    // "mail@href=a@b" gives the label "mail", the name "href" and the value "a@b".
    if (eq == std::string_view::npos || !SplitLabelAndAttribute(text.substr(0, eq), label, name)) {
      return Usage("--attr wants LABEL@NAME=VALUE, not " + QuoteString(text));
    }
    action = ActionOfColumn(label, name);
  }
  action.value = text.substr(eq + 1);
  args.actions.push_back(std::move(action));
  // actionOptions runs parallel to actions: the option at an index is the one that made the action
  // at that index, so the two must grow together.
  args.actionOptions.emplace_back(option);
  return {};
}

// Whether the slot is set, not what it holds, tells that the option was given, so an empty value
// counts as given and a second one is still refused.
Error SetOnce(std::optional<std::string>& slot, std::string_view option, std::string_view value) {
  if (slot) return Usage(std::string(option) + " is given twice");
  slot = std::string(value);
  return {};
}

// Runs after the last word has been read, so the order of options on the command line does not
// matter. The first rule broken decides the message.
Error CheckCombination(const Arguments& args) {
  if (args.rows && !args.outPattern && !args.check) {
    return Usage("--rows needs --out PATTERN to name the files");
  }
  // Together with the next test this leaves at most one of --out and -o: --out requires --rows,
  // and --rows refuses -o. ResolveKind counts on that.
  if (args.outPattern && !args.rows) return Usage("--out needs --rows DATA.csv");
  if (args.rows && args.output) {
    return Usage("-o writes one document; with --rows, --out names the files");
  }
  if (args.rows && *args.rows == "-" && args.templatePath == "-") {
    return Usage("the template and the rows cannot both be read from standard input");
  }
  if (args.json && !args.check) return Usage("--json goes with --check");
  if (!args.rows) {
    for (std::string_view option :
         {"--keep-going", "--delimiter", "--rows-encoding", "--only", "--shard", "--manifest"}) {
      // An empty list can stand for "--only not given" because ParseRowRanges succeeds only with
      // at least one range. A name added to the list above needs a branch of its own here, since
      // the last branch answers for whatever is left.
      bool given = option == "--keep-going"      ? args.keepGoing
                   : option == "--delimiter"     ? args.delimiter.has_value()
                   : option == "--rows-encoding" ? args.rowsEncoding.has_value()
                   : option == "--only"          ? !args.only.empty()
                   : option == "--shard"         ? args.shard.has_value()
                                                 : args.manifest.has_value();
      if (given) return Usage(std::string(option) + " needs --rows DATA");
    }
  }
  return {};
}

// The kind of what is written, from --format or the output's extension.
Error ResolveKind(Arguments& args) {
  // At most one of the two is set by now. With neither, and without --format, args.kind keeps the
  // value it came with.
  const std::optional<std::string>& named = args.outPattern ? args.outPattern : args.output;
  const std::string_view option = args.outPattern ? "--out" : "-o";
  // --format wins and the extension is then not looked at, so "--format png -o chart.dat" is
  // accepted and means PNG.
  if (args.format) {
    args.kind = *args.format;
  } else if (named && *named != "-") {
    if (std::optional<OutputKind> kind = KindOfExtension(*named)) {
      args.kind = *kind;
    } else if (args.outPattern || HasExtension(*named)) {
      // A name without an extension, for -o, is a device or a pipe as before: SVG.
      return Usage(std::string(option) + " " + QuoteString(*named) +
                   ": the extension names what to write, .svg, .pdf or .png (or --format "
                   "svg|pdf|png)");
    }
  }
  // These tests wait until the kind is settled, as --dpi may stand before the --format or -o that
  // decides it. PDF has a branch of its own only for a message that gives the reason.
  if (!IsDrawn(args.kind)) {
    for (std::string_view pngOption : {"--dpi", "--background"}) {
      const bool given = pngOption == "--dpi" ? args.dpi.has_value() : args.background.has_value();
      if (given) {
        return Usage(std::string(pngOption) + " goes with PNG output (.png or --format png)");
      }
    }
  } else if (args.kind == OutputKind::Pdf && (args.dpi || args.background)) {
    return Usage(std::string(args.dpi ? "--dpi" : "--background") +
                 " goes with PNG output (.png or --format png): a PDF page has the template's "
                 "size and no background");
  }
  return {};
}

// A whole number from `low` to `high`.
bool ParseWhole(std::string_view text, std::uint64_t low, std::uint64_t high, std::uint64_t& out) {
  // Eighteen digits make at most 999999999999999999, well below 2^64 (about 1.8 * 10^19), so the
  // sum below cannot overflow. Leading zeros count towards the length.
  if (text.empty() || text.size() > 18) return false;
  // The result is written before the text is known to be good, so a caller may use it only after
  // true is returned.
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return out >= low && out <= high;
}

Error ParseJobs(std::string_view value, Arguments& args) {
  std::uint64_t jobs = 0;
  // Zero stands for "not given". That is unambiguous because the range below starts at 1, so "-j
  // 0" is refused and never stored.
  if (args.jobs != 0) return Usage("-j is given twice");
  if (!ParseWhole(value, 1, kMaxJobs, jobs)) {
    return Usage("-j wants a number of threads from 1 to " + std::to_string(kMaxJobs) + ", not " +
                 QuoteString(value));
  }
  args.jobs = static_cast<unsigned>(jobs);
  return {};
}

Error ParseShard(std::string_view value, Arguments& args) {
  if (args.shard) return Usage("--shard is given twice");
  const std::size_t slash = value.find('/');
  Shard shard;
  // The count is read first because it is the upper bound of the index: "2/4" reads 4 and then
  // accepts 2, while "0/4" and "5/4" fail. "1/2/3" fails as well, since "2/3" after the first
  // slash is not all digits.
  if (slash == std::string_view::npos ||
      !ParseWhole(value.substr(slash + 1), 1, UINT32_MAX, shard.count) ||
      !ParseWhole(value.substr(0, slash), 1, shard.count, shard.index)) {
    return Usage("--shard wants I/N, the I-th of N slices from 1/N to N/N, such as 2/4, not " +
                 QuoteString(value));
  }
  args.shard = shard;
  return {};
}

Error ParseDpi(std::string_view value, Arguments& args) {
  if (args.dpi) return Usage("--dpi is given twice");
  double dpi = 0;
  const char* end = value.data() + value.size();
  // from_chars ignores the locale, so the decimal sign is a dot everywhere. The fixed format takes
  // no exponent: "3e2" stops at the "e", short of the end, and is refused below.
  auto [stop, ec] = std::from_chars(value.data(), end, dpi, std::chars_format::fixed);
  // from_chars also reads "inf" and "nan" as numbers, which is why a finite value is asked for
  // besides a positive one.
  if (value.empty() || ec != std::errc() || stop != end || !std::isfinite(dpi) || dpi <= 0) {
    return Usage("--dpi wants a number of pixels per inch above 0, such as 300, not " +
                 QuoteString(value));
  }
  args.dpi = dpi;
  return {};
}

Error ParseFormat(std::string_view value, Arguments& args) {
  if (args.format) return Usage("--format is given twice");
  // A name that stands for no kind leaves the field empty, and that emptiness is the test for the
  // error.
  args.format = KindOfName(value);
  if (!args.format) return Usage("--format wants svg, pdf or png, not " + QuoteString(value));
  return {};
}

}  // namespace

bool SplitLabelAndAttribute(std::string_view text, std::string_view& label,
                            std::string_view& name) {
  // The last "@" divides, so a label may contain the sign itself: "a@b@width" gives "a@b" and
  // "width". Either part may come out empty, and without an "@" both outputs stay as they were.
  // The results are views into the text and live no longer than it does.
  std::size_t at = text.rfind('@');
  if (at == std::string_view::npos) return false;
  label = text.substr(0, at);
  name = text.substr(at + 1);
  return true;
}

// Sorts a name into a kind of action: "style:fill" gives StyleProperty with the attribute "fill",
// "code:qr" gives Code with "qr", "visible" gives Visibility without an attribute, and another
// name is taken as an attribute as it stands. The value is left for the caller to set, as
// ParseAction does.
filler::Action ActionOfColumn(std::string_view label, std::string_view name) {
  Action action;
  action.label = label;
  if (name.starts_with("style:")) {
    action.kind = ActionKind::StyleProperty;
    // 6 is the length of "style:", as 5 below is that of "code:"; each must change with its
    // prefix.
    action.attribute = name.substr(6);
  } else if (name.starts_with("code:")) {
    action.kind = ActionKind::Code;
    action.attribute = name.substr(5);
  } else if (name == "visible") {
    action.kind = ActionKind::Visibility;
  } else {
    action.kind = ActionKind::Attribute;
    action.attribute = name;
  }
  return action;
}

namespace {

enum Option : int {
  // Starting at 256 keeps these codes apart from the characters getopt_long returns for short
  // options, and from its own "?", ":" and 1.
  kRename = 256,
  kText,
  kAttr,
  kHide,
  kShow,
  kEmbedImages,
  kRows,
  kOut,
  kAllowMissing,
  kKeepGoing,
  kCheck,
  kJson,
  kDelimiter,
  kRowsEncoding,
  kOnly,
  kFormat,
  kDpi,
  kBackground,
  kFonts,
  kShard,
  kManifest,
  kVersion,
};

// With a null third field, getopt_long returns the fourth. --output and --jobs return the letters
// of -o and -j, so both spellings reach the same case. A new entry needs a case in ParseArguments,
// or the default there drops it without a word. The entry of zeros ends the table and must stay
// last.
constexpr option kLongOptions[] = {
    {"rename", required_argument, nullptr, kRename},
    {"text", required_argument, nullptr, kText},
    {"attr", required_argument, nullptr, kAttr},
    {"hide", required_argument, nullptr, kHide},
    {"show", required_argument, nullptr, kShow},
    {"embed-images", no_argument, nullptr, kEmbedImages},
    {"output", required_argument, nullptr, 'o'},
    {"rows", required_argument, nullptr, kRows},
    {"out", required_argument, nullptr, kOut},
    {"allow-missing", no_argument, nullptr, kAllowMissing},
    {"keep-going", no_argument, nullptr, kKeepGoing},
    {"check", no_argument, nullptr, kCheck},
    {"json", no_argument, nullptr, kJson},
    {"delimiter", required_argument, nullptr, kDelimiter},
    {"rows-encoding", required_argument, nullptr, kRowsEncoding},
    {"only", required_argument, nullptr, kOnly},
    {"format", required_argument, nullptr, kFormat},
    {"dpi", required_argument, nullptr, kDpi},
    {"background", required_argument, nullptr, kBackground},
    {"fonts", required_argument, nullptr, kFonts},
    {"jobs", required_argument, nullptr, 'j'},
    {"shard", required_argument, nullptr, kShard},
    {"manifest", required_argument, nullptr, kManifest},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The option as written, without a value joined to it by "=".
std::string_view OptionName(std::string_view arg) {
  // Used to name an option in a message: "--text=a" gives "--text", and "-oa.svg" gives "-o".
  if (arg.starts_with("--")) return arg.substr(0, arg.find('='));
  return arg.substr(0, 2);
}

Error ParseDelimiter(std::string_view value, Arguments& args) {
  // A tab is awkward to type in a shell, so the word "tab" and a backslash followed by "t" stand
  // for it.
  if (value == "tab" || value == "\\t") value = "\t";
  // The separator is a single ASCII byte. A quote or a line break is refused because it already
  // has a meaning in CSV, and a character beyond ASCII because it takes several bytes in UTF-8.
  if (value.size() != 1 || value[0] == '"' || value[0] == '\n' || value[0] == '\r' ||
      static_cast<unsigned char>(value[0]) >= 0x80) {
    return Usage("--delimiter wants one character such as , ; | or tab, not " + QuoteString(value));
  }
  args.delimiter = value[0];
  return {};
}

}  // namespace

// Reads a list such as "2-10,15" into the ranges 2 to 10 and 15 to 15, in the order written,
// neither sorted nor merged. What the vector held before is dropped; on false it may hold the
// ranges read before the bad item.
bool ParseRowRanges(std::string_view text, std::vector<RowRange>& ranges) {
  ranges.clear();
  auto number = [](std::string_view digits, std::uint64_t& out) {
    // The same bound as in ParseWhole: eighteen digits cannot overflow 64 bits. An empty text
    // fails here, which is what refuses "", "1,,2" and "-5".
    if (digits.empty() || digits.size() > 18) return false;
    out = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return out > 0;
  };
  while (true) {
    std::size_t comma = text.find(',');
    // Without a comma the position is npos and the item is all that remains.
    std::string_view item = text.substr(0, comma);
    RowRange range;
    std::size_t dash = item.find('-');
    if (dash == std::string_view::npos) {
      if (!number(item, range.first)) return false;
      range.last = range.first;
    } else {
      if (!number(item.substr(0, dash), range.first)) return false;
      std::string_view end = item.substr(dash + 1);
      // In "5-" the end is empty, and range.last keeps the value a new RowRange has. A given end
      // must not lie before the start, so "10-2" is refused while "3-3" is one row.
      if (!end.empty() && (!number(end, range.last) || range.last < range.first)) return false;
    }
    ranges.push_back(range);
    if (comma == std::string_view::npos) return true;
    // After a trailing comma the rest is empty, so the next round refuses "1,".
    text = text.substr(comma + 1);
  }
}

// Stops at the first error and returns it in result.err, with args filled only as far as parsing
// came. getopt_long keeps its position in globals, so two calls must not overlap.
ParsedArguments ParseArguments(std::span<const std::string_view> argv) {
  ParsedArguments result;
  Arguments& args = result.args;
  // A request for help or the version is answered before anything is checked, so it works beside a
  // wrong option or without a TEMPLATE. Words after "--" are no options and are not searched.
  for (std::string_view arg : argv) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      args.help = true;
      return result;
    }
    if (arg == "--version") {
      args.version = true;
      return result;
    }
  }

  // getopt_long wants a program name first and writable strings; it permutes the pointers only.
  std::vector<std::string> storage;
  storage.reserve(argv.size() + 1);
  storage.emplace_back("svgfill-merge");
  for (std::string_view arg : argv) storage.emplace_back(arg);
  std::vector<char*> pointers;
  // The addresses are taken only once storage is complete, since growing it could move the strings
  // and their characters. storage must stay unchanged while getopt_long uses them.
  for (std::string& arg : storage) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  // The closing null pointer is not counted, just as in the argc of main.
  const int argc = static_cast<int>(storage.size());

  // A flag of its own, rather than a test for an empty path, lets an empty argument count as the
  // one TEMPLATE.
  bool haveTemplate = false;
  auto positional = [&](std::string_view arg) -> Error {
    if (haveTemplate) {
      return Usage("one TEMPLATE only: " + QuoteString(args.templatePath) + " and " +
                   QuoteString(arg));
    }
    haveTemplate = true;
    args.templatePath = arg;
    return {};
  };

  // "-" first: every argument that is no option comes back in its place, whatever
  // POSIXLY_CORRECT says; ":" next: a missing value is told apart from an unknown option.
  optind = 0;
  // Keeps getopt_long from printing messages of its own; the cases below word the errors instead.
  opterr = 0;
  for (;;) {
    // Taken before the call, which moves optind on: this is the index of the word about to be
    // read. Before the first call optind is still 0, and the first word after the program name is
    // at 1.
    const int lastIndex = optind == 0 ? 1 : optind;
    const int c = getopt_long(argc, pointers.data(), "-:ho:j:", kLongOptions, nullptr);
    if (c == -1) break;
    const std::string_view value =
        optarg != nullptr ? std::string_view(optarg) : std::string_view();
    // The word as the user typed it, needed only to name an option in an error. The minimum keeps
    // the index inside the vector.
    const std::string_view current(
        pointers[static_cast<std::size_t>(std::min(lastIndex, argc - 1))]);
    // A reference, so what a case assigns is what the test after the switch sees and what the
    // caller gets.
    Error& err = result.err;
    switch (c) {
      // The code for a word that is no option, a lone "-" included.
      case 1:
        err = positional(value);
        break;
      case '?':
        // For a short option, optopt holds the letter, which matters in a cluster where the word
        // alone does not tell which letter was wrong. A long option is named from the word
        // instead, cut at its "=": "--txt=a" is told as "--txt".
        err = Usage("unknown option " +
                    QuoteString(optopt != 0 && !current.starts_with("--")
                                    ? std::string("-") + static_cast<char>(optopt)
                                    : std::string(OptionName(current))) +
                    " (svgfill-merge --help lists them)");
        break;
      // An option that requires a value was the last word, as in a command line ending in
      // "--rows".
      case ':':
        err = Usage(std::string(OptionName(current)) + " needs a value");
        break;
      case kRename:
        err = ParseAction("--rename", value, args);
        break;
      case kText:
        err = ParseAction("--text", value, args);
        break;
      case kAttr:
        err = ParseAction("--attr", value, args);
        break;
      case kHide:
        err = ParseAction("--hide", value, args);
        break;
      case kShow:
        err = ParseAction("--show", value, args);
        break;
      case kEmbedImages:
        args.embedImages = true;
        break;
      case 'o':
        err = SetOnce(args.output, "-o", value);
        break;
      case kRows:
        err = SetOnce(args.rows, "--rows", value);
        break;
      case kOut:
        err = SetOnce(args.outPattern, "--out", value);
        break;
      case kAllowMissing:
        args.allowMissing = true;
        break;
      case kKeepGoing:
        args.keepGoing = true;
        break;
      case kCheck:
        args.check = true;
        break;
      case kJson:
        args.json = true;
        break;
      case kDelimiter:
        err = args.delimiter ? Usage("--delimiter is given twice") : ParseDelimiter(value, args);
        break;
      case kRowsEncoding:
        err = SetOnce(args.rowsEncoding, "--rows-encoding", value);
        break;
      case kOnly:
        // The list doubles as the mark that --only was given, as a successful parse leaves it with
        // at least one range.
        if (!args.only.empty()) {
          err = Usage("--only is given twice");
        } else if (!ParseRowRanges(value, args.only)) {
          err = Usage("--only wants row numbers from 1 such as 2-10,15, not " + QuoteString(value));
        }
        break;
      case kFormat:
        err = ParseFormat(value, args);
        break;
      case kDpi:
        err = ParseDpi(value, args);
        break;
      case kBackground:
        err = SetOnce(args.background, "--background", value);
        break;
      case kFonts:
        // Unlike the options stored by SetOnce, this one may be repeated; the folders are kept in
        // the order given.
        args.fontFolders.emplace_back(value);
        break;
      case 'j':
        err = ParseJobs(value, args);
        break;
      case kShard:
        err = ParseShard(value, args);
        break;
      case kManifest:
        err = SetOnce(args.manifest, "--manifest", value);
        break;
      default:  // 'h' and --version are taken before
        break;
    }
    if (result.err) return result;
  }
  // getopt_long stops at "--" and leaves the words after it unread. They are taken as they are, so
  // "-- -a.svg" names a template whose name begins with a dash.
  for (int i = optind; i < argc; ++i) {
    if ((result.err = positional(pointers[static_cast<std::size_t>(i)]))) return result;
  }
  if (!haveTemplate) {
    result.err = Usage("no TEMPLATE given (svgfill-merge --help tells how to name one)");
    return result;
  }
  // Both steps need the complete set of options, and the second is skipped after an error in the
  // first, so the first message is the one that is told.
  result.err = CheckCombination(args);
  if (!result.err) result.err = ResolveKind(args);
  return result;
}

// The view refers to a literal and stays valid for the whole run. In the raw string, line breaks
// and spaces count as typed, and a closing parenthesis directly followed by a double quote would
// end it early. Nothing ties the text to kLongOptions, so a changed option has to be changed in
// both.
std::string_view HelpText() {
  return R"(usage: svgfill-merge [ACTION]... [-o OUT] TEMPLATE
       svgfill-merge [ACTION]... --rows DATA --out PATTERN TEMPLATE
       svgfill-merge --check [--json] [ACTION]... [--rows DATA [--out PATTERN]] TEMPLATE

Fills the elements of an SVG template that carry an inkscape:label and writes the
document, once or once for every row of a CSV or JSON file. TEMPLATE "-" is standard
input. Everything is checked before the first file is written.

Actions, each applied to every element whose inkscape:label is LABEL:
  --rename LABEL=NAME       the element's name becomes NAME
  --text LABEL=TEXT         the text the element shows becomes TEXT: in its (first)
                            text element, Inkscape's first line; each line of TEXT
                            becomes a line of its own, stepped by the line height
                            (--text name=$'Ada\nLovelace')
  --attr LABEL@NAME=VALUE   attribute NAME (such as width) becomes VALUE, added when
                            missing; href sets xlink:href where the element has it
                            (--attr photo@href=ada.png)
  --attr LABEL@style:PROP=VALUE
                            sets one declaration of the style, keeping the others
                            (--attr box@style:fill=#c00)
  --hide LABEL              hide the element (a layer, a group) as Inkscape does,
                            by display:none in its style (--hide Draft)
  --show LABEL              show it, display:inline
  --attr LABEL@visible=yes|no
                            the same for a value: yes, no, true, false, 1, 0
  --attr LABEL@code:KIND=PAYLOAD
                            draw a code in the place of the labelled rectangle,
                            of its fill colour on the page's colour; KIND is qr,
                            datamatrix, aztec, pdf417, code128, code39, ean13,
                            ean8, upca or itf14 (--attr badge@code:qr=https://x)
  --allow-missing           let an action or a column reach no element
  --embed-images            write the images that documents link as data: URIs,
                            so that each document stands alone

Output:
  -o, --output FILE         write to FILE instead of standard output ("-")
  --rows DATA               one document per row of DATA: CSV (.csv, .tsv), JSON
                            (.json, an array of objects) or JSON Lines (.jsonl); a
                            column is LABEL for a text, LABEL@NAME for an attribute,
                            LABEL@style:PROP, LABEL@visible, LABEL@code:KIND as
                            above; an empty
                            cell leaves a style or visibility as it is; a relative
                            image path names a file beside DATA
  --out PATTERN             where each row's document goes: {n} is the row's number
                            from 1 ({n:03} pads it), {COLUMN} the row's value in
                            COLUMN, {COLUMN:slug} that value as a safe file name
  --delimiter CHAR          the cells' separator (, ; | or tab); found from the
                            header line when not given
  --rows-encoding LABEL     decode DATA from LABEL (windows-1252, utf-16le, ...)
                            instead of UTF-8; a byte-order mark always counts
  --only LIST               merge the rows LIST alone, such as 2-10,15
  --keep-going              write every row that passes the checks, list those
                            that do not, and still exit with 2

Print-ready output:
  The extension of --out or -o names what is written: .svg the document, .pdf its
  page as a PDF, .png its page as an image; any other extension is an error. An
  --out without placeholders that ends in .pdf writes one PDF with a page per row.
  The page has the template's width and height (mm, cm, in, pt, px, viewBox).
  --format KIND             svg, pdf or png, whatever the extension
  --dpi N                   a PNG's pixels per inch (default 96, one pixel per px)
  --background COLOUR       a PNG's opaque background (white, #fff); transparent
                            without it
  --fonts DIR               draw with the fonts in DIR too, for this run alone
                            (may be given more than once)
  -j, --jobs N              fill and draw on N threads (default: every online
                            core; 2 for one PDF, 1 for .svg); files and pages
                            come out as with -j 1
  --shard I/N               merge the I-th of N contiguous slices of the rows
                            (1/4 to 4/4), to share a merge among machines
  --manifest FILE           write a line per row: its number, path, bytes and
                            SHA-256, separated by tabs

Checking:
  --check                   check the template and every row, write nothing, and
                            tell what a merge would do; for .pdf and .png also
                            the fonts the template asks for and no font has
  --json                    with --check: tell it as one JSON object

  -h, --help                show this text
  --version                 show the version

Exit status: 0 when every document was written (or, with --check, would be), 2 on
any error.
)";
}

}  // namespace svgfill::merge
