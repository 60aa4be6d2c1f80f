// What a second reading of a written document must give, and where the writer's rules let it
// differ: for the tests that read every written document back and the fuzz targets.
#pragma once

#include <string>
#include <string_view>

#include "sources.h"
#include "svgfill/xmltree/document.h"
#include "svgfill/xmltree/names.h"

namespace svgfill::testing {

using xmltree::NodeKind;
using xmltree::XmlAttr;
using xmltree::XmlNode;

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

inline bool HasEscapedCharacter(std::string_view text) {
  return text.find_first_of("&'<>\"") != std::string_view::npos;
}

inline bool BeginsLikeCData(std::string_view text) {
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
inline std::string_view DeclaredValue(std::string_view param, std::string_view content) {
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

inline bool IsUtf8Name(std::string_view label) {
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
inline bool WrittenDeclarationActs(XmlNode node) {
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
inline bool SecondReadingMayDiffer(XmlNode root) {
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
inline std::string Namespaces(XmlNode root) {
  std::string out;
  ForEachNode(root, [&](XmlNode node) {
    if (node.kind() != NodeKind::Element) return;
    out.append(node.namespaceUri()).push_back('\x01');
    for (const XmlAttr a : node.attrs()) out.append(a.namespaceUri).push_back('\x02');
    out.push_back('\x03');
  });
  return out;
}

inline std::string NamespacesOf(std::string_view text) {
  SplitSource source(text);
  xmltree::ParseResult parsed = xmltree::ParseDocument(source);
  if (parsed.err) return "refused: " + parsed.err.message();
  return Namespaces(parsed.document->root());
}

}  // namespace svgfill::testing
