// What both session implementations share: the catalog's parts and the
// few sessions each thread keeps.
#include "Checking/OpenSpSession.h"

#include <algorithm>

namespace
{

// One for each of a few sets of options (HTML and XML pages come mixed).
constexpr size_t kMostSessions = 4;

} // namespace

std::string COpenSpSession::COptions::CatalogFolder() const
{
    const size_t slash = m_catalog.rfind('/');
    return slash == std::string::npos ? std::string(".") : m_catalog.substr(0, slash);
}

std::string COpenSpSession::COptions::CatalogName() const
{
    const size_t slash = m_catalog.rfind('/');
    return slash == std::string::npos ? m_catalog : m_catalog.substr(slash + 1);
}

std::vector<COpenSpSession::SessionPtr>& COpenSpSession::ThreadSessions()
{
    thread_local std::vector<SessionPtr> sessions;
    return sessions;
}

COpenSpSession& COpenSpSession::ForThisThread(const COptions& options)
{
    std::vector<SessionPtr>& sessions = ThreadSessions();
    for (auto kept = sessions.begin(); kept != sessions.end(); ++kept)
        if ((*kept)->m_options == options)
        {
            std::rotate(kept, kept + 1, sessions.end());
            return *sessions.back();
        }
    if (sessions.size() >= kMostSessions)
        sessions.erase(sessions.begin());
    sessions.push_back(SessionPtr(Make(options)));
    return *sessions.back();
}

void COpenSpSession::DropThisThread()
{
    ThreadSessions().clear();
}
