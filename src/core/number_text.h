#pragma once

#include <string>

// Numbers written into texts and files. They never follow the process locale: with a
// Turkish LC_NUMERIC, printf would write "74,5", which SGF readers and the record files
// misread. Both use std::to_chars, whose output is the same in every locale.
namespace kestrin {

// `value` rounded to `decimals` digits after a "." (6.54, 1 → "6.5"; 7, 1 → "7.0").
std::string fixedDecimalText(double value, int decimals);

// The shortest plain decimal that reads back as the same number, always with a fraction
// (7 → "7.0", -0.5 → "-0.5"); never exponent notation.
std::string shortestDecimalText(double value);

}  // namespace kestrin
