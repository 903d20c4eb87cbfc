// The initial value of every computed-style property, and the two process-wide objects that hold them:
// the default style and the initial-value record.
#include "Css/CssComputedStyle.h"

#include <span>

namespace
{

// Tells AppendInitialValue which component values to make from a row's number and unit. Identifier
// and FontShorthand take their text, "serif", from that function, as a row has no field for text.
enum class InitialKind : uint8_t
{
    Keyword,
    Dimension,
    Number,
    Color,
    Identifier,
    FontShorthand, // dimension 16 (unit 44) followed by the identifier "serif"
};

// One property's entry in the constant tables below. SetGroup matches rows to group members by id,
// so the order of rows in a table doesn't matter, but each row must stand in the table of the
// group that holds its id.
struct InitialRow
{
    int32_t id;
    bool shorthand;
    // Copied unchanged into the record; nothing here interprets it.
    int32_t code;
    // 0 means that the row gives none, and the record's field then keeps the value it was
    // constructed with.
    uint8_t unitCode;
    InitialKind kind;
    double number; // keyword number, dimension or number, or colour, by kind
    uint8_t unit;
};

// These unit numbers serve two fields: the unit of a component value and the record's unitCode. A
// keyword row such as 32 has unitCode kPx although its value carries no unit.
constexpr uint8_t kPx = 44;
constexpr uint8_t kSeconds = 54;
constexpr uint8_t kPlain = 68;

// The keyword number travels as a double and is cast back to int16_t in AppendInitialValue; a
// double holds every int16_t exactly, so nothing is lost.
constexpr InitialRow Keyword(int32_t id, bool shorthand, int32_t code, uint8_t unitCode, int16_t keyword)
{
    return {id, shorthand, code, unitCode, InitialKind::Keyword, static_cast<double>(keyword), 0};
}
constexpr InitialRow Dimension(int32_t id, bool shorthand, int32_t code, uint8_t unitCode, double value,
                               uint8_t unit)
{
    return {id, shorthand, code, unitCode, InitialKind::Dimension, value, unit};
}
// The unit is fixed to kPlain, so a row can't give a plain number any other unit.
constexpr InitialRow Number(int32_t id, bool shorthand, int32_t code, uint8_t unitCode, double value)
{
    return {id, shorthand, code, unitCode, InitialKind::Number, value, kPlain};
}

// Keyword numbers of the vocabulary used below.
constexpr int16_t kAuto = 5, kNone = 7, kNormal = 8, kVisible = 9, kCurrentColor = 11, kInvert = 12,
                  kTransparent = 13, kRunning = 15, kInline = 63, kStatic = 96, kStart = 106, kAll = 142,
                  kContentBox = 153, kRepeat = 154, kMedium = 162;

constexpr InitialRow kBoxRows[] = {
    Keyword(32, false, 4, kPx, kAuto),     Keyword(45, false, 3, kPx, kAuto),
    Keyword(71, false, 3, kPx, kAuto),     Keyword(77, false, 4, kPx, kAuto),
    Keyword(44, false, 4, kPx, kAuto),     Keyword(82, false, 3, kPx, kAuto),
    Dimension(53, false, 4, kPx, 0, kPx),  Dimension(54, false, 3, kPx, 0, kPx),
    Keyword(55, false, 4, kPx, kNone),     Keyword(56, false, 3, kPx, kNone),
    Keyword(34, false, 0, 0, kContentBox), Keyword(38, false, 0, 0, kInline),
    Keyword(39, false, 0, 0, kNone),       Number(57, false, 0, 0, 1),
    Keyword(70, false, 0, 0, kStatic),
};

// Rows 7 and 58 are shorthands: their keywords reach the initial-value record only, while the
// default style takes its values from the longhand rows around them.
constexpr InitialRow kBackgroundRows[] = {
    Keyword(7, true, 0, 0, kTransparent), Keyword(8, false, 0, 0, kTransparent),
    Keyword(9, false, 0, 0, kNone),       Keyword(10, false, 0, 0, kRepeat),
    Keyword(11, false, 5, kPx, kAuto),    Keyword(58, true, 0, 0, kInvert),
    Keyword(59, false, 0, 0, kInvert),    Keyword(60, false, 0, 0, kNone),
    Keyword(61, false, 1, kPx, kMedium),
};

constexpr InitialRow kSurroundRows[] = {
    Keyword(12, true, 0, 0, kTransparent),   Keyword(29, true, 0, 0, kCurrentColor),
    Keyword(30, true, 0, 0, kNone),          Keyword(31, true, 1, kPx, kMedium),
    Keyword(25, true, 0, 0, kTransparent),   Keyword(13, true, 0, 0, kTransparent),
    Keyword(17, true, 0, 0, kTransparent),   Keyword(21, true, 0, 0, kTransparent),
    Keyword(26, false, 0, 0, kCurrentColor), Keyword(27, false, 0, 0, kNone),
    Keyword(28, false, 1, kPx, kMedium),     Keyword(14, false, 0, 0, kCurrentColor),
    Keyword(15, false, 0, 0, kNone),         Keyword(16, false, 1, kPx, kMedium),
    Keyword(18, false, 0, 0, kCurrentColor), Keyword(19, false, 0, 0, kNone),
    Keyword(20, false, 1, kPx, kMedium),     Keyword(22, false, 0, 0, kCurrentColor),
    Keyword(23, false, 0, 0, kNone),         Keyword(24, false, 1, kPx, kMedium),
    Keyword(33, false, 0, 0, kNone),         Dimension(48, true, 3, kPx, 0, kPx),
    Dimension(49, false, 3, kPx, 0, kPx),    Dimension(50, false, 3, kPx, 0, kPx),
    Dimension(51, false, 3, kPx, 0, kPx),    Dimension(52, false, 3, kPx, 0, kPx),
    Dimension(65, true, 3, kPx, 0, kPx),     Dimension(69, false, 3, kPx, 0, kPx),
    Dimension(66, false, 3, kPx, 0, kPx),    Dimension(68, false, 3, kPx, 0, kPx),
    Dimension(67, false, 3, kPx, 0, kPx),
};

constexpr InitialRow kOtherNonInheritedRows[] = {
    Dimension(2, true, 0, 0, 0, kSeconds),
    Dimension(3, false, 0, 53, 0, kSeconds),
    Number(4, false, 0, 0, 1),
    Keyword(5, false, 0, 0, kNone),
    Keyword(6, false, 0, 0, kRunning),
    Keyword(36, false, 0, 0, kNormal),
    Keyword(62, true, 0, 0, kVisible),
    Keyword(63, false, 0, 0, kVisible),
    Keyword(64, false, 0, 0, kVisible),
    Keyword(73, true, 0, 0, kNone),
    Keyword(74, false, 0, 0, kNone),
    Dimension(78, true, 0, 0, 0, kSeconds),
    Dimension(79, false, 0, 53, 0, kSeconds),
    Keyword(80, false, 0, 0, kAll),
};

// Three rows are written out in full because the helpers above don't cover their kinds. The colour
// 0xFF000000 exceeds a signed 32-bit integer but is held exactly by the double. In row 41 the
// number 0 is not used.
constexpr InitialRow kTextInheritedRows[] = {
    {35, false, 0, 0, InitialKind::Color, static_cast<double>(0xFF000000u), 0},
    {40, true, 0, 0, InitialKind::FontShorthand, 16, kPx},
    {41, false, 0, 0, InitialKind::Identifier, 0, 0},
    Dimension(42, false, 2, kPx, 16, kPx),
    Number(43, false, 0, 0, 400),
    Keyword(47, false, 1, kPx, kNormal),
    Keyword(46, false, 1, kPx, kNormal),
    Keyword(83, false, 1, kPx, kNormal),
    Keyword(72, false, 0, 0, kStart),
    Dimension(75, false, 3, kPx, 0, kPx),
    Keyword(76, false, 0, 0, kNone),
    Keyword(81, false, 0, 0, kNormal),
};

// The record's matching group has a third member, 86, which has no row here: the default style's
// group lacks that id, so SetGroup would skip it. InitInitialValues fills it separately.
constexpr InitialRow kOtherInheritedRows[] = {
    Keyword(37, false, 0, 0, kAuto),
    Keyword(84, false, 0, 0, kVisible),
};

// Adds to the end of the list and never clears it, so the caller must pass a list that is still
// empty. Most kinds add one component; FontShorthand adds two, so row 40 yields the dimension 16
// followed by "serif".
void AppendInitialValue(const InitialRow& row, std::vector<CssComponentValue>& list)
{
    switch (row.kind)
    {
    case InitialKind::Keyword:
        list.push_back(CssComponentValue::Keyword(static_cast<int16_t>(row.number)));
        break;
    case InitialKind::Dimension:
        list.push_back(CssComponentValue::Dimension(row.number, row.unit));
        break;
    case InitialKind::Number:
        list.push_back(CssComponentValue::Number(row.number, row.unit));
        break;
    case InitialKind::Color:
        list.push_back(CssComponentValue::Color(static_cast<uint32_t>(row.number)));
        break;
    case InitialKind::Identifier:
        list.push_back(CssComponentValue::Identifier("serif"));
        break;
    case InitialKind::FontShorthand:
        list.push_back(CssComponentValue::Dimension(row.number, row.unit));
        list.push_back(CssComponentValue::Identifier("serif"));
        break;
    }
}

// Writes each row to two places: the default style's group and the record's group. For example,
// row 8 puts keyword 13 into list1, list2 and the record's value, whereas shorthand row 7 puts
// keyword 13 into the record alone. The two groups may differ in size, as they do for the last
// pair.
template <class Group, size_t N>
void SetGroup(Group& group, CssInitialGroup<N>& record, std::span<const InitialRow> rows, bool inherited)
{
    for (const InitialRow& row : rows)
    {
        CCssEngine::CssPropertyValue* member = group.Find(row.id);
        CssInitialValue* initial = nullptr;
        for (auto& m : record.members)
            if (m.id == row.id)
                initial = &m;
        // A row whose id is missing from either side is dropped without a message, so a mistyped
        // id in a table shows up only as a property without its initial value.
        if (!member || !initial)
            continue;
        initial->inherited = inherited ? 1 : 0;
        initial->shorthand = row.shorthand ? 1 : 0;
        initial->code = row.code;
        if (row.unitCode != 0)
            initial->unitCode = row.unitCode;
        if (!row.shorthand)
        {
            AppendInitialValue(row, member->list1.components);
            // The stamp is set before the two copies below, so that list2 and the record's value
            // carry the initial level as well.
            member->list1.stamp.SetLevel(CssValueStamp::kLevelInitial);
            member->list2 = member->list1;
            initial->value = member->list1;
        }
        else
        {
            // A shorthand has no value of its own in a computed style.
            member->list1.stamp.SetLevel(CssValueStamp::kLevelInitial);
            // The record keeps the shorthand's value, so a lookup there by the shorthand's id
            // still finds one.
            AppendInitialValue(row, initial->value.components);
            initial->value.stamp.SetLevel(CssValueStamp::kLevelInitial);
        }
    }
    // Sets the low byte to 1 and keeps the high byte: 0x0300 becomes 0x0301. Only the style's
    // group is marked; the record group's own flags stay as they were.
    group.flags = static_cast<uint16_t>((group.flags & 0xFF00) | 1);
}

// Built when the process starts, filled once by CCssEngine::InitInitialValues, freed at exit.
CssInitialValueRecord s_initialValues;
// Its constructor gives the group members their ids; their initial values arrive only with
// InitInitialValues.
CssComputedStyle s_defaultStyle;

} // namespace

