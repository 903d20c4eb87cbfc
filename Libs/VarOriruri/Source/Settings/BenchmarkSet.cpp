/*
 * Turns four lists of benchmark records into one XML text and back. The text travels two ways:
 * Load and Save pass it through m_text, while Read and Write pass it through an archive as a
 * single string. Both ways meet in ParseXml and BuildXml, which leave the list elements to
 * ReadList and WriteList and each record's own content to CBenchmark. Parsing appends to the four
 * lists, so loading twice doubles the records.
 */
#include "Settings/BenchmarkSet.h"

#include "Foundation/Error.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlNodeList.h"

namespace
{

const CPersistentClass<CBenchmarkSet> s_benchmarkSetClass;

} // namespace

CBenchmarkSet::~CBenchmarkSet()
{
    m_working.clear();
    m_recent.clear();
    m_month.clear();
    m_week.clear();
    m_day.clear();
}

void CBenchmarkSet::Load()
{
    m_text.Load();
    if (!m_text.m_value.empty())
        ParseXml(m_text.m_value, kAllLists);
}

void CBenchmarkSet::Save()
{
    BuildXml(m_text.m_value, kAllLists);
    m_text.Save();
}

void CBenchmarkSet::Read(CObjIStream& in)
{
    const utfstring text = in.ReadStringUtf8();
    if (text.empty())
        return;
    // The four lists take a document's history only while m_text is empty. Once it holds text, the
    // document's recent records go to the working list alone and the four lists stay as they are.
    ParseXml(text, m_text.m_value.empty() ? kAllLists : kWorkingList);
}

void CBenchmarkSet::Write(CObjOStream& out)
{
    utfstring text;
    BuildXml(text, kAllLists);
    out.WriteStringUtf8(text);
}

void CBenchmarkSet::ReadList(const CXmlNode& document, const wchar_t* xpath, std::deque<CBenchmark>& list)
{
    const CXmlNodeList records = document.SelectNodes(xpath);
    for (int index = 0; index < records.GetCount(); ++index)
    {
        // The record is added first and filled in place, which saves copying its maps.
        list.emplace_back();
        list.back().ReadXml(records.GetItem(index));
    }
}

void CBenchmarkSet::ParseXml(const utfstring& text, int mode)
{
    CXmlDoc doc;
    try
    {
        doc.LoadXML(text);
    }
    catch (CError* error)
    {
        // The XML layer has logged why; the history stays as it was.
        CError::Release(error);
        return;
    }
    const CXmlNode document = CXmlNode::FromDoc(doc);
    if (document.IsEmpty())
        return;
    if (mode == kWorkingList)
    {
        // Cleared only after the text has parsed, so a malformed text leaves the previous working
        // list intact.
        m_working.clear();
        ReadList(document, L"/benchmarks/recent/benchmark", m_working);
        return;
    }
    ReadList(document, L"/benchmarks/recent/benchmark", m_recent);
    ReadList(document, L"/benchmarks/day/benchmark", m_day);
    ReadList(document, L"/benchmarks/week/benchmark", m_week);
    ReadList(document, L"/benchmarks/month/benchmark", m_month);
    m_working = m_recent;
}

void CBenchmarkSet::WriteList(utfstring& out, const char* name, const std::deque<CBenchmark>& list,
                              bool withClasses, bool keptOnly)
{
    out += "<";
    out += name;
    out += ">";
    for (const CBenchmark& record : list)
        if (!keptOnly || record.m_keep)
            record.WriteXml(out, withClasses);
    out += "</";
    out += name;
    out += ">";
}

void CBenchmarkSet::BuildXml(utfstring& out, int mode) const
{
    out = "<benchmarks>";
    if (mode == kWorkingList)
        WriteList(out, "recent", m_working, true, false);
    else
    {
        WriteList(out, "recent", m_recent, true, true);
        WriteList(out, "day", m_day, false, true);
        WriteList(out, "week", m_week, false, true);
        WriteList(out, "month", m_month, false, true);
    }
    out += "</benchmarks>";
}
