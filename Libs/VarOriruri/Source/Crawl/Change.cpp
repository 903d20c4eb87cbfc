/*
 * Keeps each change record's pooled text balanced through its life: every constructor starts from
 * the pool's empty string, copies go through the pool, and the destructor releases the text.
 */
#include "Crawl/Change.h"

#include "Foundation/LogContext.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"

extern CLogContext g_theLog;

namespace
{
CPersistentClass<CChange> s_changeClass;
} // namespace

CChange::CChange() : m_text(SharedStringPool().Empty()) {}

CChange::CChange(const CChange& other)
    : CPersistentObj(), m_value(other.m_value), m_position(other.m_position),
      m_text(SharedStringPool().Empty())
{
    SharedStringPool().Copy(m_text, other.m_text);
}

CChange& CChange::operator=(const CChange& other)
{
    m_value = other.m_value;
    m_position = other.m_position;
    SharedStringPool().Copy(m_text, other.m_text);
    return *this;
}

CChange::~CChange()
{
    SharedStringPool().Release(m_text);
}

void CChange::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CChange::Read\n");
    // The value comes first and the text second, as Write stores them; changing one order alone
    // would make stored records unreadable.
    m_value = in.ReadInt64();
    in.ReadPooledString(m_text);
}

void CChange::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CChange::Write\n");
    out.WriteInt64(m_value);
    out.WritePooledString(m_text);
}
