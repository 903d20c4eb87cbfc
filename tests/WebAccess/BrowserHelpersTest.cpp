// The HTTP client's pieces that need no server: status mapping, realms,
// protection addresses, proxies, cookie lines, credentials and scan state.
#include "Foundation/LogTestSupport.h"
#include "Foundation/PageStatus.h"
#include "Host/HeadlessBrowserControl.h"
#include "WebAccess/Http/CredentialStore.h"
#include "WebAccess/Http/ProxySettings.h"

#include <gtest/gtest.h>

namespace
{

TEST(BrowserHelpersTest, EveryLibcurlResultHasItsStatus)
{
    const struct
    {
        CURLcode result;
        int32_t status;
    } cases[] = {
        {CURLE_OK, 500},
        {CURLE_UNSUPPORTED_PROTOCOL, 903},
        {CURLE_URL_MALFORMAT, 903},
        {CURLE_COULDNT_RESOLVE_PROXY, 904},
        {CURLE_COULDNT_CONNECT, 904},
        {CURLE_COULDNT_RESOLVE_HOST, 902},
        {CURLE_OPERATION_TIMEDOUT, 900},
        {CURLE_ABORTED_BY_CALLBACK, 1000},
        // A broken connection is a failure whatever status line came first.
        {CURLE_RECV_ERROR, 904},
        {CURLE_PARTIAL_FILE, 904},
        {CURLE_SEND_ERROR, 904},
        {CURLE_WRITE_ERROR, 500},
        {CURLE_TOO_MANY_REDIRECTS, 508},
        {CURLE_SSL_CONNECT_ERROR, 901},
        {CURLE_SSL_CERTPROBLEM, 901},
        {CURLE_SSL_CIPHER, 901},
        {CURLE_PEER_FAILED_VERIFICATION, 901},
        {CURLE_SSL_CACERT_BADFILE, 901},
        {CURLE_SSL_CRL_BADFILE, 901},
        {CURLE_SSL_ISSUER_ERROR, 901},
        {CURLE_GOT_NOTHING, 503},
        {CURLE_BAD_CONTENT_ENCODING, 503},
    };
    CURL* handle = curl_easy_init();
    for (const auto& row : cases)
        EXPECT_EQ(CurlErrToHttpStatus(handle, row.result), row.status) << row.result;
    curl_easy_cleanup(handle);
}

class BrowserHelpersLogTest : public LogFixture
{
};

TEST_F(BrowserHelpersLogTest, AnUnexpectedResultIsLoggedAsAnError)
{
    g_theLog.Start(kLogError);
    EXPECT_EQ(CurlErrToHttpStatus(nullptr, CURLE_GOT_NOTHING), 503);
    EXPECT_EQ(CurlErrToHttpStatus(nullptr, CURLE_COULDNT_CONNECT), 904);
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], std::string(kLogErrorBanner) + "CurlErrToHttpStatus unexpected err=52\n");
}

TEST(BrowserHelpersTest, RealmIsTheFirstParameterAfterTheScheme)
{
    const struct
    {
        const char* value;
        const char* realm;
    } cases[] = {
        {"Basic realm=\"Two Words\"", "Two Words"},
        {"Basic realm=plain, charset=\"UTF-8\"", "plain,"},
        {"  Basic   realm =  \"spaced\"", "spaced"},
        {"Digest qop=\"auth\", realm=\"later\"", ""},
        {"Basic realm=\"\"", ""},
        {"Basic Realm=\"case\"", ""},
        {"Basic realm=\"unclosed", "unclosed"},
        {"Basic realm", ""},
        {"", ""},
    };
    for (const auto& row : cases)
    {
        CPageHeaders headers;
        headers.AddHeader("WWW-Authenticate", row.value);
        EXPECT_EQ(ParseRealm(headers), row.realm) << row.value;
    }
    EXPECT_EQ(ParseRealm(CPageHeaders()), "");
}

TEST(BrowserHelpersTest, ProtectionUrlKeepsOnlyANonDefaultPort)
{
    EXPECT_EQ(GetProtectionUrl("http://Host.example:8080/a/b?c#d"), "http://host.example:8080/");
    EXPECT_EQ(GetProtectionUrl("https://host.example:443/a"), "https://host.example/");
    EXPECT_EQ(GetProtectionUrl("http://user:pw@host.example/"), "http://host.example/");
    EXPECT_EQ(GetProtectionUrl("not an address"), "");
}

