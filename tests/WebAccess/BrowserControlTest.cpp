// The HTTP client against servers on 127.0.0.1 that the tests start.
#include "Foundation/LogTestSupport.h"
#include "Foundation/PageStatus.h"
#include "Host/HeadlessBrowserControl.h"
#include "Platform/AppHost.h"
#include "WebAccess/Http/CredentialStore.h"
#include "WebAccess/Http/ProxySettings.h"
#include "WebAccess/HttpTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace
{

const std::string kPageBody = "<html>\n<head><title>T</title></head>\n<body>Hello</body>\n</html>\n";

// Proxies from a fixed list instead of the system's settings.
class FixedProxies : public CProxyResolver
{
public:
    explicit FixedProxies(std::vector<utfstring> proxies) : m_proxies(std::move(proxies)) {}
    std::vector<utfstring> GetProxies(const utfstring&) override { return m_proxies; }

private:
    std::vector<utfstring> m_proxies;
};

class BrowserControlTest : public LogFixture
{
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        m_settings.SetTimeout(5000);
        m_settings.SetUserAgent(L"QuorvTest/1.0");
        m_settings.SetAutoLogin(0);
        m_settings.SetTempFolder(m_home.Root() / "tmp");
        m_control.Init();
        m_control.SetProxyResolver(std::make_unique<FixedProxies>(std::vector<utfstring>{}));
        auto store = std::make_unique<CMemoryCredentialStore>();
        m_store = store.get();
        m_control.SetCredentialStore(std::move(store));
    }
    void TearDown() override
    {
        m_control.Term();
        CrawlerHostState.exchange(kHostUninitialised);
        LogFixture::TearDown();
    }

    std::unique_ptr<TestPage> MakePage(const std::string& address, const std::string& name = "page.cache")
    {
        return std::make_unique<TestPage>(address, m_home.Root() / name);
    }

    std::filesystem::path CookieFile() const { return m_home.Root() / "tmp" / "cookies.txt"; }

    ClientSettings m_settings;
    CHeadlessBrowserControl m_control;
    CMemoryCredentialStore* m_store = nullptr;
    TestHttpServer m_server;
};

