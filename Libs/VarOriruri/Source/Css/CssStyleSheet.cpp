#include "Css/CssStyleSheet.h"

#include "Css/CssRule.h"

using CssStyleSheet = CCssEngine::CssStyleSheet;

CssStyleSheet::CssStyleSheet()
{
    ids.max_load_factor(1.0f);
    classes.max_load_factor(1.0f);
    elements.max_load_factor(1.0f);
}

CssStyleSheet::CssStyleSheet(const CssStyleSheet& other) : CssStyleSheet()
{
    Assign(other);
}

CssStyleSheet& CssStyleSheet::operator=(const CssStyleSheet& other)
{
    Assign(other);
    return *this;
}

CssStyleSheet::~CssStyleSheet()
{
    // The indexes hold plain pointers into `rules`, so they go first; the rules go last to first.
    node = CXmlNode();
    otherRules.clear();
    elements.clear();
    classes.clear();
    ids.clear();
    while (!rules.empty())
        rules.pop_back();
    sheetData.reset();
}

void CssStyleSheet::Assign(const CssStyleSheet& source)
{
    page = source.page;
    sheetData = source.sheetData; // takes the new reference before dropping the old one
    if (&source != this)
    {
        rules = source.rules;
        for (auto [target, from] : {std::pair{&ids, &source.ids}, std::pair{&classes, &source.classes},
                                    std::pair{&elements, &source.elements}})
        {
            target->max_load_factor(from->max_load_factor());
            *target = *from;
        }
        otherRules = source.otherRules;
        address = source.address;
    }
    node = source.node;
}

void CssStyleSheet::Clear()
{
    // clear() keeps the bucket array and empties every bucket.
    for (RuleIndex* index : {&ids, &classes, &elements})
        if (!index->empty())
            index->clear();
    otherRules.clear();
    while (!rules.empty())
        rules.pop_back();
}
