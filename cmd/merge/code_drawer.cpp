/*
 * Turns a value into SVG markup for a code that replaces a rectangle. CodeDrawer::check and
 * CodeDrawer::draw take the same path, Prepare for the kind and the box and then codes::Draw, so a
 * value is refused for the same reasons in both; check drops the drawing and keeps only the error.
 * The drawer holds no state between calls. Built without SVGFILL_HAVE_CODES, both give one fixed
 * error instead.
 */
#include "code_drawer.h"

#include <optional>

#include "svgfill/xmltree/sinks.h"

#if SVGFILL_HAVE_CODES
#include "svgfill/codes/colour.h"
#include "svgfill/codes/draw.h"
#include "svgfill/codes/geometry.h"
#include "svgfill/codes/number.h"
#endif

namespace svgfill::merge {

#if SVGFILL_HAVE_CODES

namespace {

// The rectangle's own geometry and paint, which the drawing gives anew.
bool IsDrawnAnew(std::string_view name) {
  // These are left off the new group. Names are compared whole, so a prefixed name such as
  // "inkscape:label" is kept.
  static constexpr std::string_view kNames[] = {"x",  "y",     "width", "height", "rx",
                                                "ry", "style", "fill",  "stroke", "stroke-width"};
  for (std::string_view n : kNames) {
    if (name == n) return true;
  }
  return false;
}

// An absent attribute gives nullopt, one written empty gives an empty view. The view must not
// outlive the place.
std::optional<std::string_view> Attribute(const filler::DrawnPlace& place, std::string_view name) {
  for (const auto& [written, value] : place.attributes) {
    if (written == name) return std::string_view(value);
  }
  return std::nullopt;
}

// The kind and the box count only when err is empty.
struct Prepared {
  codes::Kind kind = codes::Kind::Qr;
  codes::Box box;
  Error err;
};

Prepared Prepare(const filler::Action& action, const filler::DrawnPlace& place) {
  Prepared p;
  codes::KindResult kind = codes::ParseKind(action.attribute);
  if (kind.err) {
    p.err = std::move(kind.err);
    return p;
  }
  p.kind = kind.kind;
  const std::size_t colon = place.elementName.find(':');
  // The namespace prefix is cut off first: "svg:rect" and "rect" both pass.
  if (place.elementName.substr(colon == std::string::npos ? 0 : colon + 1) != "rect") {
    p.err = Error(ErrorKind::InvalidArgument,
                  "a code takes the place of a <rect>, not of " + place.elementName);
    return p;
  }
  codes::BoxResult box = codes::ParseBox(Attribute(place, "x"), Attribute(place, "y"),
                                         Attribute(place, "width"), Attribute(place, "height"));
  if (box.err) {
    // The error is made anew to name the element, keeping its kind.
    p.err = Error(box.err.kind(),
                  "the <" + place.elementName + ">'s " + std::string(box.err.message()));
    return p;
  }
  p.box = box.box;
  return p;
}

// The value is escaped, so quotes or ampersands in it cannot break the markup; the name is written
// as it stands.
void Put(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  xmltree::StringSink sink(out);
  (void)xmltree::WriteEscaped(sink, value);
  out += '"';
}

}  // namespace

bool DrawsCodes() {
  return true;
}

Error CodeDrawer::check(const filler::Action& action, std::string_view value,
                        const filler::DrawnPlace& place) const {
  Prepared p = Prepare(action, place);
  if (p.err) return std::move(p.err);
  // The code is drawn in full, since drawing is what tells whether this value fits the kind and
  // the box.
  codes::DrawResult drawn = codes::Draw(p.kind, value, p.box);
  return std::move(drawn.err);
}

Error CodeDrawer::draw(const filler::Action& action, std::string_view value,
                       const filler::DrawnPlace& place, std::string& out) const {
  Prepared p = Prepare(action, place);
  if (p.err) return std::move(p.err);
  codes::DrawResult drawn = codes::Draw(p.kind, value, p.box);
  if (drawn.err) return std::move(drawn.err);
  const codes::Drawing& d = drawn.drawing;
  // The new elements take the rectangle's prefix, which puts them in its namespace: "svg" gives
  // <svg:g>, an empty prefix <g>.
  const std::string prefix = place.prefix.empty() ? std::string() : place.prefix + ":";
  // The colour comes from the rectangle's own style and fill, which the group below does not carry
  // over.
  const std::string_view colour =
      codes::FillColour(Attribute(place, "style"), Attribute(place, "fill"));
  const std::string_view page = codes::PageColour(
      place.hasPageColour ? std::optional<std::string_view>(place.pageColour) : std::nullopt);
  // Everything that can return an error lies above, so a refused value leaves `out` as it was.
  out.clear();
  out += "<" + prefix + "g";
  for (const auto& [name, attributeValue] : place.attributes) {
    if (!IsDrawnAnew(name)) Put(out, name, attributeValue);
  }
  // The background comes before the path because SVG paints in document order, and a later one
  // would cover the code.
  out += "><" + prefix + "rect";
  // The view points into a temporary that lives until the end of this statement, so it must not be
  // stored.
  Put(out, "x", codes::FormatNumber(d.background.x, d.decimals).view());
  Put(out, "y", codes::FormatNumber(d.background.y, d.decimals).view());
  Put(out, "width", codes::FormatNumber(d.background.width, d.decimals).view());
  Put(out, "height", codes::FormatNumber(d.background.height, d.decimals).view());
  // A declaration on the element itself beats what it would inherit, so a stroke or fill set on an
  // enclosing group does not change the code.
  Put(out, "style", "fill:" + std::string(page) + ";stroke:none");
  out += "></" + prefix + "rect><" + prefix + "path";
  Put(out, "d", d.pathData);
  Put(out, "style", "fill:" + std::string(colour) + ";stroke:none");
  out += "></" + prefix + "path></" + prefix + "g>";
  return {};
}

#else

bool DrawsCodes() {
  return false;
}

Error CodeDrawer::check(const filler::Action&, std::string_view, const filler::DrawnPlace&) const {
  return Error(ErrorKind::InvalidArgument,
               "this svgfill-merge was built without codes (zint, Debian's libzint-dev)");
}

// Passes on the refusal of check and leaves the output string untouched.
Error CodeDrawer::draw(const filler::Action& action, std::string_view value,
                       const filler::DrawnPlace& place, std::string&) const {
  return check(action, value, place);
}

#endif

}  // namespace svgfill::merge
