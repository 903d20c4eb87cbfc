/*
 * Keeps one credential for each protection space in an ordered map, behind a mutex that every
 * method takes; a look-up is counted whether or not it finds anything.
 */
#include "WebAccess/Http/CredentialStore.h"

void CMemoryCredentialStore::Store(const CProtectionSpace& space, const CCredential& credential)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    // Storing for an equal space replaces the earlier credential.
    m_credentials[space] = credential;
}

std::optional<CCredential> CMemoryCredentialStore::FindCredential(const CProtectionSpace& space)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    ++m_lookups;
    const auto found = m_credentials.find(space);
    if (found == m_credentials.end())
        return std::nullopt;
    return found->second;
}

int CMemoryCredentialStore::GetLookupCount() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_lookups;
}