TEST_F(BrowserControlTest, PageAndItsHeadersGoIntoTheCacheFile)
{
    std::atomic<int> heads{0};
    std::string seenAccept;
    std::string seenAgent;
    std::string seenReferrer;
    m_server.Get().Get("/page",
                       [&](const httplib::Request& request, httplib::Response& response)
                       {
                           seenAccept = request.get_header_value("Accept");
                           seenAgent = request.get_header_value("User-Agent");
                           seenReferrer = request.get_header_value("Referer");
                           response.set_header("ETag", "\"v1\"");
                           response.set_header("Last-Modified", "Tue, 05 Mar 2024 14:07:09 GMT");
                           response.set_header("X-Extra", "yes");
                           response.set_content(kPageBody, "text/html; charset=utf-8");
                       });
    m_server.Get().set_pre_routing_handler(
        [&](const httplib::Request& request, httplib::Response&)
        {
            if (request.method == "HEAD")
                ++heads;
            return httplib::Server::HandlerResponse::Unhandled;
        });
    m_server.Start();

    CSiteDownloadTime site;
    auto page = MakePage(m_server.Url("/page#part"));
    page->m_referrer = m_server.Url("/from");
    page->m_site = &site;
    const int64_t before = GetWallClockMs();
    const CPageHeaders headers = m_control.DownloadPage(*page);

    EXPECT_EQ(headers.m_status, 200);
    EXPECT_EQ(headers.m_statusText, "OK");
    EXPECT_EQ(headers.m_mimeType, "text/html");
    EXPECT_EQ(headers.m_charset, "utf-8");
    EXPECT_EQ(headers.m_etag, "\"v1\"");
    EXPECT_NE(headers.m_lastModified, 0u);
    EXPECT_NE(headers.m_headers.at("x-extra").find("yes"), std::string::npos);
    EXPECT_EQ(headers.m_bytesReceived, static_cast<int64_t>(kPageBody.size()));
    EXPECT_EQ(headers.m_downloadMs, 0); // the log is off
    // Text bodies are kept with CR LF line ends; the hash skips white space.
    std::string expected = kPageBody;
    for (size_t at = expected.find('\n'); at != std::string::npos; at = expected.find('\n', at + 2))
        expected.replace(at, 1, "\r\n");
    EXPECT_EQ(page->ReadCacheFile(), expected);
    EXPECT_TRUE(page->m_hasHash);
    EXPECT_EQ(page->m_hash, TextHash(kPageBody));
    EXPECT_EQ(seenAccept, "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(seenAgent, "QuorvTest/1.0");
    EXPECT_EQ(seenReferrer, m_server.Url("/from"));
    EXPECT_TRUE(page->m_redirect.empty());
    EXPECT_GE(site.m_lastDownloadMs.load(), before);
    EXPECT_EQ(m_control.GetLastDownloadTime(&site), site.m_lastDownloadMs.load());
    EXPECT_GE(m_control.GetLastDownloadTime(nullptr), before);

    // A header request records its end for its site too, when it has one.
    CSiteDownloadTime headSite;
    const int64_t beforeHead = GetWallClockMs();
    const CPageHeaders head = m_control.DownloadHeaders(m_server.Url("/page"), &headSite);
    EXPECT_EQ(head.m_status, 200);
    EXPECT_GT(head.m_contentLength, 0); // the server may compress what it would send
    EXPECT_EQ(head.m_bytesReceived, 0);
    EXPECT_EQ(head.m_mimeType, "text/html");
    EXPECT_EQ(heads.load(), 1);
    EXPECT_GE(headSite.m_lastDownloadMs.load(), beforeHead);
    EXPECT_EQ(m_control.GetLastDownloadTime(nullptr), headSite.m_lastDownloadMs.load());
}

TEST_F(BrowserControlTest, RequestsOfACrawlShareOneConnectionUntilItEnds)
{
    // Connections stay open between requests here, and long enough for a
    // loaded machine.
    m_server.Get().set_keep_alive_max_count(100);
    m_server.Get().set_read_timeout(30, 0);
    std::mutex mutex;
    std::set<int> ports;
    m_server.Get().Get("/page",
                       [&](const httplib::Request& request, httplib::Response& response)
                       {
                           const std::lock_guard<std::mutex> hold(mutex);
                           ports.insert(request.remote_port);
                           response.set_content(kPageBody, "text/html");
                       });
    m_server.Start();
    const auto connections = [&]
    {
        const std::lock_guard<std::mutex> hold(mutex);
        return ports.size();
    };

    m_control.SetScanState(1);
    for (int i = 0; i < 4; ++i)
    {
        auto page = MakePage(m_server.Url("/page"), "page" + std::to_string(i) + ".cache");
        EXPECT_EQ(m_control.DownloadPage(*page).m_status, 200);
        EXPECT_EQ(page->ReadCacheFile().size(), kPageBody.size() + 4); // CR LF line ends
    }
    EXPECT_EQ(m_control.DownloadHeaders(m_server.Url("/page"), nullptr).m_status, 200);
    EXPECT_EQ(connections(), 1u);

    // The end of the crawl closes what it kept open.
    m_control.SetScanState(0);
    auto after = MakePage(m_server.Url("/page"), "after.cache");
    EXPECT_EQ(m_control.DownloadPage(*after).m_status, 200);
    EXPECT_EQ(connections(), 2u);
}

TEST_F(BrowserControlTest, AFolderServedByNginx)
{
    const std::filesystem::path root = m_home.Root() / "site";
    std::filesystem::create_directories(root / "docs");
    const std::string text(4000, 'x');
    std::ofstream(root / "index.html") << kPageBody;
    std::ofstream(root / "notes.txt") << text;
    std::ofstream(root / "docs" / "index.html") << kPageBody;
    std::ofstream(root / "data.bin") << std::string(3000, '\x01');
    NginxServer nginx;
    if (!nginx.Start(root, m_home.Root() / "nginx"))
        GTEST_SKIP() << "nginx is not installed";

    // A page with the server's own validators.
    auto page = MakePage(nginx.Url("/index.html"));
    const CPageHeaders headers = m_control.DownloadPage(*page);
    EXPECT_EQ(headers.m_status, 200);
    EXPECT_EQ(headers.m_mimeType, "text/html");
    EXPECT_FALSE(headers.m_etag.empty());
    EXPECT_NE(headers.m_lastModified, 0u);
    EXPECT_EQ(headers.m_bytesReceived, static_cast<int64_t>(kPageBody.size()));
    EXPECT_EQ(page->m_hash, TextHash(kPageBody));

    // A compressed text body arrives decoded.
    auto notes = MakePage(nginx.Url("/notes.txt"), "notes.cache");
    const CPageHeaders compressed = m_control.DownloadPage(*notes);
    EXPECT_EQ(compressed.m_status, 200);
    EXPECT_NE(compressed.m_headers.at("content-encoding").find("gzip"), std::string::npos);
    EXPECT_EQ(notes->ReadCacheFile(), text);

    // The folder's redirect is followed and renames the page.
    auto folder = MakePage(nginx.Url("/docs"), "docs.cache");
    EXPECT_EQ(m_control.DownloadPage(*folder).m_status, 200);
    EXPECT_EQ(folder->m_redirect, nginx.Url("/docs/"));

    // Headers only, and a missing file.
    const CPageHeaders head = m_control.DownloadHeaders(nginx.Url("/data.bin"));
    EXPECT_EQ(head.m_status, 200);
    EXPECT_EQ(head.m_contentLength, 3000);
    EXPECT_EQ(head.m_bytesReceived, 0);
    const CPageHeaders missing = m_control.DownloadHeaders(nginx.Url("/missing.html"));
    EXPECT_EQ(missing.m_status, 404);
    EXPECT_EQ(missing.m_statusText, "Not Found");
}

TEST_F(BrowserControlTest, FollowedRedirectRenamesThePage)
{
    m_server.Get().Get("/old", [](const httplib::Request&, httplib::Response& response)
                       { response.set_redirect("/new", 301); });
    m_server.Get().Get("/new", [](const httplib::Request&, httplib::Response& response)
                       { response.set_content("new", "text/plain"); });
    m_server.Start();
    auto page = MakePage(m_server.Url("/old"));
    const CPageHeaders headers = m_control.DownloadPage(*page);
    EXPECT_EQ(headers.m_status, 200);
    EXPECT_EQ(page->m_redirect, m_server.Url("/new"));
    EXPECT_EQ(page->ReadCacheFile(), "new");
}

TEST_F(BrowserControlTest, CompressedBodiesAreStoredDecoded)
{
    const std::string text = "<html><body>" + std::string(2000, 'z') + "</body></html>";
    m_server.Get().Get("/gzip",
                       [&](const httplib::Request&, httplib::Response& response)
                       {
                           response.set_header("Content-Encoding", "gzip");
                           response.set_content(GzipBytes(text), "application/x-test");
                       });
    m_server.Get().Get("/br",
                       [&](const httplib::Request&, httplib::Response& response)
                       {
                           response.set_header("Content-Encoding", "br");
                           response.set_content(BrotliBytes(text), "application/x-test");
                       });
    m_server.Start();
    for (const char* path : {"/gzip", "/br"})
    {
        auto page = MakePage(m_server.Url(path));
        const CPageHeaders headers = m_control.DownloadPage(*page);
        EXPECT_EQ(headers.m_status, 200) << path;
        EXPECT_EQ(page->ReadCacheFile(), text) << path;
        EXPECT_EQ(headers.m_bytesReceived, static_cast<int64_t>(text.size())) << path;
    }
}

TEST_F(BrowserControlTest, TransferFailuresGetTheirStatuses)
{
    m_server.Get().Get("/slow",
                       [](const httplib::Request&, httplib::Response& response)
                       {
                           std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                           response.set_content("late", "text/plain");
                       });
    m_server.Get().Get("/loop", [](const httplib::Request&, httplib::Response& response)
                       { response.set_redirect("/loop", 302); });
    // Promises 100000 bytes and breaks off after 1000.
    m_server.Get().Get("/broken",
                       [](const httplib::Request&, httplib::Response& response)
                       {
                           response.set_content_provider(100000, "text/plain",
                                                         [](size_t offset, size_t, httplib::DataSink& sink)
                                                         {
                                                             if (offset > 0)
                                                                 return false;
                                                             const std::string block(1000, 'b');
                                                             sink.write(block.data(), block.size());
                                                             return true;
                                                         });
                       });
    m_server.Start();

    const int closedPort = FreePort();
    const struct
    {
        std::string address;
        int64_t timeoutMs;
        int32_t status;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", 5000, 904},
        {"http://x.invalid/", 5000, 902},
        {m_server.Url("/slow"), 300, 900},
        {m_server.Url("/loop"), 5000, 508},
        {m_server.Url("/broken"), 5000, 904},
        {m_server.Url("/", "127.0.0.1", "https"), 5000, 901}, // TLS to a plain server
        {"ftp://127.0.0.1:" + std::to_string(closedPort) + "/", 5000, 903},
        {"http://[::1/", 5000, 903},
    };
    for (const auto& row : cases)
    {
        m_settings.SetTimeout(row.timeoutMs);
        auto page = MakePage(row.address);
        const auto start = std::chrono::steady_clock::now();
        const CPageHeaders headers = m_control.DownloadPage(*page);
        EXPECT_EQ(headers.m_status, row.status) << row.address;
        EXPECT_FALSE(headers.m_statusText.empty()) << row.address;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << row.address;
        EXPECT_FALSE(page->m_hasHash) << row.address;
        EXPECT_EQ(m_control.DownloadHeaders(row.address).m_status,
                  row.address.find("/broken") != std::string::npos ? 200 // a HEAD request reads no body
                                                                   : row.status)
            << row.address;
    }
}

TEST_F(BrowserControlTest, TooManyRedirectsAreTheirOwnFailure)
{
    m_server.Get().Get(R"(/hop/(\d+))",
                       [](const httplib::Request& request, httplib::Response& response)
                       {
                           const int hop = std::stoi(request.matches[1]);
                           response.set_redirect("/hop/" + std::to_string(hop + 1), 302);
                       });
    m_server.Start();
    g_theLog.Start(kLogError);
    auto page = MakePage(m_server.Url("/hop/0"));
    const CPageHeaders headers = m_control.DownloadPage(*page);
    EXPECT_EQ(headers.m_status, 508);
    EXPECT_EQ(headers.m_statusText, "Too many redirects");
    // Not an unexpected libcurl result.
    for (const std::string& entry : Entries())
        EXPECT_EQ(entry.find("unexpected"), std::string::npos) << entry;
}

// Servers built to hold or flood a crawler: each page ends at its bound with
// a status that says what happened, and keeps no more than the bound.
TEST_F(BrowserControlTest, HostileServersEndAtTheirBounds)
{
    constexpr int64_t kBound = 1024 * 1024;

    // 64 MB of zeros in a few kilobytes.
    const std::string bomb = GzipBytes(std::string(64 * 1024 * 1024, '\0'));
    m_server.Get().Get("/bomb",
                       [&](const httplib::Request&, httplib::Response& response)
                       {
                           response.set_header("Content-Encoding", "gzip");
                           response.set_content(bomb, "text/html");
                       });
    // A body without a length that never ends.
    m_server.Get().Get("/endless", [](const httplib::Request&, httplib::Response& response)
                       { SetEndlessBody(response); });
    // One byte, then a byte now and then, far below the speed bound.
    m_server.Get().Get("/drip",
                       [](const httplib::Request&, httplib::Response& response) { SetDripBody(response); });
    std::string header;
    for (int i = 0; i < 300; ++i)
        header += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'h') + "\r\n";
    RawReplyServer manyHeaders("HTTP/1.1 200 OK\r\n" + header + "Content-Length: 2\r\n\r\nok");
    RawReplyServer longHeader("HTTP/1.1 200 OK\r\nX-Long: " + std::string(1024 * 1024, 'l') +
                              "\r\nContent-Length: 2\r\n\r\nok");
    RawReplyServer ssh("SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n");
    RawReplyServer noLocation("HTTP/1.1 302 Found\r\nContent-Length: 2\r\n\r\nok");
    m_server.Start();
    m_settings.SetTimeout(60000);

    // The speed bound is small only for the drip, so that no other case
    // depends on how fast a busy machine serves it.
    const struct
    {
        std::string address;
        int64_t lowSpeedSeconds;
        int32_t status;
        std::string text;
    } cases[] = {
        {m_server.Url("/bomb"), 30, kStatusPageTooLarge, "Page too large"},
        {m_server.Url("/endless"), 30, kStatusPageTooLarge, "Page too large"},
        {m_server.Url("/drip"), 1, kStatusTimedOut, ""},
        {manyHeaders.Url("/"), 30, kStatusHeaderTooLarge, "Response header too large"},
        {longHeader.Url("/"), 30, kStatusHeaderTooLarge, "Response header too large"},
        {ssh.Url("/"), 30, kStatusNotHttp, "Not an HTTP server"},
        {noLocation.Url("/"), 30, 302, "Redirect without a target"},
    };
    for (const auto& row : cases)
    {
        CTransferBounds bounds;
        bounds.m_maxPageBytes = kBound;
        bounds.m_lowSpeedBytesPerSecond = 100;
        bounds.m_lowSpeedSeconds = row.lowSpeedSeconds;
        m_control.SetTransferBounds(bounds);
        auto page = MakePage(row.address);
        const auto start = std::chrono::steady_clock::now();
        const CPageHeaders headers = m_control.DownloadPage(*page);
        EXPECT_EQ(headers.m_status, row.status) << row.address;
        if (!row.text.empty())
            EXPECT_EQ(headers.m_statusText, row.text) << row.address;
        EXPECT_LE(static_cast<int64_t>(page->ReadCacheFile().size()), kBound) << row.address;
        // Ended by its bound, not by the page time-out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(55)) << row.address;
    }
}

