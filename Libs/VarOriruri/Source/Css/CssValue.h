#pragma once
// Values of computed style: component values, their stamps, and the value slots of one property.
#include "Css/CssEngine.h"

#include <bit>
#include <cstdint>
#include <vector>

// One component of a property value.
struct CssComponentValue
{
    enum : uint8_t
    {
        TypeEmpty = 1,
        TypeIdentifier = 3,
        TypeDimension = 6,
        TypeNumber = 8,
        TypeColor = 10,
    };

    uint8_t type = 0;
    uint8_t unit = 0;     // unit code of a dimension or number
    CssPooledString text; // an identifier that is not a keyword ("serif")
    uint64_t extra = 0;
    uint64_t value = 0; // keyword number, the bits of a double, or a colour, by type

    static CssComponentValue Keyword(int16_t number);
    static CssComponentValue Identifier(const CssPooledString& text);
    static CssComponentValue Dimension(double number, uint8_t unit);
    static CssComponentValue Number(double number, uint8_t unit);
    static CssComponentValue Color(uint32_t rgba);
    static CssComponentValue Empty();

    int16_t GetKeyword() const { return static_cast<int16_t>(value & 0xFFFF); }
    double GetNumber() const { return std::bit_cast<double>(value); }
    uint32_t GetColor() const { return static_cast<uint32_t>(value); }

    bool operator==(const CssComponentValue&) const = default;
};

// The trailer of every value slot. The top 8 bits of `state` are the level: 4 when nothing was set,
// 1 for an initial value.
struct CssValueStamp
{
    static constexpr uint8_t kLevelNotSet = 4;
    static constexpr uint8_t kLevelInitial = 1;

    uint64_t state = uint64_t{kLevelNotSet} << 56;
    uint64_t word1 = 0;
    uint64_t word2 = 0;

    uint8_t GetLevel() const { return static_cast<uint8_t>(state >> 56); }
    void SetLevel(uint8_t level) { state = (state & 0x00FFFFFFFFFFFFFFull) | (uint64_t{level} << 56); }

    bool operator==(const CssValueStamp&) const = default;
};

// A single-word value slot.
struct CssValueSlot
{
    uint64_t word = 0;
    CssValueStamp stamp;
};

// A value as a list of components.
struct CssValueList
{
    std::vector<CssComponentValue> components;
    CssValueStamp stamp;
};

// One property inside a computed-style group.
class CCssEngine::CssPropertyValue
{
public:
    explicit CssPropertyValue(int32_t propertyId = 0) : id(propertyId) {}

    int32_t id;
    uint32_t word = 0;
    CssValueSlot single1;
    CssValueSlot single2;
    CssValueList list1;
    CssValueList list2;
};

// One property of the initial-value record.
struct CssInitialValue
{
    int32_t id = 0;
    uint8_t inherited = 0;
    uint8_t shorthand = 0;
    int32_t code = 0;
    uint8_t unitCode = 0;
    CssValueList value;
};
