/*
 * Checks the table of initial property values and the default style that is filled from it, then
 * two building blocks of computed styles: groups shared until changed, and the stamp that holds a
 * value's level. Properties go by number, and the style spreads them over six groups, which
 * ForEachDefaultMember walks. The values are global to the process, so tests that read them call
 * EnsureInitialValues first. The last two tests use objects of their own and need no set-up.
 */
#include "Css/CssComputedStyle.h"
#include "Css/CssVocabulary.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

namespace
{

// The initial values are set once per process, as engine start-up does.
void EnsureInitialValues()
{
    // call_once covers repeated calls from these tests. The flags check covers values already set
    // by other code in the process, such as CCssEngine::Init; box flags of 0 mean that has not
    // happened.
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       if (GetCssDefaultStyle().box->flags == 0)
                           CCssEngine::InitInitialValues();
                   });
}

// Property numbers whose slots in the default style must stay empty. The record of initial values
// can still hold a value for them, as it does for 2, 7, 31 and 40.
const std::set<int32_t> kShorthands = {7, 58, 12, 29, 30, 31, 25, 13, 17, 21, 48, 65, 2, 62, 73, 78, 40};

template <class Group, class Fn> void ForEachMember(Group& group, Fn fn)
{
    for (auto& member : group.members)
        fn(member);
}

// The callable is passed by value and so copied for each group. A visitor must keep its results
// outside itself, as the lambdas below do by capturing by reference.
template <class Fn> void ForEachDefaultMember(Fn fn)
{
    CssComputedStyle& style = GetCssDefaultStyle();
    ForEachMember(*style.box, fn);
    ForEachMember(*style.background, fn);
    ForEachMember(*style.surround, fn);
    ForEachMember(*style.otherNonInherited, fn);
    ForEachMember(*style.textInherited, fn);
    ForEachMember(*style.otherInherited, fn);
}

TEST(CssInitialValues, EveryPropertyNumberOnceInItsGroup)
{
    std::set<int32_t> ids;
    size_t count = 0;
    ForEachDefaultMember(
        [&](const CCssEngine::CssPropertyValue& m)
        {
            ids.insert(m.id);
            ++count;
        });
    // The range 2 to 84 has 84 - 2 + 1 = 83 numbers. With 83 members, 83 different ids and these
    // two ends, no number is missing or used twice. Numbers 85 and 86 have no slot in the style.
    EXPECT_EQ(count, 83u);
    EXPECT_EQ(ids.size(), 83u);
    EXPECT_EQ(*ids.begin(), 2);
    EXPECT_EQ(*ids.rbegin(), 84);
    EXPECT_EQ(ids.count(86), 0u);
    EXPECT_EQ(ids.count(85), 0u);
    EXPECT_EQ(GetCssInitialValues().otherInherited.members.size(), 3u);
}

TEST(CssInitialValues, DefaultStyleSlots)
{
    EnsureInitialValues();
    ForEachDefaultMember(
        [&](const CCssEngine::CssPropertyValue& m)
        {
            // The first list of a slot carries the initial level even for a shorthand, where the
            // list is empty; the single value stays unset.
            EXPECT_EQ(m.list1.stamp.GetLevel(), CssValueStamp::kLevelInitial) << m.id;
            EXPECT_EQ(m.single1.stamp.GetLevel(), CssValueStamp::kLevelNotSet) << m.id;
            if (kShorthands.count(m.id))
            {
                EXPECT_TRUE(m.list1.components.empty()) << m.id;
                EXPECT_TRUE(m.list2.components.empty()) << m.id;
                EXPECT_EQ(m.list2.stamp.GetLevel(), CssValueStamp::kLevelNotSet) << m.id;
            }
            else
            {
                // ASSERT leaves just this lambda, so the walk goes on to the next member after a
                // failure.
                ASSERT_EQ(m.list1.components.size(), 1u) << m.id;
                EXPECT_EQ(m.list1.components, m.list2.components) << m.id;
                EXPECT_EQ(m.list1.stamp, m.list2.stamp) << m.id;
            }
        });
    const CssComputedStyle& style = GetCssDefaultStyle();
    for (uint16_t flags :
         {style.box->flags, style.background->flags, style.surround->flags, style.otherNonInherited->flags,
          style.textInherited->flags, style.otherInherited->flags})
        EXPECT_EQ(flags & 0xFF, 1);
    // The default style needs a table of its own, not the shared empty one.
    EXPECT_NE(style.customTable, &CssComputedStyle::EmptyTable());
    EXPECT_EQ(style.codes, 0x70007u);
}

