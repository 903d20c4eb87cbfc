// The session over OpenSP's own classes. Clang refuses the access
// declarations of OpenSP's internal headers (Ptr.h), so its builds (the
// fuzzers) take OpenSpSessionKit.cpp instead.
#if !defined(__clang__)
#include "Checking/OpenSpSession.h"

#include <OpenSP/EntityCatalog.h>
#include <OpenSP/EntityManager.h>
#include <OpenSP/ExtendEntityManager.h>
#include <OpenSP/GenericEventHandler.h>
#include <OpenSP/Message.h>
#include <OpenSP/ParserApp.h>
#include <OpenSP/SgmlParser.h>
#include <OpenSP/StorageManager.h>

#include <mutex>
#include <vector>

namespace sp = OpenSP;

namespace
{

// OpenSP's applications share the library's message stream, which one
// flushes when it is destroyed: they are made and destroyed one at a time.
std::mutex s_applicationLock;

// Passes the messages on and notes that there were some.
class CNoticingMessenger final : public sp::ForwardingMessenger
{
public:
    explicit CNoticingMessenger(sp::Messenger& to) : sp::ForwardingMessenger(to) {}

    void dispatchMessage(const sp::Message& message) override
    {
        m_gaveMessages = true;
        sp::ForwardingMessenger::dispatchMessage(message);
    }
    void dispatchMessage(sp::Message& message) override
    {
        m_gaveMessages = true;
        sp::ForwardingMessenger::dispatchMessage(message);
    }

    bool m_gaveMessages = false;
};

// The session's entity manager: OpenSP's own, which keeps the catalogs it
// made for the system identifiers parsed before (with the identifier the
// catalog gave in place of each).
class CCatalogKeepingManager final : public sp::EntityManager
{
public:
    explicit CCatalogKeepingManager(const sp::Ptr<sp::ExtendEntityManager>& inner) : m_inner(inner) {}

    sp::Boolean internalCharsetIsDocCharset() const override
    {
        return m_inner->internalCharsetIsDocCharset();
    }
    const sp::CharsetInfo& charset() const override { return m_inner->charset(); }
    sp::InputSource* open(const sp::StringC& sysid, const sp::CharsetInfo& docCharset,
                          sp::InputSourceOrigin* origin, unsigned flags, sp::Messenger& messenger) override
    {
        return m_inner->open(sysid, docCharset, origin, flags, messenger);
    }
    sp::ConstPtr<sp::EntityCatalog> makeCatalog(sp::StringC& systemId, const sp::CharsetInfo& charset,
                                                sp::Messenger& messenger) override
    {
        for (const CKept& kept : m_kept)
            if (kept.m_systemId == systemId)
            {
                systemId = kept.m_replacement;
                return kept.m_catalog;
            }
        const sp::StringC asked = systemId;
        CNoticingMessenger noticing(messenger);
        sp::ConstPtr<sp::EntityCatalog> catalog = m_inner->makeCatalog(systemId, charset, noticing);
        if (!catalog.isNull() && !noticing.m_gaveMessages && m_kept.size() < kMostKept)
            m_kept.push_back(CKept{asked, systemId, catalog});
        return catalog;
    }

private:
    // One a page encoding, at most.
    static constexpr size_t kMostKept = 16;
    struct CKept
    {
        sp::StringC m_systemId;
        sp::StringC m_replacement;
        sp::ConstPtr<sp::EntityCatalog> m_catalog;
    };

