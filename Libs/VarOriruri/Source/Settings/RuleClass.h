#pragma once
// A broad area of checks ("ACC", "BUG", "SEO"...) with its categories,
// which it owns, ordered by id.
#include "Foundation/Archive/PersistentObj.h"
#include "Platform/StringTypes.h"
#include "Settings/RuleCategory.h"

#include <cstdint>
#include <map>
#include <memory>

class CRuleClass : public CPersistentObj
{
public:
    using CategoryMap = std::map<utfstring, std::unique_ptr<CRuleCategory>>;

    CRuleClass() = default;
    CRuleClass(const utfstring& id, int32_t state) : m_state(state), m_id(id) {}
    CRuleClass(const CRuleClass&) = delete;
    CRuleClass& operator=(const CRuleClass&) = delete;
    ~CRuleClass() override = default;

    // Schema 1: state, id, the number of categories, then per category its
    // id and a reference to it.
    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return MakeClassTag("RCls"); }
    uint16_t GetSchema() const override { return 1; }

    // Files a copy of the category unless one with its id is held; answers
    // the held category of that id.
    CRuleCategory* AddCategory(const CRuleCategory& category);
    // The category with the id, or null.
    CRuleCategory* FindCategory(const utfstring& id) const;

    int32_t m_state = 0;
    utfstring m_id;
    CategoryMap m_categories;
};