TEST_F(BrowserControlTest, ARedirectToAnAddressWithAPasswordIsNotFollowed)
{
    std::atomic<int> landed{0};
    m_server.Get().Get("/landing",
                       [&](const httplib::Request&, httplib::Response& response)
                       {
                           ++landed;
                           response.set_content("<a href=next.html>next</a>", "text/html");
                       });
    m_server.Get().Get(
        "/away",
        [&](const httplib::Request&, httplib::Response& response)
        {
            response.set_redirect(
                "http://someone:hunter2@127.0.0.1:" + std::to_string(m_server.Port()) + "/landing", 302);
        });
    m_server.Start();
    g_theLog.Start(kLogAll);

    auto page = MakePage(m_server.Url("/away"));
    const CPageHeaders headers = m_control.DownloadPage(*page);
    EXPECT_EQ(headers.m_status, 302);
    EXPECT_EQ(headers.m_statusText, "Redirect to an address with a password");
    EXPECT_EQ(landed.load(), 0);
    EXPECT_TRUE(page->m_redirect.empty()) << page->m_redirect;
    // The stored Location keeps the target without its secret.
    EXPECT_EQ(headers.m_location, m_server.Url("/landing"));
    const std::string log = ReadWholeFile(LogPath());
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
    EXPECT_EQ(log.find("someone"), std::string::npos);
}

