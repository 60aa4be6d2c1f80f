// Reads back the path data that Draw writes, strictly: rectangles "Mx y" "H" "V" "H" "Z" only,
// every number in the shape FormatNumber gives, and a grid of modules made from them.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "svgfill/codes/draw.h"

namespace svgfill::codes::testing {

struct PathRect {
  double left, top, right, bottom;
};

// True when `text` is a number as FormatNumber writes it with at most `decimals` decimals.
inline bool IsWrittenNumber(std::string_view text, int decimals) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digits) return false;
  if (text[digits] == '0' && i - digits > 1) return false;  // no leading zeros
  if (i == text.size()) return text != "-0";
  if (text[i] != '.') return false;
  std::size_t fraction = ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i == text.size() && i > fraction && static_cast<int>(i - fraction) <= decimals &&
         text.back() != '0';
}

// The rectangles of `d`; a failure is reported, with the place, when `d` is anything else.
inline std::vector<PathRect> ReadRects(std::string_view d, int decimals) {
  std::vector<PathRect> rects;
  std::size_t at = 0;
  auto number = [&](char before, double& value) {
    if (at >= d.size() || d[at] != before) return false;
    std::size_t start = ++at;
    while (at < d.size() && (d[at] == '-' || d[at] == '.' || (d[at] >= '0' && d[at] <= '9'))) {
      ++at;
    }
    std::string_view text = d.substr(start, at - start);
    if (!IsWrittenNumber(text, decimals)) return false;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return true;
  };
  while (at < d.size()) {
    PathRect r{};
    double back = 0;
    bool ok = number('M', r.left) && number(' ', r.top) && number('H', r.right) &&
              number('V', r.bottom) && number('H', back) && at < d.size() && d[at] == 'Z';
    if (!ok || back != r.left || !(r.right > r.left) || !(r.bottom > r.top)) {
      ADD_FAILURE() << "not a rectangle at byte " << at << " of " << d.substr(0, 200);
      return rects;
    }
    ++at;
    rects.push_back(r);
  }
  return rects;
}

// The smallest box around every rectangle.
inline Box BoundsOf(const std::vector<PathRect>& rects) {
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const PathRect& r : rects) {
    left = std::min(left, r.left);
    top = std::min(top, r.top);
    right = std::max(right, r.right);
    bottom = std::max(bottom, r.bottom);
  }
  return {left, top, right - left, bottom - top};
}

// The dark modules of a drawing whose modules are `module` units wide, counted from the
// background's corner: grid[row][column]. Every edge must fall on the grid (within a rounding
// step), and no module may be drawn twice.
inline std::vector<std::vector<bool>> ModuleGrid(const Drawing& drawing, double module) {
  const double step = std::pow(10.0, -drawing.decimals);
  auto index = [&](double at, double origin) {
    double modules = (at - origin) / module;
    double whole = std::round(modules);
    EXPECT_NEAR(modules * module, whole * module, step) << "an edge off the grid at " << at;
    return static_cast<int>(whole);
  };
  const Box& b = drawing.background;
  const int columns = index(b.x + b.width, b.x);
  const int rows = index(b.y + b.height, b.y);
  std::vector<std::vector<bool>> grid(static_cast<std::size_t>(rows),
                                      std::vector<bool>(static_cast<std::size_t>(columns)));
  for (const PathRect& r : ReadRects(drawing.pathData, drawing.decimals)) {
    int left = index(r.left, b.x), right = index(r.right, b.x);
    int top = index(r.top, b.y), bottom = index(r.bottom, b.y);
    if (left < 0 || top < 0 || right > columns || bottom > rows) {
      ADD_FAILURE() << "a rectangle outside the background";
      continue;
    }
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        std::vector<bool>::reference cell =
            grid[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        EXPECT_FALSE(cell) << "module " << x << "," << y << " drawn twice";
        cell = true;
      }
    }
  }
  return grid;
}

}  // namespace svgfill::codes::testing
