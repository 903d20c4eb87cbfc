/*
 * Ties a style number to a stylesheet file of the "XSL Templates" list and archives both with the
 * ten parameters. The constructor goes from number to file. After reading, the file name takes
 * precedence, because the list may be ordered differently from when the document was saved, and
 * number and name are then brought back into agreement.
 */
#include "Maps/XmlMapStyle.h"

#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/Prefs.h"

namespace
{
const std::vector<OsString>& XslTemplates()
{
    return g_thePrefs.m_xslTemplates.m_value;
}
} // namespace

CXmlMapStyle::CXmlMapStyle(int number) : m_styleNumber(number)
{
    // Style 102 takes entry 2. A number under 100 wraps to a huge index, and the second condition
    // rejects it whatever the lookup returns.
    if (const wchar_t* file =
            g_thePrefs.m_xslTemplates.GetAt(static_cast<size_t>(number - kFirstStyleNumber));
        file && number >= kFirstStyleNumber)
        m_templateFileName = OsToUtf8(file);
}

std::unique_ptr<CMapStyle> CXmlMapStyle::Clone() const
{
    return std::make_unique<CXmlMapStyle>(*this);
}

OsString CXmlMapStyle::GetStyleKey() const
{
    OsString key = Utf8ToOs(m_templateFileName);
    // The extension goes first; once the dots are removed it would no longer match. "Site
    // Map.v2.xslt" becomes "sitemapv2".
    ReplaceAll(key, L".xslt", L"");
    ReplaceAll(key, L".", L"");
    ReplaceAll(key, L" ", L"");
    for (wchar_t& c : key)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return key;
}

void CXmlMapStyle::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CXmlMapStyle::Write\n");
    CMapStyle::Write(out);
    out.WriteLong(m_styleNumber);
    out.WriteStringUtf8(m_templateFileName);
    for (CXmlMapParam& param : m_parameters)
        out.WriteObject(&param);
}

void CXmlMapStyle::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CXmlMapStyle::Read\n");
    CMapStyle::Read(in);
    m_styleNumber = static_cast<int>(in.ReadLong());
    m_templateFileName = in.ReadStringUtf8();
    // Only the values are copied: the stream keeps each record, so a damaged
    // file that names one record twice copies it twice.
    for (CXmlMapParam& param : m_parameters)
        if (const CXmlMapParam* read = in.ReadObjectOf<CXmlMapParam>())
            param = CXmlMapParam(read->m_name, read->m_value);
        else
            param = CXmlMapParam();
    ResolveStyleNumber();
}

void CXmlMapStyle::ResolveStyleNumber()
{
    const std::vector<OsString>& templates = XslTemplates();
    const OsString stored = Utf8ToOs(m_templateFileName);
    int64_t position = -1;
    for (size_t i = 0; i < templates.size() && position < 0; ++i)
        if (templates[i] == stored)
            position = static_cast<int64_t>(i);
    // The name is not listed, so the stored number decides: 103 keeps entry 3 in a list of five,
    // but falls back to entry 0, style 100, in a list of two. With an empty list the number
    // becomes 100 and the stored name stays.
    if (position < 0)
    {
        position = static_cast<int64_t>(m_styleNumber) - kFirstStyleNumber;
        if (position < 0 || position >= static_cast<int64_t>(templates.size()))
            position = 0;
    }
    m_styleNumber = kFirstStyleNumber + static_cast<int>(position);
    if (position < static_cast<int64_t>(templates.size()))
        m_templateFileName = OsToUtf8(templates[static_cast<size_t>(position)]);
}

static CPersistentClass<CXmlMapStyle> s_xmlMapStyleClass;
