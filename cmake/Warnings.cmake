# Strict warnings for the project's own targets.
function(svgfill_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wcast-qual -Wnon-virtual-dtor
    -Woverloaded-virtual -Wimplicit-fallthrough -Wconversion -Wformat=2 -Wundef
    # GCC 12 reports false overlaps inside std::string concatenation at -O3.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
  if(SVGFILL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
