// Rule classes: their categories and stored form.
#include "Settings/RuleClass.h"

#include "Foundation/LogContext.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"

// Keeps a class's categories in a map that owns them, and stores them with the class. AddCategory
// copies only when the id is new, so pointers answered earlier stay valid. Read and Write agree on
// a count followed by pairs of id and object.
CRuleCategory* CRuleClass::AddCategory(const CRuleCategory& category)
{
    auto& held = m_categories[category.m_id];
    if (!held)
        held = std::make_unique<CRuleCategory>(category);
    return held.get();
}

CRuleCategory* CRuleClass::FindCategory(const utfstring& id) const
{
    const auto found = m_categories.find(id);
    return found == m_categories.end() ? nullptr : found->second.get();
}

void CRuleClass::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CRuleClass::Read\n");
    m_state = in.ReadShort();
    m_id = in.ReadStringUtf8();
    const uint32_t count = in.ReadCount(8);
    for (uint32_t i = 0; i < count; ++i)
    {
        const utfstring id = in.ReadStringUtf8();
        // The object is read before the id is checked, since a skipped pair must still be consumed
        // for the next id to be found.
        CRuleCategory* category = in.ReadObjectOf<CRuleCategory>();
        // A damaged file may name one object twice, or one id twice: the
        // first is kept, and nothing taken is deleted while reading.
        if (!category || m_categories.count(id))
            continue;
        // The slot is made only after the claim succeeds. A null category left in the map would
        // break the loops in CRuleSet that use the entries unchecked.
        if (std::unique_ptr<CPersistentObj> owned = in.ClaimObject(category))
            m_categories[id].reset(static_cast<CRuleCategory*>(owned.release()));
    }
}

void CRuleClass::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CRuleClass::Write\n");
    out.WriteShort(static_cast<int16_t>(m_state));
    out.WriteString(m_id);
    out.WriteInt(static_cast<int32_t>(m_categories.size()));
    for (const auto& [id, category] : m_categories)
    {
        out.WriteString(id);
        out.WriteObject(category.get());
    }
}

static CPersistentClass<CRuleClass> s_ruleClassClass;
