// The session through OpenSP's public kit, for compilers that cannot read
// the library's internal headers (Clang, which the fuzzers are built with):
// the same options and the same parse, but each parse reads the catalogs
// again, as a new kit does.
#if defined(__clang__)
#include "Checking/OpenSpSession.h"

#include <mutex>

namespace
{

// OpenSP's kits share the library's message stream, which a kit flushes
// when it is destroyed: kits are made and destroyed one at a time.
std::mutex s_kitLock;

struct CKitDeleter
{
    void operator()(ParserEventGeneratorKit* kit) const
    {
        const std::lock_guard<std::mutex> hold(s_kitLock);
        delete kit;
    }
};

using KitPtr = std::unique_ptr<ParserEventGeneratorKit, CKitDeleter>;

class CKitParse final : public COpenSpSession::CParse
{
public:
    void Run(SGMLApplication& application) override { m_generator->run(application); }
    void Halt() override { m_generator->halt(); }

    // The kit keeps the option texts, not copies: they live as long.
    std::string m_pageFolder;
    std::string m_catalogFolder;
    std::string m_catalogName;
    KitPtr m_kit;
    // Goes before its kit.
    std::unique_ptr<EventGenerator> m_generator;
};

} // namespace

struct COpenSpSession::CImpl
{
};

COpenSpSession::COpenSpSession(const COptions& options) : m_options(options) {}

COpenSpSession::~COpenSpSession() = default;

COpenSpSession* COpenSpSession::Make(const COptions& options)
{
    return new COpenSpSession(options);
}

void COpenSpSession::CEnd::operator()(COpenSpSession* session) const
{
    delete session;
}

bool COpenSpSession::AddStorage(const std::string&, const std::string&, StorageMaker)
{
    return false;
}

std::unique_ptr<COpenSpSession::CParse> COpenSpSession::MakeParse(const std::string& inputSpec)
{
    auto parse = std::make_unique<CKitParse>();
    parse->m_pageFolder = m_options.m_pageFolder;
    parse->m_catalogFolder = m_options.CatalogFolder();
    parse->m_catalogName = m_options.CatalogName();
    {
        const std::lock_guard<std::mutex> hold(s_kitLock);
        parse->m_kit.reset(new ParserEventGeneratorKit);
    }
    ParserEventGeneratorKit& kit = *parse->m_kit;
    kit.setOption(ParserEventGeneratorKit::showErrorNumbers);
    kit.setOption(ParserEventGeneratorKit::outputCommentDecls);
    // Under restrictFileReading OpenSP opens only relative names, looked up
    // in its search folders: the page's first, then the catalog's.
    kit.setOption(ParserEventGeneratorKit::restrictFileReading);
    kit.setOption(ParserEventGeneratorKit::addSearchDir, parse->m_pageFolder.c_str());
    kit.setOption(ParserEventGeneratorKit::addSearchDir, parse->m_catalogFolder.c_str());
    kit.setOption(ParserEventGeneratorKit::addCatalog, parse->m_catalogName.c_str());
    if (m_options.m_xml)
        kit.setOption(ParserEventGeneratorKit::enableWarning, "xml");
    std::string input = inputSpec;
    char* inputs[] = {input.data()};
    parse->m_generator.reset(kit.makeEventGenerator(1, inputs));
    if (!parse->m_generator)
        return nullptr;
    // The messages go to the application only, not to the standard error.
    parse->m_generator->inhibitMessages(true);
    return parse;
}

#endif
