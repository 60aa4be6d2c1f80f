// The writing of numbers into path data without a string per number.
#pragma once

#include <string>

namespace svgfill::codes {

// Appends FormatNumber(value, decimals) to `out`.
void AppendNumber(std::string& out, double value, int decimals);

// `value` as FormatNumber writes it, read back: the double that the written text stands for.
double Rounded(double value, int decimals);

}  // namespace svgfill::codes
