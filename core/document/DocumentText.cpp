/*
 * Reads blank-separated or quoted tokens and tells which names survive that reading unchanged,
 * both relying on proptext for what counts as blank.
 */
#include "core/document/DocumentText.h"

#include "core/signal/PropertyText.h"

bool ReadToken(std::istream& is, std::string& token) {
    token.clear();
    proptext::SkipBlanks(is);
    int ch = is.peek();
    if (ch == std::char_traits<char>::eof()) {
        // Peeking at the end sets only eofbit, which alone would not make the stream test false.
        is.setstate(std::ios::failbit);
        return false;
    }
    if (ch == '"') {
        is.get();
        while ((ch = is.get()) != std::char_traits<char>::eof() && ch != '"') token.push_back(static_cast<char>(ch));
        // An unclosed quote fails, though token keeps the text read so far; "" is a valid empty
        // token.
        if (ch != '"') {
            is.setstate(std::ios::failbit);
            return false;
        }
        return true;
    }
    while (ch != std::char_traits<char>::eof() && !proptext::IsBlank(ch)) {
        token.push_back(static_cast<char>(is.get()));
        ch = is.peek();
    }
    return true;
}

bool IsTokenName(std::string_view name) {
    if (name.empty() || name.front() == '"') return false;
    for (char c : name)
        if (proptext::IsBlank(c)) return false;
    return true;
}

bool MatchesPrefix(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    return a.substr(0, n) == b.substr(0, n);
}
