# Installing the commands with their manual pages, and the libraries with their headers and the
# files through which other projects find them: a CMake package (find_package(svgfill), targets
# svgfill::filler and svgfill::xmltree, components filler and xmltree, and svgfill::codes with
# SVGFILL_CODES) and pkg-config files.
# Components: "runtime" for the commands (and shared libraries), "development" for the rest.
# Each Debian package's directory under share/doc gets the copyright file and a changelog.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(SVGFILL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/svgfill)
set(SVGFILL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc)

# Manual page and changelog compressed as Debian wants them: gzip -9, without name or time, so
# that the same sources give the same bytes.
find_program(SVGFILL_GZIP gzip REQUIRED)
function(svgfill_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${SVGFILL_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
svgfill_gzip(${PROJECT_SOURCE_DIR}/packaging/debian/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
set(SVGFILL_COMPRESSED ${PROJECT_BINARY_DIR}/changelog.gz)

if(TARGET svgfill)
  install(TARGETS svgfill svgfill-merge RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT runtime)
  foreach(page svgfill svgfill-merge)
    svgfill_gzip(${PROJECT_SOURCE_DIR}/docs/${page}.1 ${PROJECT_BINARY_DIR}/${page}.1.gz)
    list(APPEND SVGFILL_COMPRESSED ${PROJECT_BINARY_DIR}/${page}.1.gz)
    install(FILES ${PROJECT_BINARY_DIR}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT runtime)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${SVGFILL_DOC_DIR}/svgfill COMPONENT runtime)
  get_target_property(svgfill_static svgfill SVGFILL_STATIC)
  if(svgfill_static)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/svgfill.lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME svgfill
            COMPONENT runtime)
  endif()
endif()
add_custom_target(svgfill_compressed_docs ALL DEPENDS ${SVGFILL_COMPRESSED})

set(SVGFILL_INSTALLED_LIBRARIES svgfill_xmltree svgfill_filler)
set(SVGFILL_INSTALLED_HEADERS ${PROJECT_SOURCE_DIR}/xmltree/include/
    ${PROJECT_SOURCE_DIR}/pkg/filler/include/)
# svgfill::codes (with SVGFILL_CODES), which needs zint's shared library: the CMake package then
# finds zint for it (cmake/Zint.cmake, installed beside the package), svgfill-codes.pc names it,
# and the development package depends on libzint-dev.
if(TARGET svgfill_codes)
  list(APPEND SVGFILL_INSTALLED_LIBRARIES svgfill_codes)
  list(APPEND SVGFILL_INSTALLED_HEADERS ${PROJECT_SOURCE_DIR}/pkg/codes/include/)
  set(SVGFILL_PACKAGE_HAS_CODES TRUE)
else()
  set(SVGFILL_PACKAGE_HAS_CODES FALSE)
endif()
install(TARGETS ${SVGFILL_INSTALLED_LIBRARIES} EXPORT svgfillTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development)
install(DIRECTORY ${SVGFILL_INSTALLED_HEADERS} ${PROJECT_BINARY_DIR}/include/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${SVGFILL_DOC_DIR}/libsvgfill-dev COMPONENT development)

install(EXPORT svgfillTargets NAMESPACE svgfill:: DESTINATION ${SVGFILL_CMAKE_DIR}
        COMPONENT development)
if(SVGFILL_PACKAGE_HAS_CODES)
  set(SVGFILL_COMPONENTS "filler, xmltree and codes")
else()
  set(SVGFILL_COMPONENTS "filler and xmltree")
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/svgfillConfig.cmake.in
  ${PROJECT_BINARY_DIR}/svgfillConfig.cmake INSTALL_DESTINATION ${SVGFILL_CMAKE_DIR})
# Before 1.0 a minor version may change the interface. The word size is checked as well, so
# that a build for another machine is not taken.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/svgfillConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/svgfillConfig.cmake
              ${PROJECT_BINARY_DIR}/svgfillConfigVersion.cmake
        DESTINATION ${SVGFILL_CMAKE_DIR} COMPONENT development)
if(SVGFILL_PACKAGE_HAS_CODES)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/Zint.cmake RENAME svgfillZint.cmake
          DESTINATION ${SVGFILL_CMAKE_DIR} COMPONENT development)
endif()

# The pkg-config file names its prefix relative to its own place, so that an installed tree
# can be moved (or unpacked from the Debian package anywhere) and still be found.
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR})
  set(SVGFILL_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH SVGFILL_PC_UP /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  string(REGEX REPLACE "/$" "" SVGFILL_PC_UP ${SVGFILL_PC_UP})
  set(SVGFILL_PC_PREFIX "\${pcfiledir}/${SVGFILL_PC_UP}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE ${CMAKE_INSTALL_${dir}})
    set(SVGFILL_PC_${dir} ${CMAKE_INSTALL_${dir}})
  else()
    set(SVGFILL_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/svgfill.pc.in ${PROJECT_BINARY_DIR}/svgfill.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/svgfill.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)
if(SVGFILL_PACKAGE_HAS_CODES)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/svgfill-codes.pc.in ${PROJECT_BINARY_DIR}/svgfill-codes.pc
                 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/svgfill-codes.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
endif()

if(PROJECT_IS_TOP_LEVEL)
  include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
endif()
