// Fills a template held in memory with a table of several labels and prints the document, or
// the error with status 1. Status 1 too when the library is not the version of its headers.
#include <iostream>
#include <string_view>

#include "svgfill/filler/fill.h"
#include "svgfill/version.h"
#include "svgfill/xmltree/sources.h"

namespace {

constexpr std::string_view kTemplate =
    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape">
  <g inkscape:label="heading">Invoice 42</g>
  <g inkscape:label="stamp"/>
  <g inkscape:label="note">Paid &amp; sent</g>
  <g inkscape:label="logo"/>
</svg>)";

}  // namespace

int main() {
  if (svgfill::Version() != SVGFILL_VERSION_STRING) {
    std::cerr << "fill_invoice: headers of svgfill " << SVGFILL_VERSION_STRING << ", library "
              << svgfill::Version() << '\n';
    return 1;
  }
  // Label to the element name it becomes; the table has no "logo", so that element stays a g.
  const svgfill::filler::FillTable table{
      {"heading", "text"}, {"stamp", "circle"}, {"note", "desc"}};
  svgfill::xmltree::MemorySource svg(kTemplate);  // reads kTemplate in place, without a copy
  svgfill::filler::FillResult result = svgfill::filler::Fill(svg, table);
  if (result.err) {
    std::cerr << "fill_invoice: " << result.err.message() << '\n';
    return 1;
  }
  std::cout << result.filledSvg << '\n';
  return 0;
}
