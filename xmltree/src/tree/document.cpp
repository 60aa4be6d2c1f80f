// The document and its storage: what it owns, the one way in to the storage for the library's
// own readers and writers, and the storage's edits of texts and attribute lists.
#include "svgfill/xmltree/document.h"

#include <cstring>
#include <string>

#include "tree/document_storage.h"

namespace svgfill::xmltree {

DocumentStorage& detail::DocumentAccess::Of(Document& document) noexcept {
  return *document.storage_;
}

const DocumentStorage& detail::DocumentAccess::Of(const Document& document) noexcept {
  return *document.storage_;
}

DocumentStorage::DocumentStorage(Document& owner)
    : document(owner),
      names(arena),
      elementNames(arena, names, QualifiedNames::Form::Element),
      attributeNames(arena, names, QualifiedNames::Form::Attribute) {}

DocumentStorage::~DocumentStorage() = default;

std::uint32_t DocumentStorage::addNode(NodeKind kind, std::int64_t level) {
  return nodes.add(NodeInfo(kind, level));
}

namespace {

// Room for a scan's slack after the text, which the writer may read.
void KeepSlack(std::string& s) {
  if (s.capacity() < s.size() + TextStore::kSlack) s.reserve(s.size() + TextStore::kSlack);
}

}  // namespace

const unsigned char* DocumentStorage::editText(std::uint32_t& slot, bool hasSlot,
                                               std::string_view text) {
  if (!hasSlot) {
    slot = static_cast<std::uint32_t>(edits.size());
    edits.emplace_back();
  }
  // Made in the scratch string, since the text may be a view into the edit it replaces; the two
  // then trade places, so both keep their memory for the next change.
  scratch.clear();
  AppendStoredText(scratch, text);
  KeepSlack(scratch);
  edits[slot].swap(scratch);
  return reinterpret_cast<const unsigned char*>(edits[slot].data());
}

const unsigned char* DocumentStorage::editList(std::uint32_t element) {
  auto it = listEdits.find(element);
  if (it == listEdits.end()) {
    // The slot before the entry that names it: when memory runs out between the two, no entry
    // names a slot that is not there.
    edits.emplace_back();
    it = listEdits.emplace(element, static_cast<std::uint32_t>(edits.size() - 1)).first;
  }
  std::string& slot = edits[it->second];
  KeepSlack(scratch);
  slot.swap(scratch);
  return reinterpret_cast<const unsigned char*>(slot.data());
}

SpaceSetting DocumentStorage::spaceSetting(const unsigned char* list) const {
  return ListView(list).spaceSetting([&](NameId name) {
    const QualifiedName& q = attributeNames[name];
    return q.prefix == kXmlPrefix && names.text(q.local) == "space";
  });
}

Document::Document() : storage_(std::make_unique<DocumentStorage>(*this)) {
  storage_->addNode(NodeKind::Document, 0);
}

Document::~Document() = default;

std::uint32_t Document::nodeCount() const noexcept {
  return storage_->nodes.size();
}

}  // namespace svgfill::xmltree
