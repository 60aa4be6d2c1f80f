#include "tree/known_names.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace svgfill::xmltree {

namespace {

// The names, in the order of their ids. The first four are the ids every table has (see
// name_table.h); prefixes and namespace names come next, so that the tables kept by prefix and
// by namespace stay small, then element names. The parts of every prefixed name ("label" of
// "inkscape:label") are added after them.
// clang-format off
constexpr std::string_view kListed[] = {
    // The ids every table has.
    "", "xml", "xmlns", "http://www.w3.org/XML/1998/namespace",
    // Prefixes and the namespace names they are declared with.
    "svg", "xlink", "inkscape", "sodipodi", "rdf", "cc", "dc", "sketch",
    "http://www.w3.org/2000/svg", "http://www.w3.org/1999/xlink",
    "http://www.inkscape.org/namespaces/inkscape",
    "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd",
    "http://www.w3.org/1999/02/22-rdf-syntax-ns#", "http://creativecommons.org/ns#",
    "http://web.resource.org/cc/", "http://purl.org/dc/elements/1.1/",
    "http://www.bohemiancoding.com/sketch/ns",
    // SVG elements.
    "a", "circle", "clipPath", "defs", "desc", "ellipse", "feBlend", "feColorMatrix",
    "feComponentTransfer", "feComposite", "feConvolveMatrix", "feDiffuseLighting",
    "feDisplacementMap", "feDistantLight", "feFlood", "feFuncA", "feFuncB", "feFuncG", "feFuncR",
    "feGaussianBlur", "feImage", "feMerge", "feMergeNode", "feMorphology", "feOffset",
    "fePointLight", "feSpecularLighting", "feSpotLight", "feTile", "feTurbulence", "filter",
    "flowPara", "flowRegion", "flowRoot", "flowSpan", "foreignObject", "g", "image", "line",
    "linearGradient", "marker", "mask", "metadata", "path", "pattern", "polygon", "polyline",
    "radialGradient", "rect", "script", "stop", "style", "switch", "symbol", "text", "textPath",
    "title", "tspan", "use", "view",
    // Inkscape's, Sodipodi's and the metadata's elements.
    "sodipodi:namedview", "sodipodi:guide", "inkscape:grid", "inkscape:page",
    "inkscape:path-effect", "inkscape:perspective", "rdf:RDF", "rdf:Bag", "rdf:Alt", "rdf:Seq",
    "rdf:li", "rdf:Description", "cc:Work", "cc:Agent", "cc:License", "cc:license", "cc:permits",
    "cc:requires", "cc:prohibits", "dc:format", "dc:type", "dc:title", "dc:date", "dc:creator",
    "dc:rights", "dc:publisher", "dc:description", "dc:subject", "dc:language", "dc:contributor",
    "dc:source", "dc:relation", "dc:coverage", "dc:identifier",
    // Namespace declarations.
    "xmlns:svg", "xmlns:xlink", "xmlns:inkscape", "xmlns:sodipodi", "xmlns:rdf", "xmlns:cc",
    "xmlns:dc", "xmlns:xml", "xmlns:sketch",
    // SVG attributes.
    "id", "class", "d", "x", "y", "width", "height", "transform", "viewBox", "version",
    "baseProfile", "preserveAspectRatio", "xml:space", "xml:lang", "xlink:href", "xlink:title",
    "href", "cx", "cy", "r", "rx", "ry", "x1", "x2", "y1", "y2", "fx", "fy", "fr", "dx", "dy",
    "rotate", "points", "offset", "pathLength", "gradientUnits", "gradientTransform",
    "spreadMethod", "patternUnits", "patternContentUnits", "patternTransform", "clipPathUnits",
    "maskUnits", "maskContentUnits", "filterUnits", "primitiveUnits", "orient", "markerWidth",
    "markerHeight", "markerUnits", "refX", "refY", "fill", "fill-opacity", "fill-rule", "stroke",
    "stroke-width", "stroke-opacity", "stroke-linecap", "stroke-linejoin", "stroke-miterlimit",
    "stroke-dasharray", "stroke-dashoffset", "opacity", "color", "display", "visibility",
    "overflow", "clip", "clip-path", "clip-rule", "stop-color", "stop-opacity", "font-family",
    "font-size", "font-weight", "font-style", "font-variant", "font-stretch", "line-height",
    "letter-spacing", "word-spacing", "text-anchor", "text-align", "writing-mode",
    "dominant-baseline", "alignment-baseline", "baseline-shift", "text-decoration",
    "enable-background", "color-interpolation-filters", "shape-rendering", "image-rendering",
    "text-rendering", "mix-blend-mode", "isolation", "in", "in2", "result", "stdDeviation", "type",
    "values", "mode", "operator", "k1", "k2", "k3", "k4", "flood-color", "flood-opacity",
    "lighting-color", "scale", "xChannelSelector", "yChannelSelector", "baseFrequency",
    "numOctaves", "seed", "radius", "order", "kernelMatrix", "surfaceScale", "specularConstant",
    "specularExponent", "diffuseConstant", "azimuth", "elevation", "slope", "intercept",
    "amplitude", "exponent", "tableValues", "requiredExtensions", "requiredFeatures",
    "systemLanguage", "space", "lang", "media",
    // The attributes of Inkscape's page view (sodipodi:namedview) and grids.
    "pagecolor", "bordercolor", "borderopacity", "borderlayer", "showgrid", "showguides",
    "showborder", "guidetolerance", "gridtolerance", "objecttolerance", "snaptoguides",
    "snaptogrid", "units", "fit-margin-top", "fit-margin-left", "fit-margin-right",
    "fit-margin-bottom", "originx", "originy", "spacingx", "spacingy", "empspacing", "gridspacingx",
    "gridspacingy", "gridoriginx", "gridoriginy", "gridempspacing", "gridcolor", "gridopacity",
    "gridempcolor", "gridempopacity", "empcolor", "empopacity", "visible", "enabled", "position",
    "orientation",
    // Inkscape's attributes.
    "inkscape:label", "inkscape:groupmode", "inkscape:version", "inkscape:output_extension",
    "inkscape:collect", "inkscape:connector-curvature", "inkscape:transform-center-x",
    "inkscape:transform-center-y", "inkscape:export-filename", "inkscape:export-xdpi",
    "inkscape:export-ydpi", "inkscape:zoom", "inkscape:cx", "inkscape:cy", "inkscape:window-width",
    "inkscape:window-height", "inkscape:window-x", "inkscape:window-y", "inkscape:window-maximized",
    "inkscape:current-layer", "inkscape:document-units", "inkscape:pageopacity",
    "inkscape:pageshadow", "inkscape:pagecheckerboard", "inkscape:deskcolor",
    "inkscape:deskopacity", "inkscape:showpageshadow", "inkscape:document-rotation",
    "inkscape:isstock", "inkscape:stockid", "inkscape:randomized", "inkscape:rounded",
    "inkscape:flatsided", "inkscape:original", "inkscape:radius", "inkscape:swatch",
    "inkscape:vp_x", "inkscape:vp_y", "inkscape:vp_z", "inkscape:persp3d-origin",
    "inkscape:original-d", "inkscape:grid-bbox", "inkscape:grid-points", "inkscape:guide-bbox",
    "inkscape:guide-points", "inkscape:object-paths", "inkscape:object-nodes",
    "inkscape:snap-global", "inkscape:snap-bbox", "inkscape:snap-nodes", "inkscape:snap-others",
    "inkscape:snap-grids", "inkscape:snap-to-guides", "inkscape:bbox-paths", "inkscape:bbox-nodes",
    "inkscape:lockguides", "inkscape:locked", "inkscape:highlight-color", "inkscape:href",
    // Sodipodi's attributes.
    "sodipodi:docname", "sodipodi:version", "sodipodi:docbase", "sodipodi:nodetypes",
    "sodipodi:type", "sodipodi:cx", "sodipodi:cy", "sodipodi:rx", "sodipodi:ry", "sodipodi:start",
    "sodipodi:end", "sodipodi:open", "sodipodi:arc-type", "sodipodi:role", "sodipodi:linespacing",
    "sodipodi:insensitive", "sodipodi:sides", "sodipodi:r1", "sodipodi:r2", "sodipodi:arg1",
    "sodipodi:arg2", "sodipodi:stroke-cmyk", "sodipodi:fill-cmyk", "sodipodi:modified",
    "sodipodi:absref",
    // The metadata's attributes; Sketch's.
    "rdf:about", "rdf:resource", "sketch:type",
};
// clang-format on

// The name rule's ASCII part, which is all that the names here need: a letter, "_" or ":"
// first, then those, digits, "." and "-". Anything else counts as no name.
constexpr bool IsAsciiName(std::string_view s) {
  if (s.empty()) return false;
  auto start = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
  };
  if (!start(s[0])) return false;
  for (char c : s) {
    if (!start(c) && !(c >= '0' && c <= '9') && c != '.' && c != '-') return false;
  }
  return true;
}

