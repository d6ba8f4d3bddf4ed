#pragma once
// Numbers as text, always with '.' whatever the locale. No Qt here.
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Shortest form with at most `precision` (1..17) significant digits: fixed
// notation for exponents -4..precision - 1 ("0.0001", "120", "37.3"), else
// "1E-5" / "-2.5E20"; without exponents always fixed ("0.00001").
// Not-a-number and infinities give "NAN", "INF" and "-INF".
std::string FloatToStr(double v, int precision = 15, bool exponents = true);

// printf "%0.*f" with '.'; decimals are held within 0..30.
std::string FormatFixed(double v, int decimals);

// A strict decimal number: blanks before and after are allowed, then an
// optional sign, digits with at most one '.', at least one digit, and an
// optional exponent (e or E, optional sign, digits). Anything else, and any
// result that is not finite ("nan", "inf", hex, 1e999), gives nothing.
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace plat