CssComputedStyle& GetCssDefaultStyle()
{
    return s_defaultStyle;
}

CssInitialValueRecord& GetCssInitialValues()
{
    return s_initialValues;
}

void CCssEngine::InitInitialValues()
{
    // The values are appended, so a second run would double every list: only the first run counts.
    static bool s_done = false;
    if (s_done)
        return;
    // Set before the filling starts, so a run cut short by an exception is not repeated over
    // half-filled lists.
    s_done = true;
    CssComputedStyle& style = s_defaultStyle;
    CssInitialValueRecord& record = s_initialValues;
    // SetGroup changes the default style's groups in place, without MakeUnique, so this must run
    // before another style shares them; that style would otherwise change too.
    SetGroup(*style.box, record.box, kBoxRows, false);
    SetGroup(*style.background, record.background, kBackgroundRows, false);
    SetGroup(*style.surround, record.surround, kSurroundRows, false);
    SetGroup(*style.otherNonInherited, record.otherNonInherited, kOtherNonInheritedRows, false);
    // From here on the groups are inherited ones; the flag applies to a whole group, not to single
    // rows.
    SetGroup(*style.textInherited, record.textInherited, kTextInheritedRows, true);
    SetGroup(*style.otherInherited, record.otherInherited, kOtherInheritedRows, true);

    // The default style's own keyed table, made on first use.
    static const CssKeyedTable s_customTable;
    // The pointer does not own the table, which is static and so outlives the calls that use the
    // style. It replaces the pointer to the common empty table set by the constructor.
    style.customTable = &s_customTable;

    // Property 86 exists only in the record.
    for (CssInitialValue& member : record.otherInherited.members)
        if (member.id == 86)
        {
            member.inherited = 1;
            member.shorthand = 0;
            member.code = 0;
            // The value is a list with one empty component, not a list without components, so code
            // reading the first component finds one.
            member.value.components.push_back(CssComponentValue::Empty());
            member.value.stamp.SetLevel(CssValueStamp::kLevelInitial);
        }
}