    sp::Ptr<sp::ExtendEntityManager> m_inner;
    std::vector<CKept> m_kept;
};

// Reads an input of the program's own for OpenSP.
class CStorageObject final : public sp::StorageObject
{
public:
    explicit CStorageObject(std::unique_ptr<COpenSpSession::CStorage> storage) : m_storage(std::move(storage))
    {
    }
    sp::Boolean read(char* buffer, size_t size, sp::Messenger&, size_t& count) override
    {
        count = 0;
        return m_storage->Read(buffer, size, count) && count > 0;
    }
    sp::Boolean rewind(sp::Messenger&) override { return m_storage->Rewind(); }

private:
    std::unique_ptr<COpenSpSession::CStorage> m_storage;
};

// Makes the storage objects of the program's own inputs of one name.
class CStorageManager final : public sp::StorageManager
{
public:
    CStorageManager(std::string type, const std::string& path, COpenSpSession::StorageMaker maker)
        : m_type(std::move(type)), m_maker(std::move(maker))
    {
        for (const unsigned char c : path)
            m_path += static_cast<sp::Char>(c);
    }
    sp::StorageObject* makeStorageObject(const sp::StringC&, const sp::StringC&, sp::Boolean, sp::Boolean,
                                         sp::Messenger&, sp::StringC& found) override
    {
        std::unique_ptr<COpenSpSession::CStorage> storage = m_maker();
        if (!storage)
            return nullptr;
        found = m_path;
        return new CStorageObject(std::move(storage));
    }
    const char* type() const override { return m_type.c_str(); }
    sp::Boolean inheritable() const override { return false; }

private:
    const std::string m_type;
    sp::StringC m_path;
    const COpenSpSession::StorageMaker m_maker;
};

// The options as onsgmls takes them (what ParserEventGeneratorKit does).
class CApplication final : public sp::ParserApp
{
public:
    sp::ParserOptions& Options() { return options_; }
    sp::ErrorCountEventHandler* makeEventHandler() override { return nullptr; }
};

class CSessionParse final : public COpenSpSession::CParse
{
public:
    explicit CSessionParse(CApplication& application) : m_application(application) {}

    void Run(SGMLApplication& application) override
    {
        sp::MsgGenericEventHandler handler(application, false, m_application, &m_messagesInhibited);
        m_application.parseAll(m_parser, handler, &m_cancel);
    }
    void Halt() override { m_cancel = 1; }

    sp::SgmlParser m_parser;

private:
    CApplication& m_application;
    // The messages go to the application only, not to the standard error.
    bool m_messagesInhibited = true;
    volatile sig_atomic_t m_cancel = 0;
};

} // namespace

struct COpenSpSession::CImpl
{
    // The application keeps the option texts, not copies: they live as long.
    const std::string m_catalogFolder;
    const std::string m_catalogName;
    CApplication m_application;
    sp::Ptr<sp::EntityManager> m_manager;

    explicit CImpl(const COptions& options)
        : m_catalogFolder(options.CatalogFolder()), m_catalogName(options.CatalogName())
    {
    }
};

COpenSpSession::COpenSpSession(const COptions& options)
    : m_options(options), m_impl(std::make_unique<CImpl>(options))
{
    CApplication& application = m_impl->m_application;
    application.processOption('n', nullptr);
    application.Options().eventsWanted.addCommentDecls();
    // Under restrictFileReading OpenSP opens only relative names, looked up
    // in its search folders: the page's first, then the catalog's.
    application.processOption('R', nullptr);
    application.processOption('D', m_options.m_pageFolder.c_str());
    application.processOption('D', m_impl->m_catalogFolder.c_str());
    application.processOption('c', m_impl->m_catalogName.c_str());
    if (m_options.m_xml)
        application.processOption('w', "xml");
    m_impl->m_manager = new CCatalogKeepingManager(application.entityManager());
}

COpenSpSession::~COpenSpSession() = default;

COpenSpSession* COpenSpSession::Make(const COptions& options)
{
    const std::lock_guard<std::mutex> hold(s_applicationLock);
    return new COpenSpSession(options);
}

void COpenSpSession::CEnd::operator()(COpenSpSession* session) const
{
    const std::lock_guard<std::mutex> hold(s_applicationLock);
    delete session;
}

bool COpenSpSession::AddStorage(const std::string& type, const std::string& path, StorageMaker maker)
{
    // The entity manager owns its storage managers.
    m_impl->m_application.entityManager()->registerStorageManager(
        new CStorageManager(type, path, std::move(maker)));
    return true;
}

std::unique_ptr<COpenSpSession::CParse> COpenSpSession::MakeParse(const std::string& inputSpec)
{
    CApplication& application = m_impl->m_application;
    std::string input = inputSpec;
    char* inputs[] = {input.data()};
    sp::StringC systemId;
    if (!application.makeSystemId(1, inputs, systemId))
        return nullptr;
    auto parse = std::make_unique<CSessionParse>(application);
    sp::SgmlParser::Params params;
    params.sysid = systemId;
    params.entityManager = m_impl->m_manager;
    params.options = &application.Options();
    parse->m_parser.init(params);
    parse->m_parser.allLinkTypesActivated();
    return parse;
}

#endif
