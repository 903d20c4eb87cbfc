#pragma once
// A rule's place in one category of one rule class: the category and class
// ids, the rule's priority there, the guideline text it answers to and the
// browser versions it concerns. A rule owns its references.
#include "Foundation/Archive/PersistentObj.h"
#include "Platform/StringTypes.h"

#include <cstdint>
#include <map>

class CRuleCategory;
class CRuleClass;

class CRuleCategoryRef : public CPersistentObj
{
public:
    CRuleCategoryRef() = default;
    CRuleCategoryRef(const CRuleCategoryRef&) = default;
    CRuleCategoryRef& operator=(const CRuleCategoryRef&) = default;
    ~CRuleCategoryRef() override = default;

    // Schema 2: priority, category id, reference text, name, bookmark and
    // version range; schema 1 lacks the version range. The class id is not
    // stored: reading derives it from the category id.
    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return MakeClassTag("RCat"); }
    uint16_t GetSchema() const override { return 2; }

    // The version range "from-to": without a hyphen, from is 0 and to the
    // whole text; an empty to-part means 100000.
    void ParseVersionRange(double& from, double& to) const;
    // Whether the category lets this reference switch its rule on: the
    // category is on, the priority is within its maximum and the range
    // reaches the versions the category asks for.
    bool Admits(const CRuleCategory& category) const;
    // The class of the global rule set with this reference's class id, and
    // the category of this reference in it; null when missing.
    CRuleClass* GetRuleClass() const;
    CRuleCategory* GetCategory() const;

    int16_t m_priority = 1;
    utfstring m_categoryId;
    utfstring m_reference;
    utfstring m_name;
    utfstring m_bookmark;
    utfstring m_versionRange;
    utfstring m_classId;
    std::map<utfstring, int16_t> m_checkpoints;
};
