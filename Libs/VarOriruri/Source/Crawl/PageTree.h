#pragma once
// The page tree: every page of a crawl gets a node, the start site's home
// page is the root, and every other page hangs under one parent page: one
// whose menu link leads to it, else one at a folder address above it, else
// the one that reaches it first in a breadth-first walk of the links from
// the home page, else the one the crawl found it on. Tree-shaped maps walk
// it, the page-tree editor lists and moves its nodes, and documents store
// it with the pages.
//
// The build runs under the web lock; walking and editing take no lock and
// are used on a finished tree.
#include "Foundation/Archive/PersistentObj.h"
#include "Platform/StringTypes.h"

#include <cstdint>
#include <functional>
#include <memory>

class CLink;
class CPage;
class CSite;
class CWeb;
class CObjIStream;
class CObjOStream;

// Called with each page of a subtree; VisitPages answers the last result.
using PageVisitor = std::function<long(CPage* page)>;

class CPageStruct : public CPersistentObj
{
public:
    virtual void Build() = 0;
    virtual long VisitPages(const PageVisitor& visit) = 0;
    // Tree nodes answer none.
    virtual CPersistentObj* GetAttachment() const { return nullptr; }
    virtual void UnlinkChildrenForLink(const CLink& link) = 0;
    virtual void DetachChildren() = 0;
    virtual bool IsPlaced() const = 0;
};

class CSiteStruct : public CPersistentObj
{
public:
    virtual void Build() = 0;
    virtual std::unique_ptr<CPageStruct> CreatePageStruct(CPage* page) = 0;
};

class CWebStruct : public CPersistentObj
{
public:
    // 0 for a new tree, 1 for an update; both do the same work.
    virtual void Build(int update) = 0;
    virtual std::unique_ptr<CSiteStruct> CreateSiteStruct(CSite* site) = 0;
};

// One page's node ('PgTS').
class CTreePageStruct : public CPageStruct
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("PgTS");
    static constexpr uint16_t kSchema = 1;

    // Modes of MoveTo.
    enum MoveMode : int
    {
        kMoveBefore = 0,
        kMoveAfter = 1,
        kMoveLastChild = 2,
        kMoveFirstChild = 3,
    };

    explicit CTreePageStruct(CPage* page = nullptr) : m_page(page) {}
    // Leaves the tree: detaches itself and its children.
    ~CTreePageStruct() override;

    CTreePageStruct(const CTreePageStruct&) = delete;
    CTreePageStruct& operator=(const CTreePageStruct&) = delete;

    // Builds the tree under this node as its root.
    void Build() override;
    // Calls the function with this node's page, then visits every child in
    // order (shown or not).
    long VisitPages(const PageVisitor& visit) override;
    // Detaches every child whose page's own link has the address of the link.
    void UnlinkChildrenForLink(const CLink& link) override;
    void DetachChildren() override;
    bool IsPlaced() const override { return m_placed; }

    // Moves this node relative to the target page's node (MoveMode). The
    // target page must have a node that is neither this node nor one of its
    // descendants, and for the sibling modes that node must have a parent;
    // otherwise nothing changes.
    void MoveTo(CPage* target, int mode);
    // Leaves the parent's child list; the node's own children stay with it.
    void Detach();
    // Forgets every link without touching the nodes it names (for taking a
    // damaged tree apart).
    void Unlink();
    // The links read from a document are trusted once the whole tree has
    // been checked; until then the node touches no other node when it goes.
    void MarkChecked() { m_readUnchecked = false; }

    // Walking for the map styles. A node is shown when its page is visible,
    // not hidden and has an own link that belongs on maps.
    bool IsShown() const;
    int CountShownChildren() const;
    CTreePageStruct* FirstShownChild() const;
    CTreePageStruct* LastShownChild() const;
    CTreePageStruct* NextShownSibling() const;
    int CountShownDescendants() const;
    // From this node down the chain of first children while a node has at
    // most one shown child and its first child has children of its own.
    CTreePageStruct* SkipSingleChildChain();

    // Editor queries. Invisible pages stay in the editor; hidden ones not.
    bool IsShownInTree() const;
    // Whether a is b or one of b's ancestors.
    static bool IsAncestorOf(const CTreePageStruct* a, const CTreePageStruct* b);

    // For pages the claiming left without a place: hangs the page's node
    // under the node of the page its own link was found on.
    static void AddRemainingChildren(CPage* page);
    // The node of a page at one of the folder addresses above this node's
    // page that links to it; none when there is none.
    CTreePageStruct* FindFolderParent() const;

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }
    bool CanPreCreate() const override { return true; }

    CPage* GetPage() const { return m_page; }
    CTreePageStruct* GetParent() const { return m_parent; }
    CTreePageStruct* GetNextSibling() const { return m_next; }
    CTreePageStruct* GetPreviousSibling() const { return m_previous; }
    CTreePageStruct* GetFirstChild() const { return m_firstChild; }
    CTreePageStruct* GetPreferredParent() const { return m_preferredParent; }

