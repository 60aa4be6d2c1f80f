#include "fill_checks.h"

#include <cstdio>
#include <utility>

#include "sources.h"
#include "svgfill/filler/fill.h"
#include "svgfill/xmltree/document.h"
#include "text_check.h"

namespace svgfill::fuzzing {

using filler::Fill;
using filler::FillResult;
using filler::FillTable;
using testing::SplitSource;
using xmltree::NodeKind;
using xmltree::XmlAttr;
using xmltree::XmlNode;

namespace {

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

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fill check failed: %s\n", what);
  __builtin_trap();
}

void CheckSame(const Outcome& got, const Outcome& whole, const char* feeding) {
  if (got == whole) return;
  std::fprintf(stderr, "fed %s: text of %zu bytes, message \"%s\"; whole: %zu bytes, \"%s\"\n",
               feeding, got.text.size(), got.error.c_str(), whole.text.size(), whole.error.c_str());
  std::size_t at = 0;
  while (at < got.text.size() && at < whole.text.size() && got.text[at] == whole.text[at]) ++at;
  if (got.text != whole.text) {
    const std::size_t from = at < 40 ? 0 : at - 40;
    std::fprintf(stderr, "texts differ at byte %zu:\n  whole  %.80s\n  pieces %.80s\n", at,
                 whole.text.c_str() + std::min(from, whole.text.size()),
                 got.text.c_str() + std::min(from, got.text.size()));
  }
  Check(false, "a feeding in pieces gave another outcome than the whole reading");
}

namespace {

// Calls `visit` for every node below `root`, in document order, without recursion.
template <class Visit>
void ForEachNode(XmlNode root, Visit visit) {
  XmlNode node = root.firstChild();
  while (node) {
    visit(node);
    if (node.firstChild()) {
      node = node.firstChild();
      continue;
    }
    while (node && !node.nextSibling()) {
      node = node.parent() == root ? XmlNode() : node.parent();
    }
    if (node) node = node.nextSibling();
  }
}

bool HasEscapedCharacter(std::string_view text) {
  return text.find_first_of("&'<>\"") != std::string_view::npos;
}

bool BeginsLikeCData(std::string_view text) {
  static constexpr std::string_view kOpening = "![CDATA[";
  if (text.size() < kOpening.size()) return false;
  for (std::size_t i = 0; i < kOpening.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kOpening[i]) return false;
  }
  return true;
}

// The value of `param` in a declaration's content: the first place where the name is followed
// by "=" and a quote, up to the next quote of that kind; empty when there is none.
std::string_view DeclaredValue(std::string_view param, std::string_view content) {
  const std::string key = std::string(param) + "=";
  std::size_t from = 0;
  while (from < content.size()) {
    std::size_t at = content.find(key, from);
    if (at == std::string_view::npos || at + key.size() >= content.size()) return {};
    char quote = content[at + key.size()];
    from = at + key.size() + 1;
    if (quote == '"' || quote == '\'') {
      std::size_t end = content.find(quote, from);
      if (end == std::string_view::npos) return {};
      return content.substr(from, end - from);
    }
  }
  return {};
}

bool IsUtf8Name(std::string_view label) {
  if (label.size() != 5) return false;
  for (std::size_t i = 0; i < 5; ++i) {
    char c = label[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "utf-8"[i]) return false;
  }
  return true;
}

// An XML declaration as written: would a second reading refuse its version or switch to
// another decoder because of it?
bool WrittenDeclarationActs(XmlNode node) {
  std::string content;
  for (const XmlAttr a : node.attrs()) {
    if (!content.empty()) content += ' ';
    if (!a.space.empty()) content.append(a.space).append(":");
    content.append(a.local).append("=\"").append(a.value).append("\"");
  }
  std::string_view version = DeclaredValue("version", content);
  std::string_view encoding = DeclaredValue("encoding", content);
  return (!version.empty() && version != "1.0") || (!encoding.empty() && !IsUtf8Name(encoding));
}

// True when the writer's rules let a second reading of this tree's text differ from the first:
// pseudo-attribute values are escaped on output but read back raw; a carriage return in text or
// a value is written as it is and read back as a line feed; text that begins like a CDATA
// section is written as text and read back as one, and only text can hold "]]>"; a written XML
// declaration may name a version or an encoding that the first reading never saw.
bool SecondReadingMayDiffer(XmlNode root) {
  bool differs = false;
  ForEachNode(root, [&](XmlNode node) {
    switch (node.kind()) {
      case NodeKind::Declaration:
        for (const XmlAttr a : node.attrs()) differs |= HasEscapedCharacter(a.value);
        if (!differs && node.data() == "xml") differs |= WrittenDeclarationActs(node);
        break;
      case NodeKind::Element:
        for (const XmlAttr a : node.attrs())
          differs |= a.value.find('\r') != std::string_view::npos;
        break;
      case NodeKind::Text:
        differs |= node.data().find('\r') != std::string_view::npos;
        differs |=
            BeginsLikeCData(node.data()) || BeginsLikeCData(xmltree::TrimWhiteSpace(node.data()));
        break;
      case NodeKind::CData:
        differs |= node.data().find('\r') != std::string_view::npos;
        differs |= node.data().find("]]>") != std::string_view::npos;
        break;
      default:
        break;
    }
  });
  return differs;
}

// The resolved namespace of every element and attribute, in document order.
std::string Namespaces(XmlNode root) {
  std::string out;
  ForEachNode(root, [&](XmlNode node) {
    if (node.kind() != NodeKind::Element) return;
    out.append(node.namespaceUri()).push_back('\x01');
    for (const XmlAttr a : node.attrs()) out.append(a.namespaceUri).push_back('\x02');
    out.push_back('\x03');
  });
  return out;
}

std::string NamespacesOf(std::string_view text) {
  SplitSource source(text);
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  if (parsed.err) return "refused: " + parsed.err.message();
  return Namespaces(parsed.document->root());
}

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
  Check(failed.error == failure.message() || (whole.kind != ErrorKind::None && failed == whole),
        "a source's failure after its last byte was lost or changed");
}

void CheckSecondReading(std::string_view input, const Outcome& first) {
  const Outcome second = FillFed(first.text, {});
  if (second == first) return;
  // Only a second reading that differs needs the tree, to see whether the writer's rules let it.
  SplitSource source(input);
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  Check(!parsed.err, "the document is refused by ParseDocument but filled by Fill");
  const XmlNode root = parsed.document->root();
  if (SecondReadingMayDiffer(root)) return;
  // Written prefixes can put a name into another namespace on the second reading, or leave
  // it in none that is declared; everything else must come back as it was.
  if (second.kind != ErrorKind::None) {
    Check(IsMissingNamespace(second), "the written document is refused when read again");
    return;
  }
  Check(NamespacesOf(first.text) != Namespaces(root),
        "the written document comes back otherwise when read again");
}

}  // namespace svgfill::fuzzing
