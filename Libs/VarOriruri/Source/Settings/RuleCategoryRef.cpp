// Category references: their stored form, version ranges and admission.
#include "Settings/RuleCategoryRef.h"

#include "Foundation/LogContext.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Settings/RuleSet.h"

#include <cstdlib>

// Stores a rule's reference to a category and decides whether that category switches the rule on.
// Read and Write share one field order, with the version range last because schema 1 lacks it.
// Admits parses the range on demand, and the getters look the class and category up in
// g_theRuleSet on each call, so no pointer is kept that a reload could leave dangling.
void CRuleCategoryRef::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CRuleCategoryRef::Read\n");
    const uint16_t schema = in.GetStoredSchema(this);
    m_priority = in.ReadShort();
    // Texts are read as UTF-8, so that names outside ASCII survive.
    m_categoryId = in.ReadStringUtf8();
    m_reference = in.ReadStringUtf8();
    m_name = in.ReadStringUtf8();
    m_bookmark = in.ReadStringUtf8();
    if (schema >= 2)
        m_versionRange = in.ReadStringUtf8();
    // Needs the rule set loaded first: an id that no class holds and that is not a retired one
    // gives an empty class id.
    m_classId = g_theRuleSet.ClassIdOfCategory(m_categoryId);
}

void CRuleCategoryRef::Write(CObjOStream& out)
{
    out.WriteShort(m_priority);
    out.WriteString(m_categoryId);
    out.WriteString(m_reference);
    out.WriteString(m_name);
    out.WriteString(m_bookmark);
    out.WriteString(m_versionRange);
}

void CRuleCategoryRef::ParseVersionRange(double& from, double& to) const
{
    const size_t hyphen = m_versionRange.find('-');
    std::string fromText;
    std::string toText;
    if (hyphen != std::string::npos)
    {
        fromText = m_versionRange.substr(0, hyphen);
        toText = m_versionRange.substr(hyphen + 1);
        // "50-" thus gives 50 to 100000, while plain "50" gives 0 to 50.
        if (toText.empty())
            toText = "100000.0";
    }
    else
    {
        fromText = "0.0";
        toText = m_versionRange;
    }
    from = std::strtod(fromText.c_str(), nullptr);
    to = std::strtod(toText.c_str(), nullptr);
}

bool CRuleCategoryRef::Admits(const CRuleCategory& category) const
{
    if (category.m_state != kRuleStateOn || m_priority > category.m_maxPriority)
        return false;
    if (m_versionRange.empty())
        return true;
    double from = 0.0;
    double to = 0.0;
    ParseVersionRange(from, to);
    // A category that wants the latest only compares with its latest version: if that is 120,
    // "50-" passes with 100000 and "50-80" fails.
    if (category.m_versionFrom >= kLatestVersion)
        return to >= category.m_latestVersion;
    // The upper end decides: "6-8" passes for a category from 7 whose earliest version is 5, but
    // fails from 9.
    return to >= category.m_versionFrom && to >= category.m_earliestVersion;
}

CRuleClass* CRuleCategoryRef::GetRuleClass() const
{
    return g_theRuleSet.FindClass(m_classId);
}

CRuleCategory* CRuleCategoryRef::GetCategory() const
{
    const CRuleClass* ruleClass = GetRuleClass();
    return ruleClass ? ruleClass->FindCategory(m_categoryId) : nullptr;
}

static CPersistentClass<CRuleCategoryRef> s_ruleCategoryRefClass;
