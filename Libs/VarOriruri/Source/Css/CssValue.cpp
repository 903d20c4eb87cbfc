/*
 * Builds tagged component values, leaving unused fields at their defaults so that the memberwise
 * equality compares only what was set.
 */
#include "Css/CssValue.h"

CssComponentValue CssComponentValue::Keyword(int16_t number)
{
    CssComponentValue v;
    v.type = TypeIdentifier;
    // Going through uint16_t stops sign extension: -1 is stored as 0xFFFF with the upper 48 bits
    // zero, and GetKeyword turns it back into -1.
    v.value = static_cast<uint16_t>(number);
    return v;
}

CssComponentValue CssComponentValue::Identifier(const CssPooledString& text)
{
    CssComponentValue v;
    v.type = TypeIdentifier;
    v.text = text;
    return v;
}

CssComponentValue CssComponentValue::Dimension(double number, uint8_t unit)
{
    CssComponentValue v;
    v.type = TypeDimension;
    v.unit = unit;
    v.value = std::bit_cast<uint64_t>(number);
    return v;
}

CssComponentValue CssComponentValue::Number(double number, uint8_t unit)
{
    CssComponentValue v = Dimension(number, unit);
    v.type = TypeNumber;
    return v;
}

CssComponentValue CssComponentValue::Color(uint32_t rgba)
{
    CssComponentValue v;
    v.type = TypeColor;
    v.value = rgba;
    return v;
}

CssComponentValue CssComponentValue::Empty()
{
    CssComponentValue v;
    v.type = TypeEmpty;
    return v;
}
