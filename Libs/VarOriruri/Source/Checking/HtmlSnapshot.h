#pragma once
// The document a web view built from a page after its scripts ran, stored as
// the page's rendered-DOM file for the checker to parse again. A web view
// hands over the text its snapshot script returned; the snapshot object
// carries that text to the file, cleaned by tidy-html5. The stored file is
// data only: nothing in it is ever run.
#include "Platform/StringTypes.h"

class CValidator;
class CXmlDoc;

class CHtmlSnapshot
{
public:
    // The checker is the page's; it is not owned and must outlive the
    // snapshot.
    CHtmlSnapshot(bool hasDom, utfstring domText, CValidator* checker);
    virtual ~CHtmlSnapshot() = default;
    CHtmlSnapshot(const CHtmlSnapshot&) = delete;
    CHtmlSnapshot& operator=(const CHtmlSnapshot&) = delete;

    // Stores the text as the page's rendered-DOM file when a text was
    // delivered and the page's copy shows scripts or load or click
    // handlers; true when a file was stored.
    bool GetDomSnapshot();
    bool PageHasScripts() const { return m_pageHasScripts; }

    // Writes the text, tidied, to the file at the path; a text that tidy
    // cannot parse without errors is written as it came. The previous file
    // stays until the new one is complete. False when nothing was written.
    // An allocation failure inside tidy throws the out-of-memory error.
    static bool SaveTidiedDom(const utfstring& text, const OsString& path);

    // Whether the checker's copy shows scripts or load or click handlers.
    static bool CopyHasScripts(const CValidator& checker);
    // The same of a copy: a script element or an onload or onclick attribute
    // under its "doc" root.
    static bool DocumentHasScripts(const CXmlDoc& document);

protected:
    // The text to store.
    virtual utfstring GetHtml() const = 0;

    const utfstring& DomText() const { return m_domText; }
    CValidator* Checker() const { return m_checker; }

private:
    bool m_hasDom;
    utfstring m_domText;
    CValidator* m_checker; // the page's checker, borrowed
    bool m_pageHasScripts = false;
};

// A snapshot from a web view: the page's own document type declaration
// (the script's value, the document element's markup, has none), then the
// markup.
class CWebViewHtmlSnapshot : public CHtmlSnapshot
{
public:
    using CHtmlSnapshot::CHtmlSnapshot;

protected:
    utfstring GetHtml() const override;
};

// Whether the page is likely to change its document after loading, so that
// a snapshot waits for its scripts: a script-routing address, a body that
// holds nothing but a site container, data-bound elements, or scripts that
// load later or write markup. False without a checker or page.
bool PageNeedsRendering(const CValidator* checker);

// The script a web view evaluates in the page's main frame: it folds every
// shadow root into its host's markup, drops audio elements of the head and
// returns the document element's markup.
const utfstring& GetDomSnapshotScript();

// The longest rendered document that is stored (bytes); a longer one is
// dropped and the checker keeps the downloaded page.
inline constexpr size_t kMaxDomSnapshotBytes = 32u * 1024u * 1024u;
