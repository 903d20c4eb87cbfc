#pragma once
// Hash tables keyed by words of the text analysis, searched with a view of
// a word so that looking one up copies nothing. Their order is no order:
// whoever shows their entries sorts them first.
#include "Platform/StringTypes.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>

struct CWordHash
{
    using is_transparent = void;
    // Not noexcept on purpose: the standard library then keeps each entry's
    // hash with it (as it does for std::hash of a string), so that walking a
    // bucket and growing the table compare kept hashes instead of hashing
    // the words of the table again.
    size_t operator()(std::wstring_view word) const { return std::hash<std::wstring_view>{}(word); }
};

template <class Value> using CWordMap = std::unordered_map<OsString, Value, CWordHash, std::equal_to<>>;
