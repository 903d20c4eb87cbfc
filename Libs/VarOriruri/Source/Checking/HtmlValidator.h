#pragma once
// The type validator of HTML and XHTML pages: validates the page's file
// against its document type definition with OpenSP (SGML or XML by the
// page's DOCTYPE, declaration and MIME type, with the W3C catalogs
// "sgml-lib/sgml.soc" and "sgml-lib/xml.soc" of the active schema folder)
// and turns OpenSP's messages into issues of the page check under the rule
// set's "W3cHtml" rules. Every copy operation, the page, the issue map and
// the modes it touches are its context's, the page validator's.
//
// OpenSP runs as RunOpenSp (OpenSpRun.h) describes: on a thread of its own without the
// network, reading the page's private copy and the DTDs only, bounded in
// expansion and time. Its events reach this object on that thread while the
// scan thread waits for the run, or, when a worker ran OpenSP ahead of the
// check for the same inputs (OpenSpRunAhead.h), on the scan thread from the
// run's recording. The recording keeps the events handled here and the
// positions they read (OpenSpRecording.h): a handler of another event, or
// one that reads other positions, must be recorded there too.
#include "Checking/ColumnMap.h"
#include "Checking/OpenSpHeaders.h"
#include "Checking/Validator.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

class CRule;

class CHtmlValidator final : public CValidator, public SGMLApplication
{
public:
    // The longest one page's validation may take.
    static constexpr std::chrono::seconds kTimeLimit{30};
    // Characters the events of a page may carry: this plus eight times the
    // page's size.
    static constexpr uint64_t kExpansionAllowance = 1u << 20;

    explicit CHtmlValidator(CValidator& context);
    ~CHtmlValidator() override;

    utfstring GetType() const override;
    void HashMimeType(const OsString& file, const utfstring& mimeType) override;
    using CValidator::ParseMimeType;
    void ParseMimeType(const OsString& file, const utfstring& mimeType) override;

    // One OpenSP run over the file.
    void Validate(const OsString& file);
    // XML (true) or SGML validation of the context's page.
    bool IsXmlDocument() const;
    // The OpenSP input specification of the file.
    utfstring GetInputSpec(const OsString& file) const;

    // Records the issue of this page check at the position; merged with an
    // issue of the same rule.
    void AddIssue(CIssue& issue, int line, int column);

    // OpenSP events.
    void error(const ErrorEvent& event) override;
    void openEntityChange(const OpenEntityPtr& entity) override;
    // The element events (HtmlElementEvents.cpp): the page's part of the copy.
    void startDtd(const StartDtdEvent& event) override;
    void startElement(const StartElementEvent& event) override;
    void endElement(const EndElementEvent& event) override;
    void data(const DataEvent& event) override;
    void sdata(const SdataEvent& event) override;
    void pi(const PiEvent& event) override;
    void commentDecl(const CommentDeclEvent& event) override;

    // Adds a link of kind 1 from an a element's href to an on-site page.
    void AddAnchorLink(const utfstring& address, uint64_t position);
    // The element's own text: its text children and the comments that do
    // not begin with "#", in document order.
    static OsString GetInlineText(const CXmlNode& element);

    bool IsQuiet() const { return m_quiet; }
    bool IsSgmlMode() const { return m_sgmlMode; }
    int32_t GetStartDepth() const { return m_startDepth; }

private:
    // An empty qvx-screen in an otherwise empty qvx-window, at line 1,
    // column 1, before any element of the page.
    void AddWindowElements();
    // Line and column of an event's position in the current entity.
    void GetLocation(Position position, int& line, int& column) const;
    // Mode 2 on this validator and on the page validator.
    void StopRecording();
    // An issue of the named rule at the position, without message text,
    // when the rule exists and is on.
    void AddNamedIssue(const char* ruleName, int line, int column);
    // Moves the issue locations this run recorded since the last pull, of
    // the current location flags, that lie on or after the line to that
    // line, at most at the column: a message about an element is shown at
    // the element's start. Locations pulled once stay where they are (later
    // start tags come later in the page), so each is visited once.
    void PullIssueLocations(int line, int column);
    // The body of data and sdata.
    void AddCharacterData(OsString text, Position position);
    // The attributes of a start tag into the new copy element.
    void CopyAttributes(const StartElementEvent& event, const utfstring& element, int line, int column);
    // Keeps the name of an attribute the parser dropped, from its message.
    void KeepMinimizedAttribute(const OsString& message);
    static constexpr size_t kMaxMinimizedAttributes = 32;
    // The head-element handling of a new copy element: language, meta
    // description and refresh.
    void ReadHeadElement(const utfstring& element);
    // An attribute of the current element: to the script analysis of event
    // handlers, and the text classes of alt, title and meta description
    // texts as "qvx-text-classification-" and the attribute name.
    void ClassifyTexts(const OsString& name, const OsString& text);
    // The text classes of the accessible names and descriptions written
    // under the root.
    void ClassifyAccessibleNames(xmlNodePtr root);
    // The end of a style or script element: its text parsed as CSS or script.
    void ParseInlineText(const utfstring& element);

    // A position of the page's own text from one of the copy OpenSP parsed
    // (with the implied declaration in front and references spelled out).
    void ToPageColumn(int line, int& column) const;

    // The entity OpenSP reported last; empty outside a run.
    OpenEntityPtr m_currentEntity;
    // Set for a hash run: no validation messages are recorded.
    bool m_quiet = false;
    // Inside a script element (set by the element events).
    bool m_inScript = false;
    bool m_sgmlMode = false;
    // The page validator's open-element count when the run began.
    int32_t m_startDepth = 0;
    // Where the copy OpenSP parses has other columns than the page.
    CColumnMap m_columns;
    // The line of the last element or character data event.
    int m_lastLine = 0;
    // The position of the last start tag when its element is declared
    // EMPTY; 0 otherwise.
    Position m_pendingEmptyElement = 0;
    // Attributes a start tag gives by name alone (`<input disabled>`) that
    // the document type does not declare: the parser reports each as an
    // error before the tag's element starts, and drops it.
    std::vector<OsString> m_minimizedAttributes;
    // Void elements this run closed at their start tag, by name, whose end
    // the parser has yet to report; and whether the last event was such a
    // start tag.
    std::map<utfstring, int> m_closedVoidElements;
    bool m_afterVoidElement = false;
    // Rule ids of the issues this run added locations to since the last
    // pull, and for each issue the number of its locations already pulled.
    std::set<utfstring> m_unpulledIssues;
    std::map<utfstring, size_t> m_pulledLocations;
    // Line breaks put before character data in this run.
    int64_t m_insertedBreaks = 0;
    // The first title element has named the page.
    bool m_titleTaken = false;
};
