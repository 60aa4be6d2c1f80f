# Debian packages made by CPack (cpack -G DEB in a configured build directory, or the workflow
# preset "package"): "svgfill" with the commands and their manual pages, "libsvgfill-dev" with
# the libraries, headers, CMake package and pkg-config file. The libraries are static, so neither
# package needs the other. Each carries packaging/debian/copyright and the changelog. Making
# them needs dpkg-shlibdeps (dpkg-dev) and file, which CPack runs on the binaries.

# The manual page and the Debian changelog name the version too; they must agree with project().
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog SVGFILL_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT SVGFILL_CHANGELOG_TOP MATCHES "^svgfill \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog begins \"${SVGFILL_CHANGELOG_TOP}\": its first "
                      "entry must be for version ${PROJECT_VERSION}, the version of project()")
endif()
foreach(page svgfill svgfill-merge)
  file(STRINGS ${PROJECT_SOURCE_DIR}/docs/${page}.1 SVGFILL_MAN_TITLE REGEX "^\\.TH " LIMIT_COUNT 1)
  if(NOT SVGFILL_MAN_TITLE MATCHES "\"svgfill ${PROJECT_VERSION}\"")
    message(FATAL_ERROR "docs/${page}.1 has \"${SVGFILL_MAN_TITLE}\": its title must name "
                        "\"svgfill ${PROJECT_VERSION}\", the version of project()")
  endif()
endforeach()

set(CPACK_PACKAGE_NAME svgfill)
set(CPACK_PACKAGE_VENDOR "the svgfill authors")
set(CPACK_PACKAGE_CONTACT "svgfill developers <svgfill@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps (from dpkg-dev) finds the shared libraries the command needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# Strips the commands only (static libraries are not stripped). A failure's stack trace then gives
# offsets in the program, which addr2line turns into names with an unstripped build of the same
# sources.
set(CPACK_STRIP_FILES ON)

# The summary heads the description of both packages.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fill the labelled elements of SVG templates")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME svgfill)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "The command svgfill FILE reads an SVG template, renames every element\nlabelled foo to bar and prints the document. svgfill-merge fills the\nlabelled elements with names, texts and attribute values, once or for\nevery row of a CSV file.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libsvgfill-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "The static libraries svgfill_filler and svgfill_xmltree with their C++20\nheaders, a CMake package (find_package(svgfill)) and a pkg-config file.")

# svgfill::codes links zint, whose headers and library a program built with it needs too. The
# commands' own shared libraries, zint's among them where one links it, dpkg-shlibdeps finds.
if(SVGFILL_PACKAGE_HAS_CODES)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libzint-dev")
  string(APPEND CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
         "\nWith svgfill_codes, which draws barcodes and matrix codes with zint.")
endif()

include(CPack)