TEST(BrowserHelpersTest, AddressesLoseTheirPasswordsForTheLog)
{
    EXPECT_EQ(RedactUrlForLog("http://user:secret@host.example/a?b#c"), "http://host.example/a?b#c");
    EXPECT_EQ(RedactUrlForLog("http://user@host.example/"), "http://host.example/");
    EXPECT_EQ(RedactUrlForLog("http://host.example/a@b"), "http://host.example/a@b");
    EXPECT_EQ(RedactUrlForLog("http://us:er@[bad/x"), "http://[bad/x");
}

TEST(BrowserHelpersTest, ProxyUrlsBecomeLibcurlProxies)
{
    const struct
    {
        const char* url;
        bool use;
        const char* hostAndPort;
        long type;
        const char* user;
    } cases[] = {
        {"direct://", false, "", CURLPROXY_HTTP, ""},
        {"http://proxy.example:3128", true, "proxy.example:3128", CURLPROXY_HTTP, ""},
        {"https://proxy.example", true, "proxy.example:443", CURLPROXY_HTTP, ""},
        {"socks://proxy.example:1080", true, "proxy.example:1080", CURLPROXY_SOCKS5, ""},
        {"socks5://proxy.example", true, "proxy.example:1080", CURLPROXY_SOCKS5, ""},
        {"socks4://proxy.example:9", true, "proxy.example:9", CURLPROXY_SOCKS4, ""},
        {"http://me:p%40ss@proxy.example:8080/", true, "proxy.example:8080", CURLPROXY_HTTP, "me"},
        {"http://[::1]:3128", true, "[::1]:3128", CURLPROXY_HTTP, ""},
        {"http://proxy.example:99999", false, "", CURLPROXY_HTTP, ""},
        {"ftp://proxy.example:21", false, "", CURLPROXY_HTTP, ""},
        {"pac+http://wpad.example/wpad.dat", false, "", CURLPROXY_HTTP, ""},
        {"", false, "", CURLPROXY_HTTP, ""},
    };
    for (const auto& row : cases)
    {
        const CProxyChoice choice = ChooseProxy(row.url);
        EXPECT_EQ(choice.m_useProxy, row.use) << row.url;
        if (!row.use)
            continue;
        EXPECT_EQ(choice.m_hostAndPort, row.hostAndPort) << row.url;
        EXPECT_EQ(choice.m_type, row.type) << row.url;
        EXPECT_EQ(choice.m_user, row.user) << row.url;
    }
    EXPECT_EQ(ChooseProxy("http://me:p%40ss@proxy.example:8080/").m_password, "p@ss");
}

TEST_F(BrowserHelpersLogTest, UnsupportedProxyKindsAreLoggedAndGoDirect)
{
    g_theLog.Start(kLogError);
    EXPECT_FALSE(ChooseProxy("ftp://proxy.example").m_useProxy);
    EXPECT_FALSE(ChooseProxy("pac+http://wpad.example/wpad.dat").m_useProxy);
    EXPECT_FALSE(ChooseProxy("gopher://proxy.example").m_useProxy);
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    const std::string banner = kLogErrorBanner;
    EXPECT_EQ(entries[0], banner + "CurlSetOptions: unsupported proxy kCFProxyTypeFTP\n");
    EXPECT_EQ(entries[1], banner + "CurlSetOptions: unsupported proxy kCFProxyTypeAutoConfigurationURL\n");
    EXPECT_EQ(entries[2], banner + "CurlSetOptions: unknown proxy type\n");
}

TEST(BrowserHelpersTest, SystemProxiesComeFromTheEnvironmentThroughLibproxy)
{
    TestHome home;
    setenv("http_proxy", "http://proxy.example:3128", 1);
    setenv("no_proxy", "", 1);
    const auto resolver = MakeSystemProxyResolver();
    const auto proxies = resolver->GetProxies("http://site.example/page");
    unsetenv("http_proxy");
    unsetenv("no_proxy");
    ASSERT_FALSE(proxies.empty());
    EXPECT_EQ(proxies.front(), "http://proxy.example:3128");
}

