// Random documents from a small grammar of drawings, with the text the writer must give back.
//
// The documents are made to meet the reader's fast paths: start tags of a few element names that
// repeat with the same attribute names in the same places (as drawings have them), names and
// values of every length around the sixteen- and thirty-two-byte blocks the scans use, names that
// differ from the expected one only late or only in length, texts and comments of every length
// around the 4096-byte input block, references, line ends and characters beyond ASCII. Each
// document comes with the text that writing it back must give, made by a plain model of the
// writer's rules, so that a wrong result is seen even where every feeding agrees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace svgfill::testing {

class GrammarDocuments {
 public:
  struct Document {
    std::string input;
    std::string output;  // what the writer gives back, when the input is well formed
  };

  explicit GrammarDocuments(std::uint64_t seed) : random_(seed) { makeVocabulary(); }

  // A well-formed document of roughly `size` bytes or more.
  Document next(std::size_t size) {
    Document d;
    if (chance(3)) {
      d.input = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
      d.output = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    } else {
      d.output = "<?xml version=\"1.0\"?>";
    }
    const std::string root = "svg";
    const std::string declarations =
        " xmlns=\"http://www.w3.org/2000/svg\""
        " xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""
        " xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\""
        " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
    d.input += "<" + root + declarations + ">";
    d.output += "<" + root + declarations + ">";
    std::vector<std::string> open;
    while (d.input.size() < size || !open.empty()) {
      const bool closing = !open.empty() && (d.input.size() >= size || chance(3));
      if (closing) {
        d.input += "</" + open.back() + spaces(false) + ">";
        d.output += "</" + open.back() + ">";
        open.pop_back();
        continue;
      }
      switch (pick(8)) {
        case 0:
        case 1:
          text(d);
          break;
        case 2:
          comment(d);
          break;
        case 3:
          if (chance(4)) {
            cdata(d);
            break;
          }
          [[fallthrough]];
        default:
          element(d, open);
      }
    }
    d.input += "</" + root + ">";
    d.output += "</" + root + ">";
    return d;
  }

