#pragma once
// Stored credentials: user names and passwords the user saved for a
// protection space, asked for by the HTTP client. The desktop keeps them in
// the Secret Service (libsecret); tests use the in-memory store.
#include "Platform/StringTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

// Where a credential applies: a server's realm, or a proxy.
struct CProtectionSpace
{
    utfstring m_host;
    int32_t m_port = 0;
    utfstring m_protocol; // "http", "https"; "proxy" for a proxy server
    utfstring m_realm;    // empty for a proxy

    auto Key() const { return std::tie(m_host, m_port, m_protocol, m_realm); }
    bool operator<(const CProtectionSpace& other) const { return Key() < other.Key(); }
};

struct CCredential
{
    utfstring m_user;
    utfstring m_password;

    // A credential without a user or without a password counts as none.
    bool IsUsable() const { return !m_user.empty() && !m_password.empty(); }
};

class CCredentialStore
{
public:
    virtual ~CCredentialStore() = default;
    // The default credential of the space, or none. Never throws.
    virtual std::optional<CCredential> FindCredential(const CProtectionSpace& space) = 0;
};

// Credentials held in memory; counts the look-ups it answers.
class CMemoryCredentialStore : public CCredentialStore
{
public:
    void Store(const CProtectionSpace& space, const CCredential& credential);
    std::optional<CCredential> FindCredential(const CProtectionSpace& space) override;
    int GetLookupCount() const;

private:
    mutable std::mutex m_mutex;
    std::map<CProtectionSpace, CCredential> m_credentials;
    int m_lookups = 0;
};

// The Secret Service store of the user's session (libsecret). Without a
// session bus it finds nothing.
std::unique_ptr<CCredentialStore> MakeSystemCredentialStore();