TEST_F(BrowserControlTest, APageKeepsABoundedNumberOfCookies)
{
    m_server.Get().Get("/many",
                       [](const httplib::Request&, httplib::Response& response)
                       {
                           for (int i = 0; i < 200; ++i)
                               response.set_header("Set-Cookie", "c" + std::to_string(i) + "=v; Path=/");
                           response.set_content("x", "text/plain");
                       });
    m_server.Start();
    auto page = MakePage(m_server.Url("/many"));
    const CPageHeaders headers = m_control.DownloadPage(*page);
    EXPECT_EQ(headers.m_status, 200);
    ASSERT_EQ(headers.m_cookies.size(), CPageHeaders::kMaxCookies);
    EXPECT_EQ(headers.m_cookies.front(), "c0=v;");
}

TEST_F(BrowserControlTest, BadCertificateGivesTheTlsStatus)
{
    std::string certificate;
    std::string key;
    ASSERT_TRUE(MakeCertificate(m_home.Root(), certificate, key));
    TestHttpServer tls(certificate, key);
    tls.Get().Get("/", [](const httplib::Request&, httplib::Response& response)
                  { response.set_content("secure", "text/plain"); });
    tls.Start();
    // A handshake may be slow on a loaded machine; the certificate, not the
    // clock, must end it.
    m_settings.SetTimeout(30000);
    auto page = MakePage(tls.Url("/", "localhost", "https"));
    EXPECT_EQ(m_control.DownloadPage(*page).m_status, kStatusTlsFailed);
    EXPECT_EQ(m_control.DownloadHeaders(tls.Url("/", "localhost", "https")).m_status, kStatusTlsFailed);
}

