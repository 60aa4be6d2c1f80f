/*
 * Collects, in document order, the elements below a node that carry a given attribute with a given
 * value. The name is first resolved to qualified-name ids, so the walk compares ids before texts.
 * Child, sibling and parent links carry the walk without a stack, and the starting node itself is
 * not tested.
 */
#include "svgfill/xmltree/search.h"

#include "document_storage.h"

namespace svgfill::xmltree {

using detail::kNoNode;
using detail::NodeRecord;

std::vector<XmlNode> ElementsWithAttribute(XmlNode top, std::string_view space,
                                           std::string_view local, std::string_view value) {
  std::vector<XmlNode> found;
  Document& doc = top.document();
  const DocumentStorage& s = doc.storage();
  // The qualified names that the attribute can have: usually one.
  const NameId spaceId = s.names.find(space);
  const NameId localId = s.names.find(local);
  if (spaceId == kNoName || localId == kNoName) return found;
  std::vector<std::uint32_t> names;
  for (std::uint32_t id = 0; id < s.attributeNames.size(); ++id) {
    const QualifiedName& q = s.attributeNames[id];
    // The namespace is compared with the prefix half of the qualified name.
    if (q.prefix == spaceId && q.local == localId) names.push_back(id);
  }
  if (names.empty()) return found;
  const std::uint32_t first = names.front();
  auto matches = [&](std::uint32_t name) {
    if (name == first) return true;
    for (std::size_t i = 1; i < names.size(); ++i) {
      if (names[i] == name) return true;
    }
    return false;
  };

  const NodeRecord* nodes = doc.nodes;
  const std::uint32_t root = top.index();
  std::uint32_t node = nodes[root].firstChild;
  while (node != kNoNode) {
    const NodeRecord& r = nodes[node];
    if (KindOf(r) == NodeKind::Element && r.text != nullptr) {
      // A u32 count, then per attribute a u32 name id and its stored text, whose end starts the
      // next entry.
      const std::uint32_t count = ReadU32(r.text);
      const unsigned char* at = r.text + 4;
      for (std::uint32_t i = 0; i < count; ++i) {
        const StoredText v = ReadStoredText(at + 4);
        if (matches(ReadU32(at)) && v.text == value) {
          found.push_back(doc.nodeAt(node));
          // Going on could add the same element twice.
          break;
        }
        at = v.next;
      }
    }
    if (r.firstChild != kNoNode) {
      node = r.firstChild;
      continue;
    }
    while (node != root && nodes[node].nextSibling == kNoNode) node = nodes[node].parent;
    // The climb stops at the root before its siblings are considered, which keeps the search
    // inside the subtree.
    if (node == root) break;
    node = nodes[node].nextSibling;
  }
  return found;
}

}  // namespace svgfill::xmltree
