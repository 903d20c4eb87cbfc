#include "Foundation/Xml/XmlNodeList.h"

CXmlNodeList::~CXmlNodeList()
{
    Free();
}

CXmlNodeList& CXmlNodeList::operator=(CXmlNodeList&& other) noexcept
{
    if (this != &other)
    {
        Free();
        m_result = other.m_result;
        other.m_result = nullptr;
    }
    return *this;
}

void CXmlNodeList::Free()
{
    if (!m_result)
        return;
    // The nodes may be gone already (removed, or their document closed):
    // forget them so that freeing the result never looks at them.
    if (xmlNodeSetPtr set = m_result->nodesetval)
        for (int i = 0; i < set->nodeNr; ++i)
            set->nodeTab[i] = nullptr;
    xmlXPathFreeObject(m_result);
    m_result = nullptr;
}

int CXmlNodeList::GetCount() const
{
    if (!m_result || m_result->type != XPATH_NODESET || !m_result->nodesetval)
        return 0;
    return m_result->nodesetval->nodeNr;
}

CXmlNode CXmlNodeList::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        return CXmlNode();
    return CXmlNode(m_result->nodesetval->nodeTab[index]);
}
