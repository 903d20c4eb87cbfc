// Streams a 200 MB body through the HTTP client into its cache file and
// reports how much the process's resident memory grew meanwhile: the
// client holds no part of a page in memory, so the growth stays small and
// does not follow the body's size.
#include "Host/HeadlessBrowserControl.h"
#include "ProcessMemory.h"
#include "Settings/Prefs.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{

// A whole number of the server's 64 KiB blocks, 3200 of them, so the send loop ends exactly at the
// announced Content-Length. A size that is not a multiple would send more than the header
// promises.
constexpr int64_t kBodyBytes = 200LL * 1024 * 1024;

// Answers each connection on 127.0.0.1 with the body, written in blocks.
class BodyServer
{
public:
    // The port is left at zero, so the kernel picks a free one and getsockname reads back which.
    // The socket listens before the thread starts, so a client may connect as soon as the
    // constructor returns, even if accept has not been reached yet.
    BodyServer()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_socket, 4);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // The flag is set first, then shutdown wakes a thread blocked in accept, whose failure ends
    // Serve and lets join return.
    ~BodyServer()
    {
        m_stop = true;
        shutdown(m_socket, SHUT_RDWR);
        close(m_socket);
        m_thread.join();
    }
    int Port() const { return m_port; }

private:
    // Serves one connection at a time and gives the same answer whatever is asked: the request is
    // read once, up to 4096 bytes, and ignored.
    void Serve()
    {
        const std::string block(64 * 1024, 'q');
        while (!m_stop)
        {
            const int client = accept(m_socket, nullptr, nullptr);
            if (client < 0)
                return;
            char request[4096];
            (void)!recv(client, request, sizeof request, 0);
            const std::string head =
                "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                std::to_string(kBodyBytes) + "\r\nConnection: close\r\n\r\n";
            // With MSG_NOSIGNAL a client that hangs up makes send fail instead of raising SIGPIPE,
            // which would end the benchmark.
            bool ok = send(client, head.data(), head.size(), MSG_NOSIGNAL) > 0;
            // A short or failed send stops the loop and the connection closes early; the byte
            // count checked after each timed download then shows the loss.
            for (int64_t sent = 0; ok && sent < kBodyBytes; sent += static_cast<int64_t>(block.size()))
                ok = send(client, block.data(), block.size(), MSG_NOSIGNAL) ==
                     static_cast<ssize_t>(block.size());
            close(client);
        }
    }

    int m_socket = -1;
    int m_port = 0;
    // Atomic because the destructor sets it while the server thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The least a page can be for a download: an address and a cache path. It reports no content hash
// and drops the one it is given, and it has no referrer.
class CachePage : public CBrowserPage
{
public:
    CachePage(utfstring address, OsString path) : m_address(std::move(address)), m_path(std::move(path)) {}
    utfstring GetUrlWithoutFragment() const override { return m_address; }
    utfstring GetReferrerUrl() const override { return {}; }
    bool IsLocalFile() const override { return false; }
    bool HasContentHash() const override { return false; }
    void HashLocalFile() override {}
    void SetContentHash(uint64_t) override {}
    OsString GetCacheFilePath() const override { return m_path; }
    void SetRedirectUrl(const utfstring&) override {}
    CSiteDownloadTime* GetSiteDownloadTime() override { return nullptr; }

private:
    utfstring m_address;
    OsString m_path;
};

void BM_StreamBodyToCacheFile(benchmark::State& state)
{
    char folder[] = "/tmp/quorv-bench-XXXXXX";
    if (!mkdtemp(folder))
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    g_thePrefs.m_pageTimeout.m_value = 120000;
    CHeadlessBrowserControl control;
    control.Init();
    // The body is larger than the page size a crawl keeps.
    CTransferBounds bounds = control.GetTransferBounds();
    // Twice the body, so the limit cannot cut the transfer short.
    bounds.m_maxPageBytes = 2 * kBodyBytes;
    control.SetTransferBounds(bounds);
    BodyServer server;
    const std::string cache = std::string(folder) + "/page.cache";
    CachePage page("http://127.0.0.1:" + std::to_string(server.Port()) + "/big",
                   OsString(cache.begin(), cache.end()));

    // One transfer first, so that libcurl's own start-up is not counted.
    control.DownloadPage(page);
    const long before = ResidentKb();
    // Starts at the baseline, so the growth is never negative, and is kept across iterations: the
    // figure reported is the largest of all of them.
    long peak = before;
    for (auto _ : state)
    {
        std::atomic<bool> done{false};
        // Only this thread touches peak while it runs, and it is joined before anything else reads
        // the value, so no lock is needed. A rise shorter than the 5 ms pause can be missed.
        std::thread sampler(
            [&]
            {
                while (!done)
                {
                    peak = std::max(peak, ResidentKb());
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            });
        const CPageHeaders headers = control.DownloadPage(page);
        done = true;
        sampler.join();
        // A failed or cut-off transfer would use little memory and look like a good result, so it
        // is reported as an error.
        if (headers.m_status != 200 || headers.m_bytesReceived != kBodyBytes)
            state.SkipWithError("the body did not arrive whole");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBodyBytes);
    state.counters["rss_growth_kb"] = static_cast<double>(peak - before);
    state.counters["body_kb"] = static_cast<double>(kBodyBytes / 1024);
    // The control is shut down before its cache file's folder is removed; the server is still
    // running and stops when the function returns.
    control.Term();
    std::filesystem::remove_all(folder);
}
// Three iterations move 600 MiB in all. Real time is used because the main thread's CPU time would
// leave out the waiting and the server thread's work.
BENCHMARK(BM_StreamBodyToCacheFile)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
