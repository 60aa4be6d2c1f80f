# The compile and link options of svgfill's own targets, set target by target: nothing here is
# set for a whole directory, so a project that embeds svgfill keeps its own flags.

# The commands are linked with --gc-sections, which drops every function and object that
# nothing uses, ours and the C and C++ runtime's; for that the objects are compiled one section
# each. A program a seventh smaller maps less of itself at start-up and relocates fewer tables.
# Not with the sanitizers or the fuzzers, whose instrumentation keeps sections of its own.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT APPLE AND NOT WIN32
   AND NOT SVGFILL_SANITIZE AND NOT SVGFILL_BUILD_FUZZERS)
  set(SVGFILL_GC_SECTIONS ON)
else()
  set(SVGFILL_GC_SECTIONS OFF)
endif()

# With SVGFILL_LTO the commands are optimised across source files at link time (GCC only): the
# reader's steps, which sit in files of their own, are put in line with each other, which takes
# a twentieth off the instructions of a small drawing. The libraries carry both forms of their
# code, so that the archives installed and the tests link as any others do. The character set
# decoders are left out: each is tuned as one file, and the whole-program budget for putting
# code in line would call their inner steps instead.
option(SVGFILL_LTO "Optimise the commands across source files at link time (GCC)" OFF)
set(SVGFILL_LTO_ACTIVE OFF)
if(SVGFILL_LTO AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT SVGFILL_SANITIZE
   AND NOT SVGFILL_BUILD_FUZZERS AND NOT BUILD_SHARED_LIBS)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT SVGFILL_LTO_SUPPORTED OUTPUT SVGFILL_LTO_WHY LANGUAGES CXX)
  if(SVGFILL_LTO_SUPPORTED)
    set(SVGFILL_LTO_ACTIVE ON)
  else()
    message(WARNING "SVGFILL_LTO: link-time optimisation is not available: ${SVGFILL_LTO_WHY}")
  endif()
endif()

# Strict warnings (errors with SVGFILL_WERROR), and the sanitizers, the fuzzer's coverage and
# the hardening flags when they are asked for.
function(svgfill_target_options target)
  if(SVGFILL_GC_SECTIONS)
    target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
  endif()
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wcast-qual -Wnon-virtual-dtor
    -Woverloaded-virtual -Wimplicit-fallthrough -Wconversion -Wformat=2 -Wundef
    # GCC 12 reports false overlaps inside std::string concatenation at -O3.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
  if(SVGFILL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(SVGFILL_SANITIZE)
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    # Whatever links an instrumented library needs the sanitizers' runtime, inside this build.
    target_link_options(${target} PUBLIC $<BUILD_INTERFACE:-fsanitize=address,undefined>)
  endif()
  if(SVGFILL_BUILD_FUZZERS)
    # Coverage for libFuzzer; the fuzz targets link libFuzzer itself (fuzz/CMakeLists.txt).
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(SVGFILL_HARDENING)
    # What Debian's dpkg-buildflags gives with hardening=+all, and stack clash protection.
    # _FORTIFY_SOURCE needs optimisation, so a debug build goes without it.
    target_compile_options(${target} PRIVATE
      $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>
      -fstack-protector-strong -fstack-clash-protection)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86)$")
      target_compile_options(${target} PRIVATE -fcf-protection)
    endif()
    target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now)
  endif()
endfunction()

# The former name, for CMakeLists written before svgfill_target_options did more than warnings.
function(svgfill_set_warnings target)
  svgfill_target_options(${target})
endfunction()

# What both libraries share: the C++20 interface (their own sources are C++23), the version
# header, hidden symbols but for the declarations marked SVGFILL_API (svgfill/export.h) and, when
# shared, a SONAME that changes with the minor version, as the interface may before 1.0.
function(svgfill_library target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  svgfill_target_options(${target})
  if(SVGFILL_LTO_ACTIVE)
    target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects)
  endif()
endfunction()

# Leaves the given sources of a library out of link-time optimisation.
function(svgfill_without_lto)
  if(SVGFILL_LTO_ACTIVE)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -fno-lto)
  endif()
