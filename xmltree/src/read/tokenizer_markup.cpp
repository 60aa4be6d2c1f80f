// Comments, processing instructions and directives: markup whose content the reader keeps as
// it stands (no references, no test of characters).
#include <string>

#include "simd/byte_scan.h"
#include "tree/document_storage.h"
#include "read/tokenizer.h"

namespace svgfill::xmltree {

XmlTokenizer::Status XmlTokenizer::comment() {
  int c;
  if (next(c) != Scan::Ok) return Status::Failed;
  if (c != '-') {
    syntaxError("invalid sequence <!- not part of <!--");
    return Status::Failed;
  }
  // The content runs to the first "--", which must be followed by ">".
  TextStore& texts = storage_.texts;
  texts.open(64);
  std::size_t at = 4;
  for (;;) {
    if (cursor_.available() != 0) {
      texts.reserve(at, cursor_.available() + scan::kScanSlack);
      at += cursor_.copyRun(texts.begin() + at, scan::ByteIs<'-'>{});
    }
    if (next(c) != Scan::Ok) return Status::Failed;
    if (c != '-') {
      // The byte that ended the block.
      texts.reserve(at, 1);
      texts.begin()[at++] = static_cast<unsigned char>(c);
      continue;
    }
    c = cursor_.peek();
    if (c < 0) {
      failInput(c);
      return Status::Failed;
    }
    if (c != '-') {
      texts.reserve(at, 1);
      texts.begin()[at++] = '-';
      continue;
    }
    cursor_.take(c);
    if (next(c) != Scan::Ok) return Status::Failed;
    if (c != '>') {
      syntaxError("invalid sequence \"--\" not allowed in comments");
      return Status::Failed;
    }
    break;
  }
  at = texts.finishText(0, at);
  texts.close(at);
  token_.kind = XmlTokenKind::CommentMarkup;
  token_.text = texts.begin();
  return Status::Token;
}

XmlTokenizer::Status XmlTokenizer::processingInstruction() {
  NameId target = kNoName;
  std::string_view written;
  const Scan s = name(target, written);
  if (s == Scan::Absent) syntaxError("expected target name after <?");
  if (s != Scan::Ok) return Status::Failed;
  cursor_.skipSpace();
  // The content runs to the first "?>"; it is not kept in the tree as it stands, only the
  // pseudo-attributes the builder finds in it.
  content_.clear();
  for (;;) {
    if (cursor_.available() != 0) {
      const unsigned char* start = cursor_.here();
      const std::size_t size = cursor_.skipRun(scan::ByteIs<'?'>{});
      content_.append(reinterpret_cast<const char*>(start), size);
    }
    int c;
    if (next(c) != Scan::Ok) return Status::Failed;
    if (c != '?') {
      content_.push_back(static_cast<char>(c));
      continue;
    }
    c = cursor_.peek();
    if (c < 0) {
      failInput(c);
      return Status::Failed;
    }
    if (c == '>') {
      cursor_.take(c);
      break;
    }
    content_.push_back('?');
  }
  bool decodedAfter = false;
  if (storage_.names.text(target) == "xml" &&
      declarationTests(content_, decodedAfter) != Scan::Ok) {
    return Status::Failed;
  }
  token_.kind = XmlTokenKind::ProcessingInstruction;
  token_.name = target;
  token_.target = storage_.names.text(target);
  token_.content = content_;
  token_.decodedAfter = decodedAfter;
  return Status::Token;
}

// `first` is the byte after "<!", already taken.
XmlTokenizer::Status XmlTokenizer::directive(int first) {
  TextStore& texts = storage_.texts;
  texts.open(64);
  std::size_t at = 4;
  auto put = [&](int byte) {
    texts.reserve(at, 1);
    texts.begin()[at++] = static_cast<unsigned char>(byte);
  };
  // The first byte is taken as it is, without the rules below.
  put(first);
  int quote = 0;
  long long depth = 0;
  // The bytes that change nothing below, taken a run at a time: outside quotes all but quotes,
  // "<" and ">"; inside them all but the closing quote.
  auto copyPlain = [&](auto stops) {
    texts.reserve(at, cursor_.available() + scan::kScanSlack);
    at += cursor_.copyRun(texts.begin() + at, stops);
  };
  int c;
  for (;;) {
    if (cursor_.available() != 0) {
      if (quote == 0) {
        copyPlain(scan::DirectiveStops{});
      } else if (quote == '"') {
        copyPlain(scan::ByteIs<'"'>{});
      } else {
        copyPlain(scan::ByteIs<'\''>{});
      }
    }
    if (next(c) != Scan::Ok) return Status::Failed;
    if (quote == 0 && c == '>' && depth == 0) break;
    // A byte is handled here; after a "<" that does not open a comment, the byte that showed it
    // comes back here without the end test above.
    for (;;) {
      put(c);
      if (c == quote) {
        quote = 0;
      } else if (quote != 0) {
        // inside quotes nothing counts
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == '>') {
        --depth;
      } else if (c == '<') {
        static constexpr std::string_view kOpen = "!--";
        std::size_t matched = 0;
        for (; matched < kOpen.size(); ++matched) {
          if (next(c) != Scan::Ok) return Status::Failed;
          if (c != kOpen[matched]) break;
        }
        if (matched < kOpen.size()) {
          for (std::size_t i = 0; i < matched; ++i) put(kOpen[i]);
          ++depth;
          continue;  // handle the byte that differed
        }
        --at;  // the "<" of the comment
        // A comment inside a directive runs to the next "-->" and stands as one space.
        int b0 = 0;
        int b1 = 0;
        for (;;) {
          if (next(c) != Scan::Ok) return Status::Failed;
          if (b0 == '-' && b1 == '-' && c == '>') break;
          b0 = b1;
          b1 = c;
        }
        put(' ');
      }
      break;
    }
  }
  at = texts.finishText(0, at);
  texts.close(at);
  token_.kind = XmlTokenKind::DirectiveMarkup;
  token_.text = texts.begin();
  return Status::Token;
}

}  // namespace svgfill::xmltree
