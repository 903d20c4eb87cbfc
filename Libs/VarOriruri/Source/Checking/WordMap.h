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
    size_t operator()(std::wstring_view word) const noexcept { return std::hash<std::wstring_view>{}(word); }
};

template <class Value> using CWordMap = std::unordered_map<OsString, Value, CWordHash, std::equal_to<>>;
