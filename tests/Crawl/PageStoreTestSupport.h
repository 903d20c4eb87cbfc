#pragma once
// Reading and writing documents of pages in the page-store tests, with
// every object read deleted once: pages delete what they own, the rest is
// deleted here.
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Crawl/Site.h"
#include "Foundation/ArchiveTestSupport.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"

#include <set>
#include <string>

// Sets the application build field of an archive's header.
inline void SetArchiveBuild(std::string& bytes, uint32_t build)
{
    for (int i = 0; i < 4; ++i)
        bytes[24 + i] = static_cast<char>((build >> (8 * i)) & 0xFF);
}

// An opened document whose objects the reader keeps, and deletes with it.
class ReadDocument
{
public:
    // Opens the file and reads its root object.
    CPersistentObj* Open(const std::filesystem::path& path)
    {
        m_in.SetExpectedCodes(kSiteDocumentCodes);
        m_in.Open(path.wstring());
        m_root = m_in.ReadObject();
        m_in.Close();
        return m_root;
    }

    CObjIStream m_in;
    CPersistentObj* m_root = nullptr;
};

// Writes the root object (and everything it refers to) into a document.
inline void WriteDocument(const std::filesystem::path& path, CPersistentObj& root)
{
    CObjOStream out;
    out.SetCodes(kSiteDocumentCodes);
    out.Open(path.wstring(), root.CountObjects());
    out.WriteObject(&root);
    out.WriteObjects();
}
