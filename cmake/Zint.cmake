# zint, the barcode library that svgfill::codes draws with (Debian: libzint-dev), as the imported
# target svgfill::zint. Debian ships it as a shared library only. Sets SVGFILL_ZINT_FOUND, and
# SVGFILL_ZINT_WHY when it is not. The installed CMake package includes this file too, so that
# a consumer of svgfill::codes finds zint the same way (with SVGFILL_ZINT_SKIP_API_CHECK, as the
# build has checked zint's interface).
set(SVGFILL_ZINT_FOUND FALSE)
find_path(SVGFILL_ZINT_INCLUDE_DIR zint.h)
find_library(SVGFILL_ZINT_LIBRARY zint)
mark_as_advanced(SVGFILL_ZINT_INCLUDE_DIR SVGFILL_ZINT_LIBRARY)
if(NOT SVGFILL_ZINT_INCLUDE_DIR OR NOT SVGFILL_ZINT_LIBRARY)
  set(SVGFILL_ZINT_WHY "zint (zint.h and libzint) was not found")
  return()
endif()

# What svgfill::codes uses (zint 2.10 and later): vectors in memory, quiet zones on request,
# the standards' bar heights, and the warning for an ECI.
if(NOT SVGFILL_ZINT_SKIP_API_CHECK AND NOT DEFINED SVGFILL_ZINT_USABLE)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_INCLUDES ${SVGFILL_ZINT_INCLUDE_DIR})
  set(CMAKE_REQUIRED_LIBRARIES ${SVGFILL_ZINT_LIBRARY})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles([[
    #include <zint.h>
    int main() {
      zint_symbol* s = ZBarcode_Create();
      s->output_options = BARCODE_QUIET_ZONES | BARCODE_NO_QUIET_ZONES | COMPLIANT_HEIGHT;
      s->option_3 = DM_SQUARE;
      int status = ZBarcode_Encode_and_Buffer_Vector(s, reinterpret_cast<const unsigned char*>("1"), 1, 0);
      bool ok = (status == 0 || status == ZINT_WARN_USES_ECI) && s->vector != nullptr &&
                ZBarcode_Cap(BARCODE_EANX, ZINT_CAP_COMPLIANT_HEIGHT) != 0;
      ZBarcode_Delete(s);
      return ok ? 0 : 1;
    }]] SVGFILL_ZINT_USABLE)
  unset(CMAKE_REQUIRED_INCLUDES)
  unset(CMAKE_REQUIRED_LIBRARIES)
  unset(CMAKE_REQUIRED_QUIET)
endif()
if(NOT SVGFILL_ZINT_SKIP_API_CHECK AND NOT SVGFILL_ZINT_USABLE)
  unset(SVGFILL_ZINT_USABLE CACHE)  # checked again at the next configuring
  set(SVGFILL_ZINT_WHY "zint at ${SVGFILL_ZINT_LIBRARY} lacks what svgfill needs (zint 2.10 or later)")
  return()
endif()

if(NOT TARGET svgfill::zint)
  add_library(svgfill::zint UNKNOWN IMPORTED)
  set_target_properties(svgfill::zint PROPERTIES
    IMPORTED_LOCATION ${SVGFILL_ZINT_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${SVGFILL_ZINT_INCLUDE_DIR})
endif()
set(SVGFILL_ZINT_FOUND TRUE)
