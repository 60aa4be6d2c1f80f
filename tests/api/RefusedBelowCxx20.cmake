# Compiles a file that includes every public header as C++17 and C++14: the compiler must fail,
# and its first error must be svgfill's own "svgfill needs C++20" rather than std::span's.
#   cmake -DCOMPILER=c++ -DINCLUDES=dir;dir -DWORK=dir -P RefusedBelowCxx20.cmake
set(source ${WORK}/all_public_headers.cpp)
file(WRITE ${source}
  "#include \"svgfill/filler/fill.h\"\n#include \"svgfill/xmltree/document.h\"\n"
  "#include \"svgfill/xmltree/sources.h\"\n#include \"svgfill/xmltree/sinks.h\"\n"
  "#include \"svgfill/version.h\"\n")
set(flags)
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags -I${dir})
endforeach()
foreach(standard c++17 c++14)
  execute_process(COMMAND ${COMPILER} -std=${standard} -fsyntax-only ${flags} ${source}
                  RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_VARIABLE output)
  if(status EQUAL 0)
    message(FATAL_ERROR "-std=${standard}: the headers compiled")
  endif()
  string(REGEX MATCH "error: [^\n]*" first "${errors}")
  if(NOT first MATCHES "svgfill needs C\\+\\+20 or later: compile with -std=c\\+\\+20")
    message(FATAL_ERROR "-std=${standard}: the first error is not svgfill's: ${first}\n${errors}")
  endif()
  message(STATUS "-std=${standard}: ${first}")
endforeach()
