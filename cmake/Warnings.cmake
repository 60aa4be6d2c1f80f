# Strict warnings for the project's own targets.
function(svgfill_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wcast-qual -Wnon-virtual-dtor
    -Woverloaded-virtual -Wimplicit-fallthrough -Wconversion -Wformat=2 -Wundef)
  if(SVGFILL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