TEST_F(BrowserControlTest, CancellingTheScanEndsTheTransferWith1000)
{
    m_server.Get().Get("/stream",
                       [](const httplib::Request&, httplib::Response& response)
                       {
                           response.set_chunked_content_provider(
                               "text/plain",
                               [](size_t, httplib::DataSink& sink)
                               {
                                   std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                   const std::string block(100, 's');
                                   return sink.write(block.data(), block.size());
                               });
                       });
    m_server.Start();
    CrawlerHostState.exchange(kHostMapping);
    std::thread canceller(
        []
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            AppCancelScan();
        });
    auto page = MakePage(m_server.Url("/stream"));
    const auto start = std::chrono::steady_clock::now();
    const CPageHeaders headers = m_control.DownloadPage(*page);
    canceller.join();
    EXPECT_EQ(headers.m_status, kStatusUnvisited);
    EXPECT_EQ(headers.m_statusText, "Unvisited");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST_F(BrowserControlTest, AFailingCacheFileFailsTheRequest)
{
    m_server.Get().Get("/big", [](const httplib::Request&, httplib::Response& response)
                       { response.set_content(std::string(300000, 'x'), "application/octet-stream"); });
    m_server.Get().Get("/small", [](const httplib::Request&, httplib::Response& response)
                       { response.set_content("small", "text/plain"); });
    m_server.Start();
    // /dev/full takes nothing: a large body fails while it streams, a small
    // one when the file is closed.
    for (const char* path : {"/big", "/small"})
    {
        TestPage page(m_server.Url(path), "/dev/full");
        EXPECT_EQ(m_control.DownloadPage(page).m_status, 500) << path;
    }
    // A cache file that cannot be made at all, with no waiting.
    m_settings.SetTimeout(0);
    TestPage nowhere(m_server.Url("/small"), m_home.Root() / "missing-folder" / "page.cache");
    EXPECT_EQ(m_control.DownloadPage(nowhere).m_status, 500);
}

TEST_F(BrowserControlTest, TheCacheFileHoldsTheNewBodyAlone)
{
    m_server.Get().Get("/short", [](const httplib::Request&, httplib::Response& response)
                       { response.set_content("short", "application/octet-stream"); });
    m_server.Get().Get("/empty", [](const httplib::Request&, httplib::Response& response)
                       { response.set_content("", "application/octet-stream"); });
    m_server.Start();
    // A new empty cache file, a file a body was written to before (a page
    // downloaded again), and no file at all.
    const struct
    {
        const char* path;
        const char* before; // nullptr: no file
        const char* after;
    } cases[] = {
        {"/short", "", "short"},
        {"/short", "an older and much longer body", "short"},
        {"/empty", "an older body", ""},
        {"/short", nullptr, "short"},
    };
    int number = 0;
    for (const auto& c : cases)
    {
        auto page = MakePage(m_server.Url(c.path), "cache" + std::to_string(++number) + ".bin");
        if (c.before)
            std::ofstream(page->m_cacheFile, std::ios::binary) << c.before;
        EXPECT_EQ(m_control.DownloadPage(*page).m_status, 200) << number;
        EXPECT_EQ(page->ReadCacheFile(), c.after) << number;
    }
}

TEST_F(BrowserControlTest, LocalFilesAndFileTextInQueries)
{
    std::atomic<int> hits{0};
    m_server.Get().Get("/go",
                       [&](const httplib::Request& request, httplib::Response& response)
                       {
                           ++hits;
                           response.set_content(request.get_param_value("next"), "text/plain");
                       });
    m_server.Start();

    // An http address whose query names a file address is still fetched.
    const std::string address = m_server.Url("/go?next=file:///etc/passwd");
    EXPECT_EQ(m_control.DownloadHeaders(address).m_status, 200);
    auto page = MakePage(address);
    EXPECT_EQ(m_control.DownloadPage(*page).m_status, 200);
    EXPECT_EQ(page->ReadCacheFile(), "file:///etc/passwd");
    EXPECT_EQ(hits.load(), 2);

    // A local file never reaches libcurl.
    const std::filesystem::path file = m_home.Root() / "local.html";
    std::ofstream(file) << "<html></html>";
    auto local = MakePage("file://" + file.string());
    local->m_localFile = true;
    const CPageHeaders headers = m_control.DownloadPage(*local);
    EXPECT_EQ(headers.m_status, 200);
    EXPECT_EQ(headers.m_contentLength, 13);
    EXPECT_TRUE(local->m_hashedLocalFile);
    EXPECT_EQ(m_control.DownloadHeaders("FILE://" + file.string()).m_status, 200);
    EXPECT_EQ(m_control.DownloadHeaders("file://" + file.string() + ".missing").m_status, 404);
}

TEST_F(BrowserControlTest, FormsPostTheirDataAndGetTheirAnswer)
{
    std::string body;
    std::string method;
    auto handler = [&](const httplib::Request& request, httplib::Response& response)
    {
        method = request.method;
        body = request.body;
        response.set_content("answer " + request.method, "text/plain");
    };
    m_server.Get().Post("/form", handler);
    m_server.Get().Get("/form", handler);
    m_server.Start();

    auto page = MakePage(m_server.Url("/form#top"));
    CPageHeaders headers = m_control.DownloadForm(*page, L"post", "a=1&b=two");
    EXPECT_EQ(headers.m_status, 200);
    EXPECT_EQ(method, "POST");
    EXPECT_EQ(body, "a=1&b=two");
    EXPECT_EQ(page->ReadCacheFile(), "answer POST");
    EXPECT_FALSE(page->m_hasHash);

    headers = m_control.DownloadForm(*page, L"PUT", "ignored");
    EXPECT_EQ(headers.m_status, 200);
    EXPECT_EQ(method, "GET");
}

