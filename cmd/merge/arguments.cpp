#include "arguments.h"

#include "svgfill/xmltree/names.h"

namespace svgfill::merge {

namespace {

using filler::Action;
using filler::ActionKind;
using xmltree::QuoteString;

Error Usage(std::string message) {
  return Error(ErrorKind::InvalidArgument, std::move(message));
}

// "--text LABEL=TEXT": the first "=" ends the label.
Error ParseAction(std::string_view option, std::string_view text, Arguments& args) {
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
  } else {
    std::string_view label, name;
    if (eq == std::string_view::npos || !SplitLabelAndAttribute(text.substr(0, eq), label, name)) {
      return Usage("--attr wants LABEL@NAME=VALUE, not " + QuoteString(text));
    }
    action.kind = ActionKind::Attribute;
    action.label = label;
    action.attribute = name;
  }
  action.value = text.substr(eq + 1);
  args.actions.push_back(std::move(action));
  return {};
}

Error SetOnce(std::optional<std::string>& slot, std::string_view option, std::string_view value) {
  if (slot) return Usage(std::string(option) + " is given twice");
  slot = std::string(value);
  return {};
}

Error CheckCombination(const Arguments& args) {
  if (args.rows && !args.outPattern) return Usage("--rows needs --out PATTERN to name the files");
  if (args.outPattern && !args.rows) return Usage("--out needs --rows DATA.csv");
  if (args.rows && args.output) {
    return Usage("-o writes one document; with --rows, --out names the files");
  }
  if (args.rows && *args.rows == "-" && args.templatePath == "-") {
    return Usage("the template and the rows cannot both be read from standard input");
  }
  return {};
}

}  // namespace

bool SplitLabelAndAttribute(std::string_view text, std::string_view& label,
                            std::string_view& name) {
  std::size_t at = text.rfind('@');
  if (at == std::string_view::npos) return false;
  label = text.substr(0, at);
  name = text.substr(at + 1);
  return true;
}

ParsedArguments ParseArguments(std::span<const std::string_view> argv) {
  ParsedArguments result;
  Arguments& args = result.args;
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

  bool haveTemplate = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    std::string_view arg = argv[i];
    auto positional = [&]() -> Error {
      if (haveTemplate) {
        return Usage("one TEMPLATE only: " + QuoteString(args.templatePath) + " and " +
                     QuoteString(arg));
      }
      haveTemplate = true;
      args.templatePath = arg;
      return {};
    };
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      if ((result.err = positional())) return result;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }

    // The option's name and its value: "--name=value", "--name value", "-o value".
    std::string_view name = arg;
    std::string_view value;
    bool inlineValue = false;
    if (arg.starts_with("--")) {
      std::size_t eq = arg.find('=');
      if (eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        inlineValue = true;
      }
    }
    bool known = name == "--rename" || name == "--text" || name == "--attr" || name == "-o" ||
                 name == "--output" || name == "--rows" || name == "--out";
    if (!known) {
      result.err =
          Usage("unknown option " + QuoteString(arg) + " (svgfill-merge --help lists them)");
      return result;
    }
    if (!inlineValue) {
      if (i + 1 == argv.size()) {
        result.err = Usage(std::string(name) + " needs a value");
        return result;
      }
      value = argv[++i];
    }
    if (name == "--rename" || name == "--text" || name == "--attr") {
      result.err = ParseAction(name, value, args);
    } else if (name == "-o" || name == "--output") {
      result.err = SetOnce(args.output, "-o", value);
    } else if (name == "--rows") {
      result.err = SetOnce(args.rows, "--rows", value);
    } else {
      result.err = SetOnce(args.outPattern, "--out", value);
    }
    if (result.err) return result;
  }
  if (!haveTemplate) {
    result.err = Usage("no TEMPLATE given (svgfill-merge --help tells how to name one)");
    return result;
  }
  result.err = CheckCombination(args);
  return result;
}

std::string_view HelpText() {
  return R"(usage: svgfill-merge [ACTION]... [-o OUT] TEMPLATE
       svgfill-merge [ACTION]... --rows DATA.csv --out PATTERN TEMPLATE

Fills the elements of an SVG template that carry an inkscape:label and writes the
document, once or once for every row of a CSV file. TEMPLATE "-" is standard input.

Actions, each applied to every element whose inkscape:label is LABEL:
  --rename LABEL=NAME       the element's name becomes NAME
  --text LABEL=TEXT         the element's first text node becomes TEXT, its other
                            text nodes become empty
  --attr LABEL@NAME=VALUE   attribute NAME (such as width or xlink:href) becomes
                            VALUE, added when missing

Output:
  -o, --output FILE         write to FILE instead of standard output ("-")
  --rows DATA.csv           one document per row; the header names one action per
                            column: LABEL for its text, LABEL@NAME for an attribute
  --out PATTERN             where each row's document goes: {n} is the row's number
                            from 1, {COLUMN} the row's value in COLUMN

  --help                    show this text
  --version                 show the version

Exit status: 0 when every document was written, 2 on any error.
)";
}

}  // namespace svgfill::merge
