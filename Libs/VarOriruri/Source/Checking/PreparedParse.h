#pragma once
// A page's parse into its page validator made ahead of its visit, on the
// OpenSP builder from the recording of the page's run (OpenSpRunAhead.h): the copy
// up to its frame's close, the issue map, page filter, text analysis and
// anchor index, and the annotation passes. What the parse reads of the page
// comes from the facts foreseen when the download finished (PageCheckAhead.cpp);
// what it does to the page and the crawl (its anchor links, title, status,
// text hash, new message rules and log entries) is kept, in order. The scan
// thread's check adopts the validator when the page, its validator and the
// settings read now give the very same facts and the file is the one the
// run read, and then does to the page what the parse did, at the same
// point; otherwise it parses the page itself.
//
// Built on a builder, the validator reads no model state but the rule set,
// under the web lock; it makes no link (a link is made from the address
// resolved ahead when it is adopted).
#include "Checking/CopyAnnotations.h"
#include "Checking/HtmlPageFacts.h"
#include "Checking/OpenSpRunAhead.h"
#include "Checking/Validator.h"
#include "Crawl/LinkResolve.h"
#include "Crawl/Site.h"
#include "Platform/StringTypes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class COpenSpRecording;
class CPage;
class CRule;

// What the parse of a page's downloaded file reads of the page, of its page
// validator before the parse, and of the settings.
struct CParseFacts
{
    OsString localFile;
    utfstring effectiveMimeType;
    utfstring contentLanguage;
    CHtmlPageFacts html;
    bool tooManyLinks = false;
    bool success = false;
    bool special = false;
    bool onCurrentSite = false;
    bool offSite = false;
    int64_t bytesReceived = 0;
    CResolveBase base;
    int32_t mode = 0;
    utfstring validatorType;
    CAnchorIndex anchors;
    OsString reportLanguage;
    OsString spellingLanguage;
    int64_t spellingOptions = 0;
    int64_t parseHtml5 = 0;
    // The phrases the copy's root names.
    std::vector<utfstring> seoKeywords;
    std::vector<utfstring> errKeywords;
    std::vector<utfstring> requiredKeywords;
    // The response headers, which the copy lists.
    std::map<utfstring, utfstring> responseHeaders;
    // The annotations only rules read that the copy carries (CopyAnnotations.h).
    uint8_t copyAnnotations = kAllCopyAnnotations;

    bool operator==(const CParseFacts&) const = default;

    // The settings' part, as they stand.
    void ReadSettings();
    // What the parse of the page's file into the page validator would read
    // now (the page's part under the web lock).
    static CParseFacts Read(CValidator& validator, const CPage& page);
};

class CPreparedParse final : public COpenSpRunAheadWork
{
public:
    // Builds the page's parse from the recording of its run (for that file
    // and those settings) with the facts foreseen; none when the parse asked
    // what only the visit can answer (a script to run, a run other than the
    // one recorded). The page is an identity only: the build reads nothing
    // of it.
    static std::unique_ptr<CPreparedParse> Build(CPage* page, CParseFacts facts,
                                                 const COpenSpRecording& recording, const std::string& file,
                                                 const COpenSpRunSettings& settings);

    // The scan thread's check of the page: takes the parse prepared for it
    // (waiting for one under way) and, when it was made for what the page,
    // the validator and the settings are now, moves it into the validator,
    // does to the page what the parse did and closes the copy as ParsePage
    // does. False when the validator is to parse the page itself.
    static bool Adopt(CValidator& validator, CPage& page);
    // The parses adopted in the process so far.
    static int64_t CountAdopted();

    // What the validator being built reads and does (the hooks of a page
    // validator with a prepared parse).
    const CParseFacts& GetFacts() const { return m_facts; }
    void AddAnchorLink(const utfstring& address, uint64_t position);
    void SetTitle(const utfstring& title);
    void SetHtmlErrorStatus();
    void SetTextHash(uint64_t hash);
    // The message rule GetMessageRule would give, found under the web lock;
    // a rule the set lacks is made here and added when the parse is adopted.
    CRule* GetMessageRule(const std::string& ruleName, const utfstring& text, bool named);
    // The replay of the recording, for the run the parse asks for.
    OpenSpRunEnd Run(const std::string& file, const COpenSpRunSettings& settings,
                     SGMLApplication& application, CColumnMap& columns, std::string& error);
    // The parse needs the visit: it is not adopted.
    void SetUnusable() { m_usable = false; }

    size_t GetSize() const override { return m_size; }

    ~CPreparedParse() override;

private:
    struct CEffect
    {
        enum class Kind : uint8_t
        {
            AnchorLink,
            Title,
            HtmlErrorStatus,
            TextHash,
            Log,
        };
        Kind kind = Kind::Log;
        utfstring text;
        uint64_t number = 0;
        CResolvedAddress resolved;
        // The parts of the resolved address the link's filing asks for.
        CSite::AddressParts parts;
    };

    CPreparedParse() = default;
    CEffect& AddEffect(CEffect::Kind kind);
    void Apply(CPage& page);

    CParseFacts m_facts;
    std::unique_ptr<CValidator> m_validator;
    std::vector<CEffect> m_effects;
    // Message rules made here, and the rule set's rules they stand for.
    std::vector<std::unique_ptr<CRule>> m_newRules;
    const COpenSpRecording* m_recording = nullptr;
    std::string m_file;
    const COpenSpRunSettings* m_settings = nullptr;
    bool m_usable = true;
    // Of the copy as parsed; closing it adds no script unless it imports
    // the page's data.
    bool m_copyHasScripts = false;
    size_t m_size = 0;
};
