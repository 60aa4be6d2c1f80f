// The tokenizer's dispatch on the first bytes of a token, its errors, and the names every kind
// of token reads.
#include "read/tokenizer.h"

#include <string>

#include "charset/charset.h"
#include "tree/document_storage.h"

namespace svgfill::xmltree {

XmlTokenizer::XmlTokenizer(InputBuffer& input, DocumentStorage& storage)
    : cursor_(input), storage_(storage), nameReader_(cursor_, storage.names) {}

// The header only declares charset::DecodingReader, and destroying the unique_ptrs in decoders_
// needs the full type.
XmlTokenizer::~XmlTokenizer() = default;

// Takes the line and position from the cursor as it stands, so call it before reading on. The
// result is always Failed, which lets callers return it directly.
XmlTokenizer::Scan XmlTokenizer::syntaxError(std::string_view description) {
  std::string message = "XML syntax error on line ";
  message += std::to_string(cursor_.line());
  message += ": ";
  message += description;
  error_ = Error(ErrorKind::Syntax, std::move(message), cursor_.line(), position());
  return Scan::Failed;
}

// `c` is the negative value that stood in place of a byte: kEnd for the end of the input,
// otherwise the input's own error is passed on.
XmlTokenizer::Scan XmlTokenizer::failInput(int c) {
  if (c == ByteCursor::kEnd) return syntaxError("unexpected EOF");
  error_ = cursor_.input().error();
  return Scan::Failed;
}

XmlTokenizer::Scan XmlTokenizer::nameOutcome(NameReader::Result r, std::string_view written) {
  switch (r) {
    case NameReader::Result::Ok:
      return Scan::Ok;
    case NameReader::Result::Absent:
      // No error is set here, since the caller knows which name was expected and words the message
      // itself.
      return Scan::Absent;
    case NameReader::Result::Invalid: {
      std::string description = "invalid XML name: ";
      description += written;
      return syntaxError(description);
    }
    case NameReader::Result::NoByte:
      break;
  }
  return failInput(nameReader_.noByte());
}

XmlTokenizer::Scan XmlTokenizer::name(NameId& id, std::string_view& written) {
  const NameReader::Result r = nameReader_.read(id, written);
  if (r == NameReader::Result::Ok) [[likely]]
    return Scan::Ok;
  return nameOutcome(r, written);
}

// Leaves the name test to the caller: endTag() first compares the run with the open element's
// name, and tests it only if they differ.
XmlTokenizer::Scan XmlTokenizer::nameRun(std::string_view& written) {
  const NameReader::Result r = nameReader_.readRun(written);
  if (r == NameReader::Result::Ok) [[likely]]
    return Scan::Ok;
  return nameOutcome(r, written);
}

XmlTokenizer::Status XmlTokenizer::readToken() {
  // An empty-element tag such as <a/> gives two tokens; this second one takes no byte, so it must
  // come before the peek.
  if (pendingEnd_) return emptyElementEnd();
  const bool afterCharacterData = afterCharacterData_;
  afterCharacterData_ = false;
  int c = cursor_.peek();
  if (c < 0) {
    // The input may end only between tokens with every element closed; after "<a>" alone it is an
    // unexpected EOF.
    if (c == ByteCursor::kEnd && !bindings_.hasOpenElement()) return Status::End;
    failInput(c);
    return Status::Failed;
  }
  // The byte is only peeked at, so characterData() still finds it as the first of its text.
  if (c != '<') return characterData();
  cursor_.take(c);
  c = cursor_.peek();
  if (c < 0) {
    failInput(c);
    return Status::Failed;
  }
  switch (c) {
    case '/':
      cursor_.take(c);
      return endTag();
    case '?':
      cursor_.take(c);
      return processingInstruction();
    case '!':
      cursor_.take(c);
      if (next(c) != Scan::Ok) return Status::Failed;
      if (c == '-') return comment();
      if (c == '[') return cdataSection();
      // `c` is already taken and belongs to the directive's content, so it is handed over.
      return directive(c);
    default:
      // The name of the start tag begins with this byte.
      return startTag(afterCharacterData);
  }
}

}  // namespace svgfill::xmltree