  // A copy of `input` with one change that may make it malformed: a byte replaced by one that a
  // rule looks at, a byte inserted, or the end cut off.
  std::string damage(const std::string& input) {
    std::string out = input;
    static constexpr char kBytes[] = {'<',    '>',    '&',    '"',  '\'', '=', '/', ']',
                                      '\x01', '\xFF', '\x80', '\n', ' ',  ':', '!', '?'};
    const std::size_t at = static_cast<std::size_t>(pick(out.size()));
    switch (pick(3)) {
      case 0:
        out[at] = kBytes[pick(sizeof kBytes)];
        break;
      case 1:
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), kBytes[pick(sizeof kBytes)]);
        break;
      default:
        out.resize(at);
    }
    return out;
  }

  std::size_t pick(std::size_t n) { return static_cast<std::size_t>(random_() % (n == 0 ? 1 : n)); }
  bool chance(std::size_t oneIn) { return pick(oneIn) == 0; }

 private:
  struct Shape {
    std::string name;
    std::vector<std::string> attributes;
  };

  void makeVocabulary() {
    // Element shapes that repeat; some attribute names are long, some differ late from others.
    const std::string long16 = "inkscape:connect";                  // 16 bytes
    const std::string long17 = "inkscape:connecto";                 // 17
    const std::string long31 = "inkscape:transform-center-xxxyy";   // 31
    const std::string long32 = "inkscape:transform-center-xxxyyz";  // 32
    shapes_ = {
        {"rect", {"id", "x", "y", "width", "height", "style"}},
        {"rect", {"id", "y", "x", "width", "height", "style"}},
        {"path", {"d", "id", "style", "inkscape:connector-curvature", "sodipodi:nodetypes"}},
        {"path", {"d", "id", "style", "inkscape:connector-curvaturf", "sodipodi:nodetypes"}},
        {"g", {"inkscape:label", "inkscape:groupmode", "id", "transform"}},
        {"g", {"inkscape:labe", "inkscape:groupmode", "id"}},
        {"text", {"xml:lang", "x", "y", "id", "style"}},
        {"tspan", {"sodipodi:role", "x", "y", "id"}},
        {"a", {"i", "x", "aaaaaaaay", "aaaaaaaax"}},
        {"a", {"i", "y", "aaaaaaaax", "aaaaaaaay"}},
        {"use", {"xlink:href", long16, long17, long31, long32}},
        {"use", {"xlink:href", long17, long16, long32, long31}},
        {"use", {"xlink:hreg", long31, long17, long16}},
        {"b\xC3\xA9ta", {"\xC3\xA9t\xC3\xA9", "x", "\xE6\x97\xA5\xE6\x9C\xAC"}},
        {"circle", {"cx", "cy", "r", "id", "style", "transform", "a1", "a2", "a3", "a4"}},
        {"circle", {"cx", "cy", "r", "id", "style", "transform", "a1", "a2", "a3", "a5"}},
    };
  }

  // A few spaces, tabs and line ends, sometimes many; at least one when `required`.
  std::string spaces(bool required) {
    static constexpr char kSpaces[] = {' ', ' ', ' ', '\n', '\t', '\r'};
    std::string s;
    const std::size_t n =
        required ? 1 + (chance(2) ? 0 : pick(chance(8) ? 70 : 4)) : pick(2) * pick(3);
    for (std::size_t i = 0; i < n; ++i) s += kSpaces[pick(sizeof kSpaces)];
    return s;
  }

  // One character of text or value as read, with what it becomes as written. In a value
  // `quote` is the quote around it.
  void character(std::string& in, std::string& out, char quote) {
    switch (pick(24)) {
      case 0:
        in += "&amp;";
        out += "&amp;";
        return;
      case 1:
        in += "&lt;";
        out += "&lt;";
        return;
      case 2:
        in += "&#62;";
        out += "&gt;";
        return;
      case 3:
        in += "&quot;";
        out += "&#34;";
        return;
      case 4:
        in += "&apos;";
        out += "&#39;";
        return;
      case 5:
        in += "&#x20AC;";
        out += "\xE2\x82\xAC";
        return;
      case 6:
      case 7:
        // Not after a carriage return, with which it would make one line end.
        if (!in.empty() && in.back() == '\r') break;
        in += pick(2) == 0 ? "\n" : "\r\n";
        out += '\n';
        return;
      case 8:
        in += '\r';
        out += '\n';
        return;
      case 9:
        in += "\xC3\xA9";
        out += "\xC3\xA9";
        return;
      case 10:
        in += "\xF0\x9F\x98\x80";
        out += "\xF0\x9F\x98\x80";
        return;
      case 11:
        if (quote != '\'') {
          in += '\'';
          out += "&#39;";
          return;
        }
        break;
      case 12:
        if (quote != '"') {
          in += '"';
          out += "&#34;";
          return;
        }
        break;
      case 13:
        in += '>';
        out += "&gt;";
        return;
      case 14:
        in += '\t';
        out += '\t';
        return;
      default:
        break;
    }
    const char c = static_cast<char>('a' + pick(26));
    in += c;
    out += c;
  }

  // A length that is often short and often near a block size.
  std::size_t length(std::size_t longest) {
    static constexpr std::size_t kNear[] = {0, 1, 14, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65};
    if (chance(2)) return std::min(longest, kNear[pick(sizeof kNear / sizeof kNear[0])]);
    return pick(longest + 1);
  }

  std::size_t textLength() {
    static constexpr std::size_t kNear[] = {4094, 4095, 4096, 4097, 8191, 8192, 8193};
    if (chance(30)) return kNear[pick(sizeof kNear / sizeof kNear[0])];
    return length(chance(4) ? 600 : 70);
  }

  void element(Document& d, std::vector<std::string>& open) {
    const Shape& shape = shapes_[pick(shapes_.size())];
    d.input += "<" + shape.name;
    d.output += "<" + shape.name;
    // Most elements have all of their shape's attributes in order; some stop early or skip one.
    const std::size_t count =
        chance(4) ? pick(shape.attributes.size() + 1) : shape.attributes.size();
    const std::size_t skipped = chance(6) ? pick(count) : count;
    for (std::size_t i = 0; i < count; ++i) {
      if (i == skipped) continue;
      const std::string& name = shape.attributes[i];
      const char quote = chance(5) ? '\'' : '"';
      std::string in;
      std::string out;
      const std::size_t n = length(chance(8) ? 200 : 40);
      const bool plain = chance(2);  // the usual value: nothing that a rule looks at
      for (std::size_t k = 0; k < n; ++k) {
        if (plain) {
          const char c = static_cast<char>('0' + pick(10));
          in += c;
          out += c;
        } else {
          character(in, out, quote);
        }
      }
      d.input += spaces(true) + name + spaces(false) + "=" + spaces(false) + quote + in + quote;
      d.output += " " + name + "=\"" + out + "\"";
    }
    d.input += spaces(false);
    if (chance(3)) {
      d.input += "/>";
      d.output += "></" + shape.name + ">";
      return;
    }
    d.input += ">";
    d.output += ">";
    open.push_back(shape.name);
  }

  void text(Document& d) {
    const std::size_t n = textLength();
    const bool plain = chance(2);
    for (std::size_t k = 0; k < n; ++k) {
      if (plain) {
        const char c = chance(10) ? '\n' : static_cast<char>('a' + pick(26));
        d.input += c;
        d.output += c;
      } else {
        character(d.input, d.output, 0);
      }
    }
    // A carriage return at the end of one text and a line feed at the start of the next would
    // be one line end: keep texts apart from that.
    if (!d.input.empty() && d.input.back() == '\r') {
      d.input += 'x';
      d.output += 'x';
    }
  }

  void comment(Document& d) {
    std::string body;
    const std::size_t n = textLength();
    for (std::size_t k = 0; k < n; ++k)
      body += chance(20) ? '-' : static_cast<char>('a' + pick(26));
    body += 'x';  // no "-" before the closing "-->"
    for (std::size_t k = body.find("--"); k != std::string::npos; k = body.find("--"))
      body[k] = '=';
    d.input += "<!--" + body + "-->";
    d.output += "<!--" + body + "-->";
  }

  void cdata(Document& d) {
    std::string body;
    const std::size_t n = textLength();
    for (std::size_t k = 0; k < n; ++k)
      body += chance(20) ? ']' : static_cast<char>('a' + pick(26));
    body += 'x';
    for (std::size_t k = body.find("]]>"); k != std::string::npos; k = body.find("]]>"))
      body[k] = 'y';
    d.input += "<![CDATA[" + body + "]]>";
    d.output += "<![CDATA[" + body + "]]>";
  }

  std::mt19937_64 random_;
  std::vector<Shape> shapes_;
};

}  // namespace svgfill::testing
