#pragma once
// Hash tables keyed by narrow text that are searched with a view of a text,
// so that looking a key up copies nothing.
#include "Platform/StringTypes.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>

struct CTextHash
{
    using is_transparent = void;
    // Not noexcept on purpose: the standard library then keeps each entry's
    // hash with it, as it does for std::hash of a string, so that walking a
    // bucket and growing the table compare kept hashes instead of hashing the
    // keys again.
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

template <class Value> using CTextMap = std::unordered_map<utfstring, Value, CTextHash, std::equal_to<>>;
