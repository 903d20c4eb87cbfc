#pragma once
// One OpenSP validation of one page file, run so that the page cannot reach
// anything but itself and the document type definitions:
//  - the page is copied into a private folder of its own, and OpenSP may
//    read files only there and in the catalog's folder (restrictFileReading);
//  - OpenSP runs on a thread of its own that has no network (socket() and
//    connect() fail there), so a DOCTYPE or entity naming an address the
//    catalog does not resolve fails like a missing file;
//  - a page whose own entities could expand past the expansion limit is
//    not parsed; a run is stopped (EventGenerator::halt) when its events
//    have carried more characters than that limit, or when it takes longer
//    than the time limit.
// The application receives OpenSP's events on that thread while the caller
// waits, so they never run at the same time as the caller's own code. The
// entities it is given answer positions while the run lasts: the parse is
// freed on that thread after the caller has the run back.
#include "Checking/ColumnMap.h"
#include "Checking/OpenSpHeaders.h"
#include "Checking/ParserEncoding.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct COpenSpRunSettings
{
    // The catalog (an SGML Open catalog file); its folder holds the DTDs.
    std::string m_catalog;
    // XML mode: the warning "xml" is enabled and, when no encoding is
    // chosen, the encoding is detected as XML does.
    bool m_xml = false;
    CParserEncoding m_encoding;
    // Where the private folder of the run is made.
    std::string m_workFolder;
    std::chrono::milliseconds m_timeLimit{30000};
    // Characters of data, attribute values and other event texts; also
    // the bound on what the page's own entities may expand to.
    uint64_t m_expansionLimit = 4u * 1024 * 1024;
    // ASCII markup parsed in front of the page's own, on its first line
    // (after a byte order mark); none for a page read as UTF-16 or UTF-32.
    // A page (or prefix) of HTML's own document type has its character
    // references spelled out for OpenSP (Checking/CharacterReferences.h).
    std::string m_prefix;

    bool operator==(const COpenSpRunSettings&) const = default;
};

enum class OpenSpRunEnd
{
    Finished,
    TimeLimit,
    ExpansionLimit,
    // Nothing was validated: the page could not be copied, no thread
    // without the network could be made, or OpenSP made no parser.
    NotRun,
};

// An application RunOpenSp tells, on the runner, that the parse is over:
// the last moment the entities it was given answer positions (the run is
// handed back after it, and OpenSP's objects are freed on the runner).
class COpenSpParseWatcher
{
public:
    virtual void ParseEnded() = 0;

protected:
    ~COpenSpParseWatcher() = default;
};

// The page's bytes as a run read them from its file (before any conversion):
// how many, and their hash (HashOpenSpPage).
struct COpenSpPageRead
{
    bool m_read = false;
    uint64_t m_size = 0;
    size_t m_hash = 0;
};

// The hash that tells a page file's bytes apart from other bytes of the
// same size (a run's key, Checking/OpenSpRunAhead.h).
size_t HashOpenSpPage(std::string_view bytes);

// The encoding a run names to OpenSP: the settings' own, or XML's detection
// for an XML page with none.
std::string GetOpenSpInputEncoding(const COpenSpRunSettings& settings);

// The OpenSP input specification: "<OSFILE encoding='...'>" and the path, or
// the path alone when the encoding is empty.
std::string MakeOpenSpInputSpec(const std::string& path, const std::string& encoding);

// Validates the page file. Exceptions the application throws from an event
// end the run and are thrown again here. The data events of one line come
// joined (Checking/OpenSpDataJoiner.h). error says why nothing was run.
// OpenSP parses a copy of the page (the prefix in front, references spelled
// out as m_prefix says): columns receives where the copy's columns differ
// from the page's. Once the stop flag (when given) is set, the run halts at
// its next event and passes no more on (it ends as past the expansion
// limit). read (when given) receives what was read of the page file.
//
// parseCopy (when given) is offered the copy first, once it is written: the
// copy's path and bytes. When it returns an end, it parsed the copy itself
// and that is the run's (the application is given nothing).
using OpenSpCopyParse =
    std::function<std::optional<OpenSpRunEnd>(const std::string& copyPath, std::string_view copy)>;
OpenSpRunEnd RunOpenSp(const std::string& pagePath, const COpenSpRunSettings& settings,
                       SGMLApplication& application, CColumnMap& columns, std::string& error,
                       const std::atomic<bool>* stop = nullptr, COpenSpPageRead* read = nullptr,
                       const OpenSpCopyParse* parseCopy = nullptr);
OpenSpRunEnd RunOpenSp(const std::string& pagePath, const COpenSpRunSettings& settings,
                       SGMLApplication& application, std::string& error);

// While one lives on a thread, the thread's runs keep their private folder
// from one run to the next (only the page's copy goes after each run), so a
// long-lived worker does not make and remove a folder in the shared work
// folder for every page; the folder goes when the last one on the thread
// ends. Made and ended on the same thread.
class COpenSpFolderKeeping
{
public:
    COpenSpFolderKeeping();
    ~COpenSpFolderKeeping();
    COpenSpFolderKeeping(const COpenSpFolderKeeping&) = delete;
    COpenSpFolderKeeping& operator=(const COpenSpFolderKeeping&) = delete;
};