private:
    void AppendChild(CTreePageStruct* child);
    void ClaimChildren();
    CTreePageStruct* ParentForAddress(const utfstring& probe) const;
    // The node after the node's subtree in a walk of this node's subtree.
    const CTreePageStruct* NextInSubtree(const CTreePageStruct* node) const;

    CPage* m_page = nullptr;
    CTreePageStruct* m_parent = nullptr;
    CTreePageStruct* m_next = nullptr;
    CTreePageStruct* m_previous = nullptr;
    CTreePageStruct* m_firstChild = nullptr;
    CTreePageStruct* m_preferredParent = nullptr; // not stored
    bool m_placed = false;
    bool m_readUnchecked = false;
};

// One site's structure ('SiTS').
class CTreeSiteStruct : public CSiteStruct
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("SiTS");
    static constexpr uint16_t kSchema = 1;

    explicit CTreeSiteStruct(CSite* site = nullptr) : m_site(site) {}

    // Builds the tree from the site's home page when it has a node.
    void Build() override;
    std::unique_ptr<CPageStruct> CreatePageStruct(CPage* page) override;
    CSite* GetSite() const { return m_site; }

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }
    bool CanPreCreate() const override { return true; }

private:
    CSite* m_site = nullptr;
};

// The web's structure ('WbTS').
class CTreeWebStruct : public CWebStruct
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("WbTS");
    static constexpr uint16_t kSchema = 1;

    // Refers to the global web.
    CTreeWebStruct();
    explicit CTreeWebStruct(CWeb* web) : m_web(web) {}

    // Builds the tree of the web's start site.
    void Build(int update) override;
    std::unique_ptr<CSiteStruct> CreateSiteStruct(CSite* site) override;
    CWeb* GetWeb() const { return m_web; }

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    bool IsValid() const override;
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }
    bool CanPreCreate() const override { return true; }

private:
    CWeb* m_web = nullptr;
};

// What attaching a tree structure does to the pages, under the web lock.
// A new tree (update false): every site, the start site last, gets a new
// structure from the tree, which gives each of its pages a new node and
// clears their visit flags; then the tree is built. An update after a
// re-check (update true): existing nodes keep their places, the start
// site's pages without a node get one from its structure, its pages lose
// their visit flags, and the build places only nodes without a place yet.
void BuildPageTree(CTreeWebStruct& tree, bool update);

// Checks the nodes of the web's pages after a document was read: each node
// stands for its own page, refers only to nodes of the web's pages, its
// links are mirrored (a node is in its parent's child list, neighbours point
// back) and no node is its own ancestor. A damaged tree is taken apart
// (every node detached, none placed) so that walking it can neither loop
// nor reach a node that is gone; the next build places the pages again.
// Answers whether the tree was sound.
bool CheckPageTree(CWeb& web);