TEST(CssInitialValues, RecordSpotValues)
{
    EnsureInitialValues();
    const CssInitialValueRecord& record = GetCssInitialValues();
    // The entry found is dereferenced at once, so a name used here has to be in CssKeywordTable.
    auto keywordOf = [](const char* name) { return *FindCssEntry(CssKeywordTable, name); };

    struct Case
    {
        int32_t id;
        uint8_t inherited, shorthand;
        int32_t code;
        uint8_t unitCode;
        int16_t keyword; // 0: not a keyword value
    };
    // The first row reads: property 32 is not inherited, is no shorthand, has code 4 and unit code
    // 44, and its value is the keyword auto. The last row has keyword 0, so its component is
    // counted but not compared.
    const Case cases[] = {
        {32, 0, 0, 4, 44, keywordOf("auto")},      {34, 0, 0, 0, 0, keywordOf("content-box")},
        {38, 0, 0, 0, 0, keywordOf("inline")},     {11, 0, 0, 5, 44, keywordOf("auto")},
        {7, 0, 1, 0, 0, keywordOf("transparent")}, {31, 0, 1, 1, 44, keywordOf("medium")},
        {6, 0, 0, 0, 0, keywordOf("running")},     {80, 0, 0, 0, 0, keywordOf("all")},
        {72, 1, 0, 0, 0, keywordOf("start")},      {47, 1, 0, 1, 44, keywordOf("normal")},
        {84, 1, 0, 0, 0, keywordOf("visible")},    {3, 0, 0, 0, 53, 0},
    };
    for (const Case& c : cases)
    {
        const CssInitialValue* v = record.Find(c.id);
        ASSERT_NE(v, nullptr) << c.id;
        EXPECT_EQ(v->inherited, c.inherited) << c.id;
        EXPECT_EQ(v->shorthand, c.shorthand) << c.id;
        EXPECT_EQ(v->code, c.code) << c.id;
        EXPECT_EQ(v->unitCode, c.unitCode) << c.id;
        EXPECT_EQ(v->value.stamp.GetLevel(), 1) << c.id;
        ASSERT_EQ(v->value.components.size(), 1u) << c.id;
        if (c.keyword)
        {
            EXPECT_EQ(v->value.components[0].type, CssComponentValue::TypeIdentifier) << c.id;
            EXPECT_EQ(v->value.components[0].GetKeyword(), c.keyword) << c.id;
        }
    }

    // The font shorthand is the case with two components, a size and a family, so it does not fit
    // the table above, which expects one.
    const CssInitialValue& font = *record.Find(40);
    EXPECT_EQ(font.shorthand, 1);
    ASSERT_EQ(font.value.components.size(), 2u);
    EXPECT_EQ(font.value.components[0], CssComponentValue::Dimension(16, 44));
    EXPECT_EQ(font.value.components[1], CssComponentValue::Identifier("serif"));
    EXPECT_EQ(record.Find(41)->value.components[0].text, "serif");
    EXPECT_EQ(record.Find(35)->value.components[0], CssComponentValue::Color(0xFF000000));
    EXPECT_EQ(record.Find(43)->value.components[0], CssComponentValue::Number(400, 68));
    EXPECT_EQ(record.Find(2)->value.components[0], CssComponentValue::Dimension(0, 54));

    // Number 86 has no slot in the default style, so this record is where its value is found: one
    // component of the empty type, still stamped with level 1.
    const CssInitialValue& p86 = *record.Find(86);
    EXPECT_EQ(p86.inherited, 1);
    EXPECT_EQ(p86.shorthand, 0);
    ASSERT_EQ(p86.value.components.size(), 1u);
    EXPECT_EQ(p86.value.components[0].type, CssComponentValue::TypeEmpty);
    EXPECT_EQ(p86.value.stamp.GetLevel(), 1);
    // The record's own box group keeps flags 0; the low byte of 1 is set on the default style's
    // groups instead.
    EXPECT_EQ(record.box.flags, 0);
}

TEST(CssComputedStyle, SharedGroupsAreCopiedBeforeAChange)
{
    CssComputedStyle a;
    CssComputedStyle b;
    b.box = a.box;
    // Both styles hold the same box at this point, so MakeUnique must put a copy into b.box and
    // return that. Writing 7 through it leaves a's word at 0.
    CCssEngine::CssBoxProps& own = CssComputedStyle::MakeUnique(b.box);
    EXPECT_NE(b.box, a.box);
    own.members[0].word = 7;
    EXPECT_EQ(a.box->members[0].word, 0u);
    EXPECT_EQ(&CssComputedStyle::MakeUnique(b.box), &own); // now the only holder: no new copy
}

TEST(CssValueStamp, LevelKeepsTheLowBits)
{
    CssValueStamp stamp;
    EXPECT_EQ(stamp.GetLevel(), 4);
    // The new stamp has level 4, stored from bit 56 up. SetLevel(1) has to clear the old level
    // first, since merging the bits would give 4 | 1 = 5, and it must leave 0x1234 below
    // untouched.
    stamp.state |= 0x1234;
    stamp.SetLevel(1);
    EXPECT_EQ(stamp.state, (uint64_t{1} << 56) | 0x1234);
}

} // namespace