struct Split {
  std::size_t colons = 0;
  std::size_t first = 0;
  [[nodiscard]] constexpr bool qualified(std::size_t size) const {
    return colons == 1 && first > 0 && first + 1 < size;
  }
};

constexpr Split SplitOf(std::string_view s) {
  Split split;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ':' && split.colons++ == 0) split.first = i;
  }
  return split;
}

// What a lookup compares: the first and the last eight bytes (four of a shorter name, and of
// one shorter than four its first, middle and last byte), which hold all of a name of up to 16
// bytes. Read the same way at compile time and at run time, little-endian.
struct Key {
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
};

template <std::size_t N>
constexpr std::uint64_t Load(const char* p) {
  std::uint64_t v = 0;
  if (std::is_constant_evaluated() || std::endian::native != std::endian::little) {
    for (std::size_t i = 0; i < N; ++i) {
      v |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
  } else {
    std::memcpy(&v, p, N);
  }
  return v;
}

constexpr Key KeyOf(const char* p, std::size_t n) {
  if (n >= 8) return {Load<8>(p), Load<8>(p + n - 8)};
  if (n >= 4) return {Load<4>(p), Load<4>(p + n - 4)};
  if (n == 0) return {};
  return {std::uint64_t{static_cast<unsigned char>(p[0])} |
              std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
              std::uint64_t{static_cast<unsigned char>(p[n - 1])} << 16,
          0};
}

// An open-addressing table of twice the names' number or more.
constexpr unsigned kSlotBits = 10;
constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
static_assert(kSlots >= 2 * kKnownNames);

constexpr std::size_t SlotOf(const Key& k, std::size_t n) {
  const std::uint64_t h = (k.head * 0x9E3779B97F4A7C15u) ^ ((k.tail + n) * 0xC2B2AE3D27D4EB4Fu);
  return static_cast<std::size_t>(h >> (64 - kSlotBits));
}

// The listed names followed by the parts that are not listed themselves, with the slots that
// find them. A name listed twice stops the compilation.
struct Collected {
  std::array<std::string_view, kSlots / 2> names{};
  std::size_t count = 0;
  std::array<std::uint16_t, kSlots> slots{};  // id + 1; 0: empty

  constexpr std::size_t slotOf(std::string_view s) const {
    std::size_t slot = SlotOf(KeyOf(s.data(), s.size()), s.size());
    while (slots[slot] != 0 && names[slots[slot] - 1u] != s) slot = (slot + 1) % kSlots;
    return slot;
  }
  constexpr bool has(std::string_view s) const { return slots[slotOf(s)] != 0; }
  constexpr std::size_t indexOf(std::string_view s) const { return slots[slotOf(s)] - 1u; }
  constexpr void add(std::string_view s) {
    const std::size_t slot = slotOf(s);
    if (slots[slot] != 0) return;
    if (count == names.size()) throw "too many names for the slots";
    names[count++] = s;
    slots[slot] = static_cast<std::uint16_t>(count);
  }
};

constexpr Collected Collect() {
  Collected c;
  for (std::string_view s : kListed) {
    if (c.has(s)) throw "a name is listed twice";
    c.add(s);
  }
  for (std::string_view s : kListed) {
    const Split split = SplitOf(s);
    if (!IsAsciiName(s) || !split.qualified(s.size())) continue;
    c.add(s.substr(0, split.first));
    c.add(s.substr(split.first + 1));
  }
  return c;
}

constexpr Collected kCollected = Collect();

// The longest run of filled slots, which bounds what a lookup of any text costs.
constexpr std::size_t LongestRun() {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (std::size_t i = 0; i < 2 * kSlots; ++i) {  // twice round: a run may wrap
    run = kCollected.slots[i % kSlots] != 0 ? run + 1 : 0;
    if (run > longest) longest = run;
  }
  return longest;
}
static_assert(LongestRun() <= 16, "the known names' slots crowd: change the hash or grow them");
static_assert(kCollected.count == kKnownNames, "kKnownNames must be the number of names here");
static_assert(kCollected.names[0].empty() && kCollected.names[1] == "xml" &&
              kCollected.names[2] == "xmlns" &&
              kCollected.names[3] == "http://www.w3.org/XML/1998/namespace");

constexpr std::size_t ByteCount() {
  std::size_t n = 0;
  for (std::size_t i = 0; i < kKnownNames; ++i) n += kCollected.names[i].size();
  return n;
}
constexpr std::size_t kBytes = ByteCount();
static_assert(kBytes < 65536);  // KnownText::at

// Each name's bytes, then kKnownNameSlack zeros; and each name as an attribute is written,
// ` name="`, the same way (the written form of id n begins at its text's `at` + 3n).
struct Table {
  std::array<NameFacts, kKnownNames> facts{};
  std::array<KnownText, kKnownNames> texts{};
  std::array<Key, kKnownNames> keys{};
  std::array<char, kBytes + kKnownNameSlack> bytes{};
  std::array<char, kBytes + 3 * kKnownNames + kKnownNameSlack> attributeForms{};
};

constexpr Table Build() {
  Table t;
  std::size_t at = 0;
  for (std::size_t id = 0; id < kKnownNames; ++id) {
    const std::string_view s = kCollected.names[id];
    if (s.size() > 255) throw "a name is too long";
    t.texts[id] = {static_cast<std::uint16_t>(at), static_cast<std::uint8_t>(s.size())};
    std::size_t form = at + 3 * id;
    t.attributeForms[form++] = ' ';
    for (char c : s) t.bytes[at++] = t.attributeForms[form++] = c;
    t.attributeForms[form++] = '=';
    t.attributeForms[form++] = '"';
    t.keys[id] = KeyOf(s.data(), s.size());
    // Only names have parts; the namespace names and "" keep the whole as theirs.
    NameFacts& f = t.facts[id];
    f.split = true;
    f.isName = IsAsciiName(s);
    f.parts.local = static_cast<std::uint32_t>(id);
    if (!f.isName) continue;
    const Split split = SplitOf(s);
    if (split.colons > 1) {
      f.parts.manyColons = true;
    } else if (split.qualified(s.size())) {
      f.parts.prefix = static_cast<std::uint32_t>(kCollected.indexOf(s.substr(0, split.first)));
      f.parts.local = static_cast<std::uint32_t>(kCollected.indexOf(s.substr(split.first + 1)));
    }
  }
  return t;
}

constexpr Table kTable = Build();

constexpr std::array<Key, kKnownNames> kKeys = kTable.keys;
constexpr std::array<std::uint16_t, kSlots> kSlotIds = kCollected.slots;
constexpr std::array<char, kBytes + kKnownNameSlack> kByteArray = kTable.bytes;
constexpr auto kAttributeForms = kTable.attributeForms;

}  // namespace

constexpr std::array<NameFacts, kKnownNames> kKnownNameFacts = kTable.facts;
constexpr std::array<KnownText, kKnownNames> kKnownNameTexts = kTable.texts;
const char* const kKnownNameBytes = kByteArray.data();
const char* const kKnownAttributeForms = kAttributeForms.data();

std::uint32_t FindKnownName(std::string_view text) noexcept {
  const std::size_t n = text.size();
  const Key k = KeyOf(text.data(), n);
  for (std::size_t slot = SlotOf(k, n);; slot = (slot + 1) % kSlots) {
    const std::uint32_t stored = kSlotIds[slot];
    if (stored == 0) return 0xFFFFFFFF;
    const std::uint32_t id = stored - 1;
    const KnownText& e = kKnownNameTexts[id];
    // The key holds all of a name of up to 16 bytes.
    if (e.size == n && kKeys[id].head == k.head && kKeys[id].tail == k.tail &&
        (n <= 16 || std::memcmp(kByteArray.data() + e.at, text.data(), n) == 0)) {
      return id;
    }
  }
}

}  // namespace svgfill::xmltree
