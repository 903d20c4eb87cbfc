/*
 * Keeps the range of each number field in one place, clamps values to it, and parses typed text
 * without ever overflowing.
 */
#include "ScanOptions/ScanOptionsFieldLimits.h"

#include <algorithm>
#include <limits>

ScanOptionsFieldLimits::Range ScanOptionsFieldLimits::RangeOf(Field field)
{
    switch (field)
    {
    case Field::MaxPagesShown:
        return {1, 2000};
    case Field::MaxLineNumsShown:
        return {1, 500};
    case Field::CrawlDepth:
        return {1, 12};
    case Field::MaximumPageWeight:
        return {1, 9999};
    case Field::ExternalLinks:
        return {0, 2000};
    case Field::ThumbWidth:
        return {45, 300};
    case Field::ThumbHeight:
        return {33, 220};
    }
    return {0, 0};
}

bool ScanOptionsFieldLimits::IsHeldWhileTyping(Field field)
{
    return field != Field::ThumbWidth && field != Field::ThumbHeight;
}

int64_t ScanOptionsFieldLimits::Hold(Field field, int64_t value)
{
    const Range range = RangeOf(field);
    // The minimum is applied last; for the crawl depth, 0 becomes 1 and 40 becomes 12.
    return std::max(std::min(value, range.maximum), range.minimum);
}

int64_t ScanOptionsFieldLimits::IntegerValue(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    constexpr int64_t largest = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    {
        const int digit = text[at] - '0';
        // Tested before multiplying, because signed overflow is undefined: value * 10 + digit fits
        // only while value is at most (largest - digit) / 10.
        if (value > (largest - digit) / 10)
        {
            value = largest;
            break;
        }
        value = value * 10 + digit;
    }
    // The negation cannot overflow, since value lies between 0 and the largest value.
    return negative ? -value : value;
}
