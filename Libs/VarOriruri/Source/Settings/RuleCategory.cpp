// Rule categories: their stored form.
#include "Settings/RuleCategory.h"

#include "Foundation/LogContext.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"

// Stores a category and brings state numbers from outside into range. Read takes the fields in the
// order Write puts them. The unsigned cast turns -1 into a huge number, so it becomes 2, just as 6
// does.
int32_t NormaliseRuleState(long state)
{
    return static_cast<uint32_t>(state) >= 6 ? kRuleStateIgnored : static_cast<int32_t>(state);
}

void CRuleCategory::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CRuleCategory::Read\n");
    m_state = in.ReadShort();
    m_maxPriority = in.ReadShort();
    m_id = in.ReadStringUtf8();
    // Schema 1 data ends here, so the two versions keep the values the object already had.
    if (in.GetStoredSchema(this) >= 2)
    {
        m_versionFrom = in.ReadDouble();
        m_versionTo = in.ReadDouble();
    }
}

void CRuleCategory::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CRuleCategory::Write\n");
    out.WriteShort(static_cast<int16_t>(m_state));
    out.WriteShort(m_maxPriority);
    out.WriteString(m_id);
    out.WriteDouble(m_versionFrom);
    out.WriteDouble(m_versionTo);
}

static CPersistentClass<CRuleCategory> s_ruleCategoryClass;
