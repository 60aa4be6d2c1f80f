/*
 * Runs a document through Fill in chosen pieces and reduces the result to an Outcome, plain values
 * that can be compared as a whole. FillFed makes each Outcome; the other checks compare it with a
 * reading of the uncut input, with the known forms of message, or with a reading of its own text.
 * All of them end in Check, which stops the process, so code after a check may rely on its
 * condition. The fixed table is the only state that calls share.
 */
#include "fill_checks.h"

#include <cstdio>
#include <utility>

#include "second_reading.h"
#include "sources.h"
#include "svgfill/filler/fill.h"
#include "svgfill/xmltree/document.h"
#include "text/text_check.h"

namespace svgfill::fuzzing {

using filler::Fill;
using filler::FillResult;
using filler::FillTable;
using testing::SplitSource;
using xmltree::NodeKind;
using xmltree::XmlAttr;
using xmltree::XmlNode;

namespace {

// Neither value is also a key. With a pair such as foo to a, a second reading could replace again
// what the first wrote, and CheckSecondReading counts on it not doing so.
const FillTable& Table() {
  static const FillTable table{{"foo", "bar"}, {"a", "b"}};
  return table;
}

}  // namespace

Outcome FillFed(std::string_view input, std::vector<std::size_t> cuts, Error failure) {
  SplitSource source(input, std::move(cuts), std::move(failure));
  FillResult result = Fill(source, Table());
  return {std::move(result.filledSvg), result.err.message(), result.err.kind(), result.err.line()};
}

// Unlike assert, this still stops the process in builds that define NDEBUG.
void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fill check failed: %s\n", what);
  __builtin_trap();
}

// Equality covers text, message, kind and line, so equal texts with different error lines still
// fail.
void CheckSame(const Outcome& got, const Outcome& whole, const char* feeding) {
  if (got == whole) return;
  std::fprintf(stderr, "fed %s: text of %zu bytes, message \"%s\"; whole: %zu bytes, \"%s\"\n",
               feeding, got.text.size(), got.error.c_str(), whole.text.size(), whole.error.c_str());
  // Stops at the first differing byte, or at the shorter length when one text begins the other.
  std::size_t at = 0;
  while (at < got.text.size() && at < whole.text.size() && got.text[at] == whole.text[at]) ++at;
  if (got.text != whole.text) {
    // Starts up to 40 bytes early for context: a difference at byte 100 prints from byte 60, one
    // at byte 10 from byte 0.
    const std::size_t from = at < 40 ? 0 : at - 40;
    std::fprintf(stderr, "texts differ at byte %zu:\n  whole  %.80s\n  pieces %.80s\n", at,
                 whole.text.c_str() + std::min(from, whole.text.size()),
                 got.text.c_str() + std::min(from, got.text.size()));
  }
  Check(false, "a feeding in pieces gave another outcome than the whole reading");
}

