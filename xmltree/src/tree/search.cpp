#include "svgfill/xmltree/search.h"

#include "svgfill/xmltree/document.h"
#include "tree/attr_list.h"
#include "tree/document_storage.h"

namespace svgfill::xmltree {


std::vector<XmlNode> ElementsWithAttribute(XmlNode top, std::string_view space,
                                           std::string_view local, std::string_view value) {
  std::vector<XmlNode> found;
  Document& doc = top.document();
  const DocumentStorage& s = StorageOf(doc);
  // The qualified names that the attribute can have: usually one.
  const NameId spaceId = s.names.find(space);
  const NameId localId = s.names.find(local);
  if (spaceId == kNoName || localId == kNoName) return found;
  // The qualified names that the attribute can have: usually one, but one for every namespace
  // name its prefix is bound to somewhere. Past the first they are marked in a table by id, so
  // that testing an attribute costs the same however many there are.
  std::uint32_t first = kNoName;
  std::vector<bool> marked;
  for (std::uint32_t id = 0; id < s.attributeNames.size(); ++id) {
    const QualifiedName& q = s.attributeNames[id];
    if (q.prefix != spaceId || q.local != localId) continue;
    if (first == kNoName) {
      first = id;
      continue;
    }
    if (marked.empty()) {
      marked.resize(s.attributeNames.size());
      marked[first] = true;
    }
    marked[id] = true;
  }
  if (first == kNoName) return found;
  auto matches = [&](std::uint32_t name) {
    return name == first || (!marked.empty() && marked[name]);
  };

  const NodeRecord* nodes = StorageOf(doc).nodes.data();
  const std::uint32_t root = top.index();
  std::uint32_t node = nodes[root].firstChild;
  while (node != kNoNode) {
    const NodeRecord& r = nodes[node];
    if (KindOf(r) == NodeKind::Element) {
      const ListView list(r.text);
      if (list.find([&](ListEntry entry, std::uint32_t) {
            return matches(entry.name()) && entry.value().text == value;
          }) < list.size()) {
        found.push_back(doc.nodeAt(node));
      }
    }
    if (r.firstChild != kNoNode) {
      node = r.firstChild;
      continue;
    }
    while (node != root && nodes[node].nextSibling == kNoNode) node = nodes[node].parent;
    if (node == root) break;
    node = nodes[node].nextSibling;
  }
  return found;
}

}  // namespace svgfill::xmltree