class BrowserAuthTest : public BrowserControlTest
{
protected:
    void SetUp() override
    {
        BrowserControlTest::SetUp();
        m_server.Get().Get("/secret",
                           [this](const httplib::Request& request, httplib::Response& response)
                           {
                               ++m_hits;
                               if (request.get_header_value("Authorization") ==
                                   "Basic bWU6c2VjcmV0") // me:secret
                               {
                                   response.set_content("welcome", "text/plain");
                                   return;
                               }
                               response.status = 401;
                               response.set_header("WWW-Authenticate", "Basic realm=\"Test Realm\"");
                               response.set_content("denied " + std::to_string(m_hits.load()), "text/plain");
                           });
        m_server.Start();
        m_space = {"127.0.0.1", m_server.Port(), "http", "Test Realm"};
    }

    std::atomic<int> m_hits{0};
    CProtectionSpace m_space;
};

TEST_F(BrowserAuthTest, A401IsAskedOnceMoreAndTheBodyStartsAfresh)
{
    m_settings.SetAutoLogin(kAutoLoginAllowPlainBasic);
    auto page = MakePage(m_server.Url("/secret"));
    const CPageHeaders headers = m_control.DownloadPage(*page);
    EXPECT_EQ(headers.m_status, 401);
    EXPECT_EQ(m_hits.load(), 2);
    EXPECT_EQ(page->ReadCacheFile(), "denied 2");
    EXPECT_EQ(page->m_hash, TextHash("denied 2"));
    EXPECT_EQ(m_control.GetRealm("http://127.0.0.1:" + std::to_string(m_server.Port()) + "/"), "Test Realm");
}

TEST_F(BrowserAuthTest, AStoredPasswordAnswersTheChallenge)
{
    m_store->Store(m_space, {"me", "secret"});
    m_settings.SetAutoLogin(kAutoLoginAllowPlainBasic);
    auto page = MakePage(m_server.Url("/secret"));
    const CPageHeaders headers = m_control.DownloadPage(*page);
    EXPECT_EQ(headers.m_status, 200);
    EXPECT_EQ(page->ReadCacheFile(), "welcome");
    EXPECT_EQ(page->m_hash, TextHash("welcome"));
    EXPECT_EQ(headers.m_bytesReceived, 7);

    // The realm is known now: the next page authenticates at once.
    m_hits = 0;
    auto next = MakePage(m_server.Url("/secret"), "next.cache");
    EXPECT_EQ(m_control.DownloadPage(*next).m_status, 200);
    EXPECT_EQ(m_hits.load(), 2); // libcurl's own probe, then the answer
}

TEST_F(BrowserAuthTest, PasswordsStayHomeUnlessTheSettingsAllowThem)
{
    m_store->Store(m_space, {"me", "secret"});
    const struct
    {
        int64_t autoLogin;
        int32_t status;
    } cases[] = {
        {0, 401}, // never
        {1, 401}, // not as Basic over plain http
        {2, 200},
    };
    for (const auto& row : cases)
    {
        m_settings.SetAutoLogin(row.autoLogin);
        auto page = MakePage(m_server.Url("/secret"));
        EXPECT_EQ(m_control.DownloadPage(*page).m_status, row.status) << row.autoLogin;
        auto form = MakePage(m_server.Url("/secret"), "form.cache");
        EXPECT_EQ(m_control.DownloadForm(*form, L"GET", "").m_status, row.status) << row.autoLogin;
    }
}

TEST_F(BrowserAuthTest, APasswordNeverFollowsARedirectToAnotherHost)
{
    TestHttpServer other;
    std::atomic<int> authorised{0};
    std::atomic<int> otherHits{0};
    other.Get().Get("/landing",
                    [&](const httplib::Request& request, httplib::Response& response)
                    {
                        ++otherHits;
                        if (request.has_header("Authorization"))
                            ++authorised;
                        response.status = 401;
                        response.set_header("WWW-Authenticate", "Basic realm=\"Test Realm\"");
                    });
    other.Start();
    m_server.Get().Get("/away",
                       [&](const httplib::Request& request, httplib::Response& response)
                       {
                           if (request.get_header_value("Authorization") != "Basic bWU6c2VjcmV0")
                           {
                               response.status = 401;
                               response.set_header("WWW-Authenticate", "Basic realm=\"Test Realm\"");
                               return;
                           }
                           response.set_redirect(other.Url("/landing", "localhost"), 302);
                       });
    m_store->Store(m_space, {"me", "secret"});
    m_settings.SetAutoLogin(kAutoLoginAllowPlainBasic);

    auto page = MakePage(m_server.Url("/away"));
    const CPageHeaders headers = m_control.DownloadPage(*page);
    EXPECT_EQ(headers.m_status, 401);
    EXPECT_GE(otherHits.load(), 1);
    EXPECT_EQ(authorised.load(), 0);
}

