#pragma once
// The page filter of one page check: 4096 bytes into which every element
// name and attribute name written into the page's annotated copy, and the
// values of a few attributes, are entered as keys. A link-parsing rule whose
// keys are all absent cannot match the page and is skipped without running
// its XPath. The filter may let a rule run needlessly; it never skips one
// that could match. Keys are never removed.
//
// Every attribute name that starts with "aria-" also enters the key of the
// name "aria-*", so that a rule about any ARIA attribute can be filtered with
// "@aria-*" (no real attribute has that name).
#include "Platform/StringTypes.h"
#include "Settings/FilterKey.h"
#include "Settings/Rule.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class CPageFilter
{
public:
    static constexpr size_t kSize = 4096;

    // Sets the two bytes of the key (index key & 0xFFF and (key >> 16) & 0xFFF).
    void Enter(uint32_t key);
    // Both bytes of the key are set.
    bool IsPresent(uint32_t key) const;

    // The key of an element name (UTF-8).
    void EnterElementName(std::string_view name);
    // The name key of an attribute and, for the indexed names, its value key.
    void EnterAttribute(std::string_view name, std::string_view value);
    // The name key only (attributes with number values), and the key of
    // "aria-*" for an ARIA attribute.
    void EnterAttributeName(std::string_view name);

    // Whether a rule with these keys may match the page: a rule without keys
    // (first key 0) always may; otherwise the first present key among the
    // up to 8 keys before a 0 says yes.
    bool MayMatch(const RuleFilterKeys& keys) const;

    // The 15 attribute names (UTF-8, exact case) whose values are entered.
    static bool IsIndexedValueAttribute(std::string_view name);

    const std::array<uint8_t, kSize>& GetBytes() const { return m_bytes; }

private:
    std::array<uint8_t, kSize> m_bytes{};
};
