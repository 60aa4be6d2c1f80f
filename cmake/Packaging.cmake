# Debian packages made by CPack (cpack -G DEB in a configured build directory): "svgfill" with
# the commands and their manual pages, "libsvgfill-dev" with the libraries, headers, CMake package
# and pkg-config file. The libraries are static, so neither package needs the other.
set(CPACK_PACKAGE_NAME svgfill)
set(CPACK_PACKAGE_VENDOR "svgfill developers")
set(CPACK_PACKAGE_CONTACT "svgfill developers <svgfill@example.org>")
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps (from dpkg-dev) finds the shared libraries the command needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# Strips the commands only (static libraries are not stripped); svgfill's exported symbols stay, so
# the stack trace of a failure still names functions.
set(CPACK_STRIP_FILES ON)

# The summary heads the description of both packages.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fill the labelled elements of SVG templates")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME svgfill)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "The command svgfill FILE reads an SVG template, renames every element\nlabelled foo to bar and prints the document. svgfill-merge fills the\nlabelled elements with names, texts and attribute values, once or for\nevery row of a CSV file.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libsvgfill-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "The static libraries svgfill_filler and svgfill_xmltree with their C++23\nheaders, a CMake package (find_package(svgfill)) and a pkg-config file.")

include(CPack)
