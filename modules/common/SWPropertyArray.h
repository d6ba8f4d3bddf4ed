#pragma once
// Families of properties ("Gain_0", "Gain_1", ...) live in arrays inside their processor, so
// that the property table finds them at fixed offsets; properties cannot be copied into an
// array after the fact, so the array is built in place.
#include <array>
#include <cstddef>
#include <string>
#include <utility>

namespace swdetail {
template <class P, class V, std::size_t... I>
std::array<P, sizeof...(I)> PropertyArray(const V& value, std::index_sequence<I...>) {
    return {{((void)I, P(value))...}};
}
}  // namespace swdetail

// N properties of kind P, each built from value with its changed bit set.
template <class P, std::size_t N, class V>
std::array<P, N> SWPropertyArray(const V& value) {
    return swdetail::PropertyArray<P>(value, std::make_index_sequence<N>());
}

// "Gain_3" and the like.
inline std::string SWIndexedName(const char* prefix, int index) { return prefix + std::to_string(index); }
