#pragma once
// Computed style: six property groups shared between styles that hold equal values, and the record
// of every property's initial value.
#include "Css/CssValue.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

// A group of property values: a flag word (low byte 1 once the group holds its initial values) and a
// fixed row of members in a fixed order.
template <size_t N> struct CssPropsGroup
{
    static constexpr size_t kCount = N;

    explicit CssPropsGroup(const std::array<int32_t, N>& ids)
    {
        for (size_t i = 0; i < N; ++i)
            members[i].id = ids[i];
    }

    CCssEngine::CssPropertyValue* Find(int32_t id)
    {
        for (auto& member : members)
            if (member.id == id)
                return &member;
        return nullptr;
    }
    const CCssEngine::CssPropertyValue* Find(int32_t id) const
    {
        return const_cast<CssPropsGroup*>(this)->Find(id);
    }

    uint16_t flags = 0;
    std::array<CCssEngine::CssPropertyValue, N> members;
};

// The property numbers of each group, in member order.
namespace CssGroupIds
{
constexpr std::array<int32_t, 15> kBox = {32, 45, 71, 77, 44, 82, 53, 54, 55, 56, 34, 38, 39, 57, 70};
constexpr std::array<int32_t, 9> kBackground = {7, 8, 9, 10, 11, 58, 59, 60, 61};
constexpr std::array<int32_t, 31> kSurround = {12, 29, 30, 31, 25, 13, 17, 21, 26, 27, 28, 14, 15, 16, 18, 19,
                                               20, 22, 23, 24, 33, 48, 49, 50, 51, 52, 65, 69, 66, 68, 67};
constexpr std::array<int32_t, 14> kOtherNonInherited = {2, 3, 4, 5, 6, 36, 62, 63, 64, 73, 74, 78, 79, 80};
constexpr std::array<int32_t, 12> kTextInherited = {35, 40, 41, 42, 43, 47, 46, 83, 72, 75, 76, 81};
constexpr std::array<int32_t, 2> kOtherInherited = {37, 84};
// The initial-value record has one more inherited member, property 86.
constexpr std::array<int32_t, 3> kOtherInheritedInitial = {37, 84, 86};
} // namespace CssGroupIds

class CCssEngine::CssBoxProps : public CssPropsGroup<15>
{
public:
    CssBoxProps() : CssPropsGroup(CssGroupIds::kBox) {}
};

class CCssEngine::CssBackgroundProps : public CssPropsGroup<9>
{
public:
    CssBackgroundProps() : CssPropsGroup(CssGroupIds::kBackground) {}
};

class CCssEngine::CssSurroundProps : public CssPropsGroup<31>
{
public:
    CssSurroundProps() : CssPropsGroup(CssGroupIds::kSurround) {}
};

class CCssEngine::CssOtherNonInheritedProps : public CssPropsGroup<14>
{
public:
    CssOtherNonInheritedProps() : CssPropsGroup(CssGroupIds::kOtherNonInherited) {}
};

class CCssEngine::CssTextInheritedProps : public CssPropsGroup<12>
{
public:
    CssTextInheritedProps() : CssPropsGroup(CssGroupIds::kTextInherited) {}
};

class CCssEngine::CssOtherInheritedProps : public CssPropsGroup<2>
{
public:
    CssOtherInheritedProps() : CssPropsGroup(CssGroupIds::kOtherInherited) {}
};

// A keyed table of values (custom properties and the like).
struct CssKeyedTable
{
    CssKeyedTable() { values.max_load_factor(1.0f); }

    uint16_t word = 0;
    std::unordered_map<CssPooledString, CssValueList> values;
};

struct CssOwnedRecord
{
    std::vector<CssComponentValue> list;
};

// A computed style. Groups are shared between styles; a shared group is never changed in place
// (MakeUnique gives the style its own copy first).
struct CssComputedStyle
{
    CssComputedStyle();

    std::shared_ptr<CCssEngine::CssBoxProps> box;
    std::shared_ptr<CCssEngine::CssBackgroundProps> background;
    std::shared_ptr<CCssEngine::CssSurroundProps> surround;
    std::shared_ptr<CCssEngine::CssOtherNonInheritedProps> otherNonInherited;
    std::shared_ptr<CCssEngine::CssTextInheritedProps> textInherited;
    std::shared_ptr<CCssEngine::CssOtherInheritedProps> otherInherited;
    const CssKeyedTable* customTable; // not owned
    std::unique_ptr<CssKeyedTable> ownedTable;
    std::vector<CssComponentValue> list;
    std::array<uint64_t, 5> words{};
    std::unique_ptr<CssOwnedRecord> ownedRecord;
    uint64_t word64 = 0;
    uint64_t codes = 0x70007;
    uint8_t flag1 = 1;
    std::array<CssValueSlot, 9> singles{};
    uint32_t word32 = 0;
    uint16_t half = 1;
    uint8_t flag2 = 1;

    // The group itself when this style holds the only reference, else a fresh copy of it.
    template <class Group> static Group& MakeUnique(std::shared_ptr<Group>& group)
    {
        if (group.use_count() > 1)
            group = std::make_shared<Group>(*group);
        return *group;
    }

    // The process-wide empty table that every style starts with.
    static const CssKeyedTable& EmptyTable();
};

// A group of the initial-value record.
template <size_t N> struct CssInitialGroup
{
    explicit CssInitialGroup(const std::array<int32_t, N>& ids)
    {
        for (size_t i = 0; i < N; ++i)
            members[i].id = ids[i];
    }

    const CssInitialValue* Find(int32_t id) const
    {
        for (const auto& member : members)
            if (member.id == id)
                return &member;
        return nullptr;
    }

    uint16_t flags = 0;
    std::array<CssInitialValue, N> members;
};

// Every property's initial value, whether it is inherited and whether it is a shorthand.
struct CssInitialValueRecord
{
    CssInitialGroup<15> box{CssGroupIds::kBox};
    CssInitialGroup<9> background{CssGroupIds::kBackground};
    CssInitialGroup<31> surround{CssGroupIds::kSurround};
    CssInitialGroup<14> otherNonInherited{CssGroupIds::kOtherNonInherited};
    CssInitialGroup<12> textInherited{CssGroupIds::kTextInherited};
    CssInitialGroup<3> otherInherited{CssGroupIds::kOtherInheritedInitial};

    const CssInitialValue* Find(int32_t id) const;
};

// The process-wide default style and initial-value record; complete once CCssEngine::InitInitialValues ran.
CssComputedStyle& GetCssDefaultStyle();
CssInitialValueRecord& GetCssInitialValues();
