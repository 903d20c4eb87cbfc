#pragma once
// What OpenSP keeps between the parses of one runner thread: its
// application (the options), its entity manager and the catalogs it parsed.
// A catalog depends on nothing but the options, its files and the page's
// system identifier, so a parse with the same ones takes the catalog the
// last one made instead of parsing the catalog files again (one that gave
// messages is not kept: each parse gives its own). Everything else - the
// SGML declaration, the document type definition, the page - is parsed
// anew each time: a parser given an earlier parse's declaration and
// syntaxes (SgmlParser::Params, as a document or as a subdocument) parses
// the declaration again all the same.
//
// OpenSP's objects count their references without atomics: a session and
// all it made stay on the thread that made it (a runner, see
// OpenSpRunner.h), and end with it.
#include "Checking/OpenSpHeaders.h"

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class COpenSpSession
{
public:
    struct COptions
    {
        // The catalog's folder is searched after the page's.
        std::string m_catalog;
        std::string m_pageFolder;
        bool m_xml = false;

        bool operator==(const COptions&) const = default;
        // The catalog file's folder ("." for a bare name) and its name.
        std::string CatalogFolder() const;
        std::string CatalogName() const;
    };

    // One parse: run on the session's thread, halted from any thread.
    class CParse
    {
    public:
        virtual ~CParse() = default;
        virtual void Run(SGMLApplication& application) = 0;
        // Ends the run at its next event.
        virtual void Halt() = 0;
    };

    // The calling thread's session with these options: one an earlier
    // parse of the thread used with the same options (a thread keeps a few),
    // else a new one.
    static COpenSpSession& ForThisThread(const COptions& options);
    // Ends the calling thread's sessions (the next parse makes a new one).
    static void DropThisThread();

    // A parse of the input (a name in the page's folder); none when OpenSP
    // cannot make one.
    std::unique_ptr<CParse> MakeParse(const std::string& inputSpec);

    // An input the program hands OpenSP itself, in blocks.
    class CStorage
    {
    public:
        virtual ~CStorage() = default;
        // The next bytes, at most size of them: false once there are none.
        virtual bool Read(char* buffer, size_t size, size_t& count) = 0;
        // Back to the first byte; false when that cannot be.
        virtual bool Rewind() = 0;
    };
    using StorageMaker = std::function<std::unique_ptr<CStorage>()>;
    // From now on an input named "<type>..." is read from a storage the
    // maker makes (the rest of the name is not looked at), known to
    // OpenSP - in its messages - as the file path. False
    // where sessions cannot take one (those built on OpenSP's public kit).
    bool AddStorage(const std::string& type, const std::string& path, StorageMaker maker);

    ~COpenSpSession();
    COpenSpSession(const COpenSpSession&) = delete;
    COpenSpSession& operator=(const COpenSpSession&) = delete;

private:
    explicit COpenSpSession(const COptions& options);

    // Makes and ends a session as its implementation needs (OpenSP's
    // applications one at a time).
    static COpenSpSession* Make(const COptions& options);
    struct CEnd
    {
        void operator()(COpenSpSession* session) const;
    };
    using SessionPtr = std::unique_ptr<COpenSpSession, CEnd>;
    // The calling thread's sessions, the one used last at the back.
    static std::vector<SessionPtr>& ThreadSessions();

    struct CImpl;
    const COptions m_options;
    std::unique_ptr<CImpl> m_impl;
};