TEST(BrowserHelpersTest, CookieLinesFollowTheNetscapeFormat)
{
    CCookieRecord cookie{".example.com", "/", "name", "value", true, 1700000000};
    EXPECT_EQ(FormatCookieLine(cookie), ".example.com\tTRUE\t/\tTRUE\t1700000000\tname\tvalue");
    cookie = {"www.example.com", "/a", "session", "x=y", false, 0};
    EXPECT_EQ(FormatCookieLine(cookie), "www.example.com\tFALSE\t/a\tFALSE\t0\tsession\tx=y");
}

TEST(BrowserHelpersTest, ScanStateMovesOnlyForwardFromItsPredecessor)
{
    CHeadlessBrowserControl control;
    const struct
    {
        int32_t request;
        int32_t state;
    } steps[] = {{2, 0}, {1, 1}, {1, 1}, {2, 2}, {1, 2}, {7, 2}, {0, 0}, {2, 0}};
    for (const auto& step : steps)
    {
        control.SetScanState(step.request);
        EXPECT_EQ(control.GetScanState(), step.state) << step.request;
    }
}

TEST(BrowserHelpersTest, AStoreWithoutACredentialIsAskedOnceUntilTerm)
{
    CHeadlessBrowserControl control;
    auto owned = std::make_unique<CMemoryCredentialStore>();
    CMemoryCredentialStore& store = *owned;
    control.SetCredentialStore(std::move(owned));

    EXPECT_EQ(control.FindStoredCredential("http://host.example/a"), "");
    EXPECT_EQ(control.FindStoredCredential("http://host.example/b"), "");
    EXPECT_EQ(store.GetLookupCount(), 1);

    // A realm learned later is a different protection space.
    control.StoreRealm("http://host.example/", "Members");
    store.Store({"host.example", 80, "http", "Members"}, {"me", "secret"});
    EXPECT_EQ(control.FindStoredCredential("http://host.example/c"), "me:secret");
    EXPECT_EQ(control.FindStoredCredential("http://host.example/d"), "me:secret");
    EXPECT_EQ(store.GetLookupCount(), 3);

    // A credential without a password counts as none.
    store.Store({"other.example", 8080, "https", ""}, {"me", ""});
    EXPECT_EQ(control.FindStoredCredential("https://other.example:8080/"), "");
}

TEST(BrowserHelpersTest, TheSystemStoreFindsNothingWithoutASessionBus)
{
    TestHome home;
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string keep = saved ? saved : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", home.Root().c_str(), 1);
    const auto store = MakeSystemCredentialStore();
    EXPECT_FALSE(store->FindCredential({"host.example", 80, "http", "realm"}).has_value());
    if (saved)
        setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
}

TEST(BrowserHelpersTest, HeadlessControlRendersNothing)
{
    CHeadlessBrowserControl control;
    control.Init();
    TestHome home;
    const std::filesystem::path file = home.Root() / "page.html";
    std::ofstream(file) << "<html></html>";
    const std::string text = file.string();
    struct Page : CBrowserPage
    {
        OsString path;
        utfstring GetUrlWithoutFragment() const override { return "http://host.example/"; }
        utfstring GetReferrerUrl() const override { return {}; }
        bool IsLocalFile() const override { return false; }
        bool HasContentHash() const override { return false; }
        void HashLocalFile() override {}
        void SetContentHash(uint64_t) override {}
        OsString GetCacheFilePath() const override { return path; }
        void SetRedirectUrl(const utfstring&) override {}
        CSiteDownloadTime* GetSiteDownloadTime() override { return nullptr; }
    } page;
    page.path = OsString(text.begin(), text.end());
    CPageHeaders headers;
    headers.m_mimeType = "text/html";
    // No web view can show the type, so no page is displayable.
    EXPECT_FALSE(control.CanDisplayFile(page.path, "text/html"));
    EXPECT_FALSE(control.SaveThumbnail(page, headers, 0, page.path + L".png"));
    utfstring snapshot;
    EXPECT_FALSE(control.GetDomSnapshot(page, true, snapshot));
    EXPECT_EQ(control.ViewUrl("http://host.example/", 0).m_status, kStatusUnvisited);
    control.Term();
}

} // namespace
