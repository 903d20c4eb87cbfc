/*
 * Keeps a lossy record of the names and values seen on a page, so that a rule can be ruled out by
 * a few byte reads. A key marks two bytes, and different keys may share them, so a hit means
 * "perhaps" while a clear byte proves absence. The Enter methods must have run for the whole page
 * before MayMatch is asked.
 */
#include "Checking/PageFilter.h"

#include <algorithm>
#include <array>

namespace
{

constexpr uint32_t kIndexMask = 0xFFF;
constexpr uint8_t kSet = 255;

constexpr std::string_view kAriaPrefix = "aria-";

} // namespace

void CPageFilter::Enter(uint32_t key)
{
    // Key 0x12345678 sets bytes 0x678 and 0x234; bits 12-15 and 28-31 play no part.
    m_bytes[key & kIndexMask] = kSet;
    m_bytes[(key >> 16) & kIndexMask] = kSet;
}

bool CPageFilter::IsPresent(uint32_t key) const
{
    return m_bytes[key & kIndexMask] != 0 && m_bytes[(key >> 16) & kIndexMask] != 0;
}

void CPageFilter::EnterElementName(std::string_view name)
{
    Enter(MakeFilterKey(name, kFilterKeyElementName));
}

void CPageFilter::EnterAttribute(std::string_view name, std::string_view value)
{
    EnterAttributeName(name);
    if (IsIndexedValueAttribute(name))
        Enter(MakeFilterKey(value, kFilterKeyValue));
}

void CPageFilter::EnterAttributeName(std::string_view name)
{
    Enter(MakeFilterKey(name, kFilterKeyAttributeName));
    if (name.starts_with(kAriaPrefix))
    {
        static const uint32_t anyAria = MakeFilterKey("aria-*", kFilterKeyAttributeName);
        Enter(anyAria);
    }
}

bool CPageFilter::MayMatch(const RuleFilterKeys& keys) const
{
    if (keys[0] == 0)
        return true;
    // The keys are alternatives, so one hit is enough; anything after a 0 is not looked at.
    for (const uint32_t key : keys)
    {
        if (key == 0)
            return false;
        if (IsPresent(key))
            return true;
    }
    return false;
}

bool CPageFilter::IsIndexedValueAttribute(std::string_view name)
{
    // Sorted, for the binary search.
    static constexpr std::array<std::string_view, 15> kNames = {
        "attribute",     "combinator",   "http-equiv",
        "media",         "mime-type",    "name",
        "pseudo",        "qvx-acc-role", "qvx-expected-mime-type",
        "qvx-mime-type", "qvx-type",     "rel",
        "role",          "type",         "units",
    };
    static_assert(std::is_sorted(kNames.begin(), kNames.end()));
    return std::binary_search(kNames.begin(), kNames.end(), name);
}