endfunction()

# How the commands are linked. Statically, start-up costs a tenth of what the dynamic loader
# spends binding the C library and the C++ runtime, which is more than filling a small file
# takes; -static-pie keeps the program's addresses randomised. Where the C library cannot link
# that way, only the C++ runtime is linked in. Neither with the sanitizers nor with shared
# svgfill libraries, which want the one shared runtime of the process.
option(SVGFILL_STATIC_COMMANDS "Link the commands statically (-static-pie) where possible" ON)
if(SVGFILL_STATIC_COMMANDS AND NOT SVGFILL_SANITIZE AND NOT BUILD_SHARED_LIBS
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckCXXSourceCompiles)
  include(CheckLinkerFlag)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  check_cxx_source_compiles("#include <string>\nint main(int c, char** v) { return std::string(v[0]).size() > 1; }"
                            SVGFILL_HAVE_STATIC_PIE)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  # Relative relocations packed (DT_RELR) are fewer for the start-up code to apply.
  check_linker_flag(CXX LINKER:-z,pack-relative-relocs SVGFILL_HAVE_PACKED_RELOCS)
endif()

# Whether `target` links, directly or through any library, one that exists only as a shared
# library: one with the property SVGFILL_NEEDS_SHARED_LINK (svgfill::codes for zint, the merge's
# parts for simdjson). Walks
# the links breadth first, each target once.
function(svgfill_links_shared_only target out)
  set(seen)
  set(queue ${target})
  while(NOT "${queue}" STREQUAL "")
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    get_target_property(needs ${current} SVGFILL_NEEDS_SHARED_LINK)
    if(needs)
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${current} ${property})
      if(NOT links)
        continue()
      endif()
      foreach(link IN LISTS links)
        if(link MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
          set(link ${CMAKE_MATCH_1})
        endif()
        list(APPEND queue ${link})
      endforeach()
    endforeach()
  endwhile()
  set(${out} OFF PARENT_SCOPE)
endfunction()

# Called at the end of configuring: a command must not have come to link a shared-only library
# after svgfill_command chose how to link it.
function(svgfill_check_command_link target chosen)
  svgfill_links_shared_only(${target} now)
  if(NOT now STREQUAL chosen)
    message(FATAL_ERROR "svgfill_command(${target}) was called before ${target} linked a library "
                        "that exists only as a shared one (svgfill::codes): call it after "
                        "target_link_libraries")
  endif()
endfunction()

# Sets SVGFILL_STATIC on the target when it links statically. Call it after the command's
# target_link_libraries: a command that links a library which exists only as a shared one
# (svgfill::codes for zint, simdjson) is linked dynamically.
function(svgfill_command target)
  svgfill_target_options(${target})
  if(SVGFILL_GC_SECTIONS)
    target_link_options(${target} PRIVATE LINKER:--gc-sections)
  endif()
  if(SVGFILL_LTO_ACTIVE)
    target_compile_options(${target} PRIVATE -flto=auto)
    target_link_options(${target} PRIVATE -flto=auto)
  endif()
  set_target_properties(${target} PROPERTIES SVGFILL_STATIC OFF)
  if(NOT SVGFILL_STATIC_COMMANDS OR SVGFILL_SANITIZE OR BUILD_SHARED_LIBS
     OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  svgfill_links_shared_only(${target} shared_only)
  # A deferred call reads its arguments' variables when it runs: EVAL puts the values in now.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL svgfill_check_command_link [[${target}]] ${shared_only})")
  if(shared_only)
    # Dynamic throughout: a shared C++ library (simdjson) and a C++ runtime linked into the
    # command would be two runtimes in one process.
    return()
  endif()
  if(SVGFILL_HAVE_STATIC_PIE)
    target_link_options(${target} PRIVATE -static-pie)
    set_target_properties(${target} PROPERTIES SVGFILL_STATIC ON)
    if(SVGFILL_HAVE_PACKED_RELOCS)
      target_link_options(${target} PRIVATE LINKER:-z,pack-relative-relocs)
    endif()
  else()
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