namespace {

using testing::Namespaces;
using testing::NamespacesOf;
using testing::SecondReadingMayDiffer;

bool IsMissingNamespace(const Outcome& outcome) {
  return outcome.kind == ErrorKind::InvalidDocument &&
         outcome.error.find(", namespace ") != std::string::npos;
}

// The descriptions of syntax errors; those that go on with a name or a character end with the
// text before it.
constexpr std::string_view kDescriptions[] = {
    "unexpected EOF",
    "unexpected EOF in CDATA section",
    "expected element name after <",
    "expected element name after </",
    "invalid characters between </",
    "expected target name after <?",
    "invalid XML name: ",
    "invalid sequence <!- not part of <!--",
    "invalid sequence \"--\" not allowed in comments",
    "invalid <![ sequence",
    "expected /> in element",
    "expected attribute name in element",
    "attribute name without = in element",
    "unquoted or missing attribute value in element",
    "unescaped < inside quoted string",
    "unescaped ]]> not in CDATA section",
    "invalid character entity ",
    "invalid UTF-8",
    "illegal character code U+",
    "element <",
    "unexpected end element </",
};

bool IsKnownDescription(std::string_view description) {
  for (std::string_view known : kDescriptions) {
    // The last character decides the match: "invalid character entity " accepts whatever follows
    // it, while "unexpected EOF" must be the entire description. Entries must not be empty, since
    // back() needs a character.
    if (known.back() == ' ' || known.back() == '<' || known.back() == '/' || known.back() == '+') {
      if (description.starts_with(known)) return true;
    } else if (description == known) {
      return true;
    }
  }
  return false;
}

// Each kind of error has its own form of message.
bool IsKnownMessage(const Outcome& outcome) {
  const std::string_view message = outcome.error;
  switch (outcome.kind) {
    case ErrorKind::Syntax: {
      // Built from the outcome's own line, so the number in the message and the line field must
      // agree.
      const std::string lead = "XML syntax error on line " + std::to_string(outcome.line) + ": ";
      return outcome.line >= 1 && message.starts_with(lead) &&
             IsKnownDescription(message.substr(lead.size()));
    }
    case ErrorKind::Version:
      return message.starts_with("xml: unsupported version \"") &&
             message.ends_with("\"; only version 1.0 is supported");
    case ErrorKind::Charset:
      return message.starts_with("xml: opening charset \"") &&
             (message.find("\": unsupported charset: \"") != std::string_view::npos ||
              message.ends_with("\": more than 3 switches of character set in one document"));
    case ErrorKind::OutOfMemory:
      return message == "out of memory";
    case ErrorKind::InvalidDocument:
      return message == "xmltree: invalid XML document" ||
             (message.starts_with("xmltree: invalid XML document, namespace ") &&
              message.ends_with(" is missing"));
    // Read lands here too: a source that was given no failure must not report one.
    default:
      return false;
  }
}

}  // namespace

void CheckOutcome(const Outcome& outcome) {
  if (outcome.kind == ErrorKind::None) {
    Check(outcome.error.empty(), "a written document comes with a message");
    Check(outcome.text.starts_with("<?"), "a written document does not begin with \"<?\"");
    return;
  }
  Check(outcome.text.empty(), "a refused document comes with text");
  Check(IsKnownMessage(outcome), "a message not of its kind's form");
  Check(outcome.kind == ErrorKind::Syntax || outcome.line == 0, "a line outside a syntax error");
}

void CheckFailingSource(std::string_view input, std::vector<std::size_t> cuts,
                        const Outcome& whole) {
  const Error failure(ErrorKind::Read, "read t.svg: input/output error");
  const Outcome failed = FillFed(input, std::move(cuts), failure);
  Check(failed.text.empty(), "a failed source gave text");
  // A document cut short shows why both results pass: read whole it may end in "unexpected EOF",
  // but here the source fails before any end of input is seen. If the whole reading succeeded,
  // only the failure's message is accepted.
  Check(failed.error == failure.message() || (whole.kind != ErrorKind::None && failed == whole),
        "a source's failure after its last byte was lost or changed");
}

// Call only with an outcome of kind None, as its text is read as a document.
void CheckSecondReading(std::string_view input, const Outcome& first) {
  const Outcome second = FillFed(first.text, {});
  if (second == first) return;
  // Only a second reading that differs needs the tree, to see whether the writer's rules let it.
  SplitSource source(input);
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  // Must come before root() is taken, which needs a parsed document.
  Check(!parsed.err, "the document is refused by ParseDocument but filled by Fill");
  const XmlNode root = parsed.document->root();
  if (SecondReadingMayDiffer(root)) return;
  // Written prefixes can put a name into another namespace on the second reading, or leave
  // it in none that is declared; everything else must come back as it was.
  if (second.kind != ErrorKind::None) {
    Check(IsMissingNamespace(second), "the written document is refused when read again");
    return;
  }
  // Reached when the second reading succeeded with a different outcome, which passes only if the
  // written text's namespaces differ from those of the input's tree.
  Check(NamespacesOf(first.text) != Namespaces(root),
        "the written document comes back otherwise when read again");
}

}  // namespace svgfill::fuzzing
