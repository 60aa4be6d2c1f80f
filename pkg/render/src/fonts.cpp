// Fonts through fontconfig: folders added to the process's current configuration, and the
// families a document asks for looked up by exact name, without fontconfig's substitutes.
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <memory>
#include <new>

#include "font_families.h"
#include "svgfill/render/fonts.h"
#include "svgfill/xmltree/sources.h"

namespace svgfill::render {

namespace {

// The set belongs to the configuration and is not freed here. It is null when no application font
// has been added, which counts as 0.
int ApplicationFontCount(FcConfig* config) {
  FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication);
  return fonts ? fonts->nfont : 0;
}

// Whether some font of the configuration has `family` among its family names.
bool HasFamily(const std::string& family) {
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                  &FcPatternDestroy);
  // Asks for the family property alone, since only the number of fonts found matters.
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
      FcObjectSetBuild(FC_FAMILY, nullptr), &FcObjectSetDestroy);
  if (!pattern || !objects) throw std::bad_alloc();
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // The null configuration means the current one, the same that AddFontFolder extends. FcFontList
  // returns only fonts that match the pattern, whereas FcFontMatch would offer the nearest
  // substitute and hide a missing family.
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> found(
      FcFontList(nullptr, pattern.get(), objects.get()), &FcFontSetDestroy);
  if (!found) throw std::bad_alloc();
  return found->nfont > 0;
}

}  // namespace

// Changes the state of the whole process, so the fonts added are seen by later lookups in the
// current configuration, including those of MissingFonts.
Error AddFontFolder(std::string_view path) {
  try {
    const std::string folder(path);
    const std::string named = "the font folder " + (folder.empty() ? std::string("\"\"") : folder);
    struct stat info {};
    // The order matters: stat would read a name with a NUL only up to that NUL, so such a name is
    // refused before the call.
    if (folder.empty() || folder.find('\0') != std::string::npos ||
        stat(folder.c_str(), &info) != 0) {
      return Error(ErrorKind::Render, named + " does not exist");
    }
    if (!S_ISDIR(info.st_mode)) return Error(ErrorKind::Render, named + " is not a folder");
    FcConfig* config = FcConfigGetCurrent();
    if (!config) return OutOfMemoryError();
    // fontconfig reports success for a folder that has no fonts in it, so the count before and
    // after shows whether anything was added.
    const int before = ApplicationFontCount(config);
    if (!FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str()))) {
      return Error(ErrorKind::Render, named + " cannot be read");
    }
    if (ApplicationFontCount(config) == before) {
      return Error(ErrorKind::Render, named + " holds no font");
    }
    return {};
  } catch (const std::bad_alloc&) {
    return OutOfMemoryError();
  }
}

// Lists families in the order the document first uses them. A document that cannot be parsed gives
// the parser's error and no families.
MissingFontsResult MissingFonts(std::string_view svg) {
  MissingFontsResult result;
  try {
    xmltree::MemorySource source(svg);
    xmltree::ParseResult parsed = xmltree::ParseDocument(source);
    if (parsed.err) {
      result.err = std::move(parsed.err);
      return result;
    }
    for (std::string& family : DocumentFontFamilies(*parsed.document)) {
      if (!HasFamily(family)) result.families.push_back(std::move(family));
    }
  } catch (const std::bad_alloc&) {
    // Throws away a list that may be incomplete, so that the error comes with no families.
    result = {};
    result.err = OutOfMemoryError();
  }
  return result;
}

}  // namespace svgfill::render