TEST_F(BrowserControlTest, PasswordsInAddressesNeverReachTheLog)
{
    const auto handler = [](const httplib::Request&, httplib::Response& response)
    { response.set_content("x", "text/plain"); };
    m_server.Get().Get("/page", handler);
    m_server.Get().Post("/page", handler);
    m_server.Start();
    g_theLog.Start(kLogAll);
    const std::string address =
        "http://someone:hunter2@127.0.0.1:" + std::to_string(m_server.Port()) + "/page";
    auto page = MakePage(address);
    EXPECT_EQ(m_control.DownloadPage(*page).m_status, 200);
    EXPECT_EQ(m_control.DownloadHeaders(address).m_status, 200);
    EXPECT_EQ(m_control.DownloadForm(*page, L"POST", "a=b").m_status, 200);
    const std::string log = ReadWholeFile(LogPath());
    EXPECT_NE(log.find("CBrowserControl::DownloadPage IN http://127.0.0.1:"), std::string::npos);
    EXPECT_NE(log.find("CBrowserControl::DownloadHeaders OUT http://127.0.0.1:"), std::string::npos);
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
    EXPECT_EQ(log.find("someone"), std::string::npos);

    // A failed request's record keeps its address without the password, as
    // the record is logged and saved with the page.
    const int closedPort = FreePort();
    const CPageHeaders failed =
        m_control.DownloadHeaders("http://someone:hunter2@127.0.0.1:" + std::to_string(closedPort) + "/x");
    EXPECT_EQ(failed.m_status, kStatusCannotConnect);
    EXPECT_EQ(failed.m_location, "http://127.0.0.1:" + std::to_string(closedPort) + "/x");
}

