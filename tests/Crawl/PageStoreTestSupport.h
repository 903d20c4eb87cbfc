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

class ReadDocument
{
public:
    ReadDocument() = default;
    ReadDocument(const ReadDocument&) = delete;
    ReadDocument& operator=(const ReadDocument&) = delete;
    ~ReadDocument() { Release(); }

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

private:
    void Release()
    {
        std::set<CPersistentObj*> objects;
        const CToc& toc = m_in.GetToc();
        for (uint32_t i = 0; i < toc.GetCount(); ++i)
            if (CPersistentObj* object = toc.Find(i)->m_object)
                objects.insert(object);
        std::set<CPersistentObj*> owned;
        for (CPersistentObj* object : objects)
            if (auto* page = dynamic_cast<CPage*>(object))
            {
                for (CLink* link : page->m_linksOut)
                    owned.insert(link);
                owned.insert(page->m_link);
                owned.insert(page->m_baseLink);
                owned.insert(page->m_pageStruct);
            }
        // A site read deletes its pages, home and root links, robots rules
        // robots.txt page and page-tree structure.
        for (CPersistentObj* object : objects)
            if (auto* site = dynamic_cast<CSite*>(object))
            {
                for (CPage* page : site->GetPages())
                    owned.insert(page);
                for (CLink* rule : site->GetRobotsRules())
                    owned.insert(rule);
                owned.insert(site->GetHomeLink());
                owned.insert(site->GetRootLink());
                owned.insert(site->GetRobotsTxtPage());
                owned.insert(site->GetSiteStruct());
            }
        for (CPersistentObj* object : objects)
            if (!owned.count(object))
                delete object;
    }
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
