/*
 * Gives each new computed style six groups of its own plus a shared empty table, and finds a
 * property's initial value by searching the record's six groups in turn.
 */
#include "Css/CssComputedStyle.h"

CssComputedStyle::CssComputedStyle()
    : box(std::make_shared<CCssEngine::CssBoxProps>()),
      background(std::make_shared<CCssEngine::CssBackgroundProps>()),
      surround(std::make_shared<CCssEngine::CssSurroundProps>()),
      otherNonInherited(std::make_shared<CCssEngine::CssOtherNonInheritedProps>()),
      textInherited(std::make_shared<CCssEngine::CssTextInheritedProps>()),
      otherInherited(std::make_shared<CCssEngine::CssOtherInheritedProps>()), customTable(&EmptyTable())
{
}

const CssKeyedTable& CssComputedStyle::EmptyTable()
{
    // Being local, the table is built on first call, so styles constructed during static
    // initialisation in other units already get a valid pointer.
    static const CssKeyedTable s_empty;
    return s_empty;
}

const CssInitialValue* CssInitialValueRecord::Find(int32_t id) const
{
    if (const CssInitialValue* v = box.Find(id))
        return v;
    if (const CssInitialValue* v = background.Find(id))
        return v;
    if (const CssInitialValue* v = surround.Find(id))
        return v;
    if (const CssInitialValue* v = otherNonInherited.Find(id))
        return v;
    if (const CssInitialValue* v = textInherited.Find(id))
        return v;
    // The last group decides: an id found nowhere gives null.
    return otherInherited.Find(id);
}