TEST_F(BrowserControlTest, CookiesAreSharedAcrossThreadsAndSavedPrivately)
{
    m_server.Get().Get(R"(/set/(\w+))",
                       [](const httplib::Request& request, httplib::Response& response)
                       {
                           const std::string name = request.matches[1];
                           response.set_header("Set-Cookie", name + "=value-" + name + "; Path=/");
                           response.set_content("set", "text/plain");
                       });
    m_server.Get().Get("/check", [](const httplib::Request& request, httplib::Response& response)
                       { response.set_content(request.get_header_value("Cookie"), "text/plain"); });
    m_server.Start();

    // The file exists with mode 0600 before any request.
    struct stat status = {};
    ASSERT_EQ(stat(CookieFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // Eight threads each get a cookie at the same time; none is lost.
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back(
            [this, i]
            {
                TestPage page(m_server.Url("/set/c" + std::to_string(i)),
                              m_home.Root() / ("set" + std::to_string(i)));
                EXPECT_EQ(m_control.DownloadPage(page).m_status, 200);
            });
    for (std::thread& thread : threads)
        thread.join();

    // Another thread's request sends them all.
    std::string sent;
    std::thread reader(
        [&]
        {
            auto page = MakePage(m_server.Url("/check"), "check");
            EXPECT_EQ(m_control.DownloadPage(*page).m_status, 200);
            sent = page->ReadCacheFile();
        });
    reader.join();
    // The file is written when the crawl ends, not after each request.
    EXPECT_EQ(ReadWholeFile(CookieFile()).find("value-c0"), std::string::npos);
    m_control.SetScanState(1);
    m_control.SetScanState(0);
    const std::string file = ReadWholeFile(CookieFile());
    EXPECT_EQ(file.rfind("# Netscape HTTP Cookie File\n", 0), 0u);
    for (int i = 0; i < 8; ++i)
    {
        const std::string name = "c" + std::to_string(i);
        EXPECT_NE(sent.find(name + "=value-" + name), std::string::npos) << sent;
        EXPECT_NE(file.find("\t" + name + "\tvalue-" + name + "\n"), std::string::npos) << file;
    }
    ASSERT_EQ(stat(CookieFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // Without a web view there are no cookies to hand over: the crawl keeps
    // its own.
    m_control.CopyCookies(m_server.Url("/"));
    auto page = MakePage(m_server.Url("/check"), "kept");
    EXPECT_EQ(m_control.DownloadPage(*page).m_status, 200);
    EXPECT_NE(page->ReadCacheFile().find("c0=value-c0"), std::string::npos);

    // Clearing forgets them all, in memory and in the file, which stays private.
    ASSERT_TRUE(m_control.ClearCookies());
    auto cleared = MakePage(m_server.Url("/check"), "cleared");
    EXPECT_EQ(m_control.DownloadPage(*cleared).m_status, 200);
    EXPECT_EQ(cleared->ReadCacheFile(), "");
    const std::string emptied = ReadWholeFile(CookieFile());
    EXPECT_EQ(emptied.rfind("# Netscape HTTP Cookie File\n", 0), 0u);
    EXPECT_EQ(emptied.find("value-"), std::string::npos) << emptied;
    ASSERT_EQ(stat(CookieFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// A web view with a cookie storage of its own, that can show HTML.
class FakeWebView : public CHeadlessThumbnail
{
public:
    bool CanShowMimeType(const utfstring& type) override { return type.rfind("text/html", 0) == 0; }
    bool CopyCookies(const utfstring& site) override
    {
        m_copiedFor = site;
        return true;
    }
    std::vector<CCookieRecord> GetCookiesForUrl(const utfstring& address) override
    {
        m_askedFor = address;
        return m_cookies;
    }
    void StoreResponseCookies(const utfstring& address, const std::map<utfstring, utfstring>& fields) override
    {
        const auto found = fields.find("Set-Cookie");
        m_stored.emplace_back(address, found == fields.end() ? utfstring() : found->second);
    }

    std::vector<CCookieRecord> m_cookies;
    utfstring m_copiedFor;
    utfstring m_askedFor;
    std::vector<std::pair<utfstring, utfstring>> m_stored;
};

class ViewBrowserControl : public CBrowserControl
{
public:
    explicit ViewBrowserControl(std::unique_ptr<CThumbnail> view) : CBrowserControl(std::move(view)) {}
    CPageHeaders ViewPage(CBrowserPage&, int) override { return {}; }
    utfstring GetTitle() override { return {}; }
    utfstring GetUrl() override { return {}; }
};

TEST_F(BrowserControlTest, TheWebViewsCookiesAreHandedOverBothWays)
{
    m_server.Get().Get("/set",
                       [](const httplib::Request&, httplib::Response& response)
                       {
                           response.set_header("Set-Cookie", "crawl=1; Path=/");
                           response.set_content("set", "text/plain");
                       });
    m_server.Get().Get("/check", [](const httplib::Request& request, httplib::Response& response)
                       { response.set_content(request.get_header_value("Cookie"), "text/plain"); });
    m_server.Start();

    auto owned = std::make_unique<FakeWebView>();
    FakeWebView& view = *owned;
    ViewBrowserControl control(std::move(owned));
    control.Init();
    control.SetProxyResolver(std::make_unique<FixedProxies>(std::vector<utfstring>{}));
    control.SetCredentialStore(std::make_unique<CMemoryCredentialStore>());

    // A response's cookies reach the view's storage as well as the crawl's.
    auto set = MakePage(m_server.Url("/set"), "set");
    EXPECT_EQ(control.DownloadPage(*set).m_status, 200);
    ASSERT_EQ(view.m_stored.size(), 1u);
    EXPECT_EQ(view.m_stored[0].first, m_server.Url("/set"));
    EXPECT_NE(view.m_stored[0].second.find("crawl=1"), std::string::npos) << view.m_stored[0].second;
    // Header requests hand nothing over.
    EXPECT_EQ(control.DownloadHeaders(m_server.Url("/set")).m_status, 200);
    EXPECT_EQ(view.m_stored.size(), 1u);

    // Once the view has copied its cookies for the site, the next request
    // sends the view's cookies for its address in place of the crawl's.
    view.m_cookies = {{"127.0.0.1", "/", "view", "yes", false, 0}};
    control.CopyCookies(m_server.Url("/"));
    EXPECT_EQ(view.m_copiedFor, m_server.Url("/"));
    auto check = MakePage(m_server.Url("/check"), "check");
    EXPECT_EQ(control.DownloadPage(*check).m_status, 200);
    EXPECT_EQ(check->ReadCacheFile(), "view=yes");
    EXPECT_EQ(view.m_askedFor, m_server.Url("/check"));

    // The hand-over is for one request; later ones keep the cookies it left.
    view.m_askedFor.clear();
    auto again = MakePage(m_server.Url("/check"), "again");
    EXPECT_EQ(control.DownloadPage(*again).m_status, 200);
    EXPECT_EQ(again->ReadCacheFile(), "view=yes");
    EXPECT_TRUE(view.m_askedFor.empty());

    // The view decides which types can be shown; the file decides the rest.
    std::ofstream(m_home.Root() / "shown.html") << "<p>text</p>";
    const std::string shown = (m_home.Root() / "shown.html").string();
    const OsString path(shown.begin(), shown.end());
    EXPECT_TRUE(control.CanDisplayFile(path, "text/html; charset=utf-8"));
    EXPECT_FALSE(control.CanDisplayFile(path, "text/plain"));
    EXPECT_FALSE(m_control.CanDisplayFile(path, "text/html"));
    control.Term();
}

TEST_F(BrowserControlTest, RequestsGoThroughTheSystemsProxy)
{
    TinyProxy proxy;
    if (!proxy.Start(m_home.Root()))
        GTEST_SKIP() << "tinyproxy is not installed";
    std::string via;
    m_server.Get().Get("/page",
                       [&](const httplib::Request& request, httplib::Response& response)
                       {
                           via = request.get_header_value("Via");
                           response.set_content("proxied", "text/plain");
                       });
    m_server.Start();

    m_control.SetProxyResolver(std::make_unique<FixedProxies>(
        std::vector<utfstring>{"http://127.0.0.1:" + std::to_string(proxy.Port()), "direct://"}));
    auto page = MakePage(m_server.Url("/page"));
    EXPECT_EQ(m_control.DownloadPage(*page).m_status, 200);
    EXPECT_EQ(page->ReadCacheFile(), "proxied");
    EXPECT_NE(via.find("quorvtest"), std::string::npos) << via;

    // A proxy that cannot be found is a connection failure.
    m_control.SetProxyResolver(
        std::make_unique<FixedProxies>(std::vector<utfstring>{"http://proxy.invalid:3128"}));
    EXPECT_EQ(m_control.DownloadHeaders(m_server.Url("/page")).m_status, kStatusCannotConnect);

    // "direct://" goes straight to the server.
    via = "unset";
    m_control.SetProxyResolver(std::make_unique<FixedProxies>(std::vector<utfstring>{"direct://"}));
    EXPECT_EQ(m_control.DownloadPage(*page).m_status, 200);
    EXPECT_EQ(via, "");
}

} // namespace
