#pragma once
// The HTML link extractor: the driver of the HTML tag grammar that turns the
// tags and attributes of one stored page into facts about the page: the
// links the crawl follows, its base address, title, meta data (character
// set, content type and language, refresh redirects, robots instructions,
// generator), its DOCTYPE text and the names of its elements. One compiler
// lives for one parse.
#include "Platform/StringTypes.h"
#include "FrontEnds/HtmlPageSink.h"
#include "FrontEnds/HtmlParserDriver.h"

#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <memory>
#include <string_view>

class CPrefs;
struct CLogTimer;

// The settings the extractor reads, taken by the caller from the settings
// object for the page's crawl.
// The comparison form of an id, name or label text: A-Z lowered, trailing
// tab, line feed, form feed, carriage return and space removed, and every
// space left in the text removed.
OsString NormaliseLabelText(const OsString& text);

struct CHtmlCompilerSettings
{
    bool useRobotProtocol = true; // UseRobotProtocol
    bool useParamTags = true;     // UseParamTags
    bool parseJavaScript = false; // ParseJavaScript: page checking finds the page's links instead
    // The crawl's "Parse Tag Soup" timer, or none.
    CLogTimer* parseTimer = nullptr;

    // The settings of a crawl's settings object.
    static CHtmlCompilerSettings FromPrefs(const CPrefs& prefs);
};

// How one parse went, for the log, tests and benchmarks.
struct CHtmlParseStats
{
    int result = 0; // CHtmlParserDriver::Parse's result
    int64_t tokens = 0;
    int64_t syntaxErrors = 0;
    int64_t links = 0; // links made (handed over or not)
};

class CHtmlCompiler final : public CHtmlParserDriver
{
public:
    CHtmlCompiler(CHtmlPageSink& page, const CHtmlCompilerSettings& settings, uint64_t fixedPosition);
    ~CHtmlCompiler() override;

    // Reads the page's stored file (the local path) and hands what it finds
    // to the page. A fixed position other than 0 is stamped on every link
    // instead of its source position. Throws the bare text "couldn't open
    // file" when the file cannot be opened.
    static CHtmlParseStats ParseFile(CHtmlPageSink& page, const OsString& path,
                                     const CHtmlCompilerSettings& settings, uint64_t fixedPosition);
    // The same over the page's bytes in memory.
    static CHtmlParseStats ParseText(CHtmlPageSink& page, std::string_view bytes,
                                     const CHtmlCompilerSettings& settings, uint64_t fixedPosition);
    // The same over an open stream of the page's bytes, whose UTF-8
    // byte-order mark (if any) the scanner finds itself.
    static CHtmlParseStats ParseStream(CHtmlPageSink& page, std::istream& input,
                                       const CHtmlCompilerSettings& settings, uint64_t fixedPosition);

    // The packed form of a position: line low, column high.
    static uint64_t PackPosition(int line, int column);

    void SetTagPosition(const yy::location& location) override;
    void AttrURL(const char* address, int linkType, const yy::location& location) override;
    void AttrISMAP() override;
    void AddIdOrName(const char* value) override;
    void SetLinkRel(const char* value) override;
    void AttrRev(const char* value) override;
    void AttrTitle(const char* value) override;
    void SetMetaName(const char* value) override;
    void SetMetaHttpEquiv(const char* value) override;
    void SetMetaContent(const char* value) override;
    void SetMetaCharset(const char* value) override;
    void AddMeta(const yy::location& location) override;
    void SetParamName(const char* value) override;
    void SetParamValue(const char* value) override;
    void AddParam(const yy::location& location) override;
    void AddConvertedURL(const char* address, int linkType, const yy::location& location) override;
    void AddURL(const utfstring& address, int linkType, const yy::location& location) override;
    void AddURL() override;
    void EndApplet() override;
    void SetTitleText(const char* text) override;
    void StartScript() override;
    void UnexpectedToken(int code) override;
    void SetDoctype(const char* text) override;
    void NoteOnClick() override;
    void ScannerFailed(const char* message) override;

private:
    struct PendingLink
    {
        utfstring rel;
        std::unique_ptr<CHtmlFoundLink> link;
    };
    struct PendingMeta
    {
        std::string name;
        std::string content;
    };
    struct PendingParam
    {
        std::string name;
        std::string value;
    };

    // The steps of one parse over the open input; label is the character
    // set a byte-order mark gave (or null), transcoded says the input is the
    // UTF-8 transcription of a UTF-16 page.
    static CHtmlParseStats Run(CHtmlPageSink& page, std::istream& input, const char* label, bool transcoded,
                               const CHtmlCompilerSettings& settings, uint64_t fixedPosition);
    void Finish();

    // Page text in the character set of the scanned bytes to UTF-8.
    utfstring Convert(std::string_view text) const;
    uint64_t LinkPosition(const yy::location& location) const;
    void CountLink();
    PendingLink& GetPendingLink();

    CHtmlPageSink& m_page;
    const CHtmlCompilerSettings& m_settings;
    std::unique_ptr<PendingLink> m_pendingLink;
    std::unique_ptr<PendingMeta> m_pendingMeta;
    std::unique_ptr<PendingParam> m_pendingParam;
    int64_t m_item = 0; // links made during this parse
    std::time_t m_startTime;
    uint64_t m_tagPosition = 0;
    uint64_t m_fixedPosition;
};

// The delay and address of a refresh directive's content (UTF-8), resolved
// against the page's address. False when the content is no refresh.
bool ParseRefreshContent(std::string_view content, const utfstring& pageAddress, uint64_t* delay,
                         utfstring* address);
