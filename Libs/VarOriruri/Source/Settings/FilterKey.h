#pragma once
// The keys of the page filter: the rule model builds a rule's keys from its
// filter text, page checking enters the keys of what a page's copy holds.
#include <cstdint>
#include <string_view>

// The multipliers of the three kinds of key.
inline constexpr uint32_t kFilterKeyElementName = 13;
inline constexpr uint32_t kFilterKeyAttributeName = 23;
inline constexpr uint32_t kFilterKeyValue = 29;

// The key of a UTF-8 text: its djb2 hash (from 5381, hash * 33 + each byte
// taken as unsigned, modulo 2^32) times the multiplier, or the multiplier
// itself when the hash is 0.
uint32_t MakeFilterKey(std::string_view text, uint32_t multiplier);
