#pragma once
// Numbers as text, always with '.' whatever the locale. No Qt here.
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Shortest form with at most 15 significant digits: fixed notation for
// exponents -4..14 ("0.0001", "120", "37.3"), else "1E-5" / "-2.5E20".
// Not-a-number and infinities give "NAN", "INF" and "-INF".
std::string FloatToStr(double v);

// printf "%0.*f" with '.'; decimals are held within 0..30.
std::string FormatFixed(double v, int decimals);

// A strict decimal number: blanks before and after are allowed, then an
// optional sign, digits with at most one '.', at least one digit, and an
// optional exponent (e or E, optional sign, digits). Anything else, and any
// result that is not finite ("nan", "inf", hex, 1e999), gives nothing.
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace plat
