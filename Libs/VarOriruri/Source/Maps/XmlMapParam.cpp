/*
 * Archives one stylesheet parameter as a name and then a number. Read must take them in the order
 * Write puts them, and narrows the number to 32 bits.
 */
#include "Maps/XmlMapParam.h"

#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/LogContext.h"

void CXmlMapParam::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CXmlMapParam::Write\n");
    out.WriteString(m_name);
    out.WriteLong(m_value);
}

void CXmlMapParam::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CXmlMapParam::Read\n");
    m_name = in.ReadString();
    m_value = static_cast<int32_t>(in.ReadLong());
}

static CPersistentClass<CXmlMapParam> s_xmlMapParamClass;
