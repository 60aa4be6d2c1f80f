// Included by every public header of svgfill: the C++ version they need, and the mark of the
// declarations that the libraries export.
#pragma once

// The headers need C++20 (std::span among others). GCC 12 and Clang 14 take them with
// -std=c++20, which the CMake targets svgfill::filler and svgfill::xmltree ask for.
#if defined(_MSVC_LANG)
#if _MSVC_LANG < 202002L
#error "svgfill needs C++20 or later: compile with /std:c++20"
#endif
#elif !defined(__cplusplus) || __cplusplus < 202002L
#error "svgfill needs C++20 or later: compile with -std=c++20 (or newer)"
#endif

// The libraries are built with hidden symbols (-fvisibility=hidden); the declarations marked
// SVGFILL_API are their interface and stay visible, from a shared library as from a static one.
#if defined(__GNUC__) || defined(__clang__)
#define SVGFILL_API __attribute__((visibility("default")))
#else
#define SVGFILL_API
#endif
