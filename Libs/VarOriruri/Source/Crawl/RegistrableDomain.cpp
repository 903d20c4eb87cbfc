// The registrable domain of a host from the Public Suffix List (libpsl):
// two hosts under one registrable domain are sub-domains of one site, while
// hosts under a shared public suffix (two sub-domains of a hosting suffix
// such as github.io) are separate sites.
#include "Crawl/Site.h"
#include "Foundation/Text/StringSearch.h"

#include <arpa/inet.h>
#include <libpsl.h>

namespace
{
const psl_ctx_t* PublicSuffixList()
{
    // The system's list when it is installed, else the one built into the
    // library. Both live for the life of the process.
    static const psl_ctx_t* const list = []
    {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return list;
}
} // namespace

utfstring GetRegistrableDomain(std::string_view host)
{
    utfstring lower = ToLowerAscii(host);
    while (!lower.empty() && lower.back() == '.')
        lower.pop_back();
    if (lower.empty())
        return lower;
    // An address literal is its own domain.
    unsigned char address[16];
    if (lower.front() == '[' || inet_pton(AF_INET, lower.c_str(), address) == 1)
        return lower;
    if (const psl_ctx_t* list = PublicSuffixList())
        if (const char* domain = psl_registrable_domain(list, lower.c_str()))
            return utfstring(domain);
    return lower;
}
