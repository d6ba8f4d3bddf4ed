/*
 * Converts between doubles and text through to_chars and from_chars, which ignore the locale.
 * FloatToStr takes rounded digits and an exponent from the scientific form and lays them out
 * itself, FormatFixed leaves the layout to to_chars, and ParseDecimal checks the grammar before it
 * converts.
 */
#include "platform/forms/NumText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace plat {

std::string FloatToStr(double v, int precision, bool exponents) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
    // Negative zero also equals 0, so it is written without a sign.
    if (v == 0) return "0";
    precision = precision < 1 ? 1 : precision > 17 ? 17 : precision;
    char buf[64];
    // One digit stands before the point, so precision - 1 after it gives precision digits in all,
    // already rounded. 1234.5678 at precision 6 gives "1.23457e+03": digits 123457, exponent 3.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision - 1);
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    bool neg = s.front() == '-';
    if (neg) s.remove_prefix(1);
    std::size_t epos = s.find('e');
    std::string digits;
    for (char c : s.substr(0, epos))
        if (c != '.') digits.push_back(c);
    int exp = std::atoi(std::string(s.substr(epos + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = neg ? "-" : "";
    // The exponent is the one after rounding: 999.9 at precision 3 becomes 1.00e+03, so exponent 3
    // reaches the limit and the text is "1E3".
    if (exponents && (exp < -4 || exp >= precision)) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exp);
        return out;
    }
    if (exp < 0) {
        out += "0.";
        // For 0.00012 the exponent is -4 and the digits are 12: three zeros, then the digits.
        out.append(static_cast<std::size_t>(-exp - 1), '0');
        out += digits;
        return out;
    }
    auto intDigits = static_cast<std::size_t>(exp) + 1;
    // Dropped trailing zeros come back here: 120 has digits 12 and needs three before the point,
    // so one zero is added. 37.3 has digits 373 and needs two, so it is split.
    if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
    } else {
        out += digits.substr(0, intDigits);
        out += '.';
        out += digits.substr(intDigits);
    }
    return out;
}

std::string FormatFixed(double v, int decimals) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
    if (decimals < 0) decimals = 0;
    if (decimals > 30) decimals = 30;
    // The largest double has 309 digits before the point; with a sign, the point and 30 decimals
    // that makes 341 characters, so the buffer always suffices.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

std::optional<double> ParseDecimal(std::string_view t) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
    while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
    if (t.empty()) return std::nullopt;
    // The sign is taken off here because from_chars does not accept a '+'. A second sign, as in
    // "+-5", then fails for want of a digit.
    bool neg = false;
    if (t.front() == '+' || t.front() == '-') {
        neg = t.front() == '-';
        t.remove_prefix(1);
    }
    // Check the grammar ourselves: from_chars would also take "inf", "nan".
    std::size_t i = 0, digits = 0, dots = 0;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.' && ++dots == 1) continue;
        else break;
    }
    // A second point stops the scan with dots at 2, so "1.2.3" is refused here, as is a lone ".".
    if (digits == 0 || dots > 1) return std::nullopt;
    if (i < t.size()) {
        if (t[i] != 'e' && t[i] != 'E') return std::nullopt;
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        // An exponent needs at least one digit, so "1e" and "1e+" are refused.
        if (j >= t.size()) return std::nullopt;
        for (; j < t.size(); ++j)
            if (t[j] < '0' || t[j] > '9') return std::nullopt;
    }
    std::string s(t);
    if (s.front() == '.') s.insert(s.begin(), '0');  // from_chars wants a digit first in some builds
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return neg ? -v : v;
}

}  // namespace plat
