#pragma once
// Servers on 127.0.0.1 for the HTTP client's tests: an in-process
// cpp-httplib server (plain or TLS with a certificate made by openssl), a
// tinyproxy, a page for the client's requests, and body encoders.
#include "Settings/Prefs.h"
#include "Support/TestHome.h"
#include "WebAccess/Http/BrowserPage.h"
#include "WebAccess/Http/BrowserSettings.h"
#include "WebAccess/Http/ContentHash.h"

#include <brotli/encode.h>
#include <httplib.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs a cpp-httplib server on a free port of 127.0.0.1 until destroyed.
class TestHttpServer
{
public:
    // Plain http.
    TestHttpServer() : m_server(std::make_unique<httplib::Server>()) { Configure(); }
    // https with the certificate and key files.
    TestHttpServer(const std::string& certificate, const std::string& key)
        : m_server(std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str()))
    {
        Configure();
    }
    ~TestHttpServer() { Stop(); }

    httplib::Server& Get() { return *m_server; }

    void Start()
    {
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        for (int i = 0; i < 500 && !m_server->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void Stop()
    {
        if (m_thread.joinable())
        {
            m_server->stop();
            m_thread.join();
        }
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& path, const std::string& host = "127.0.0.1",
                    const std::string& scheme = "http") const
    {
        return scheme + "://" + host + ":" + std::to_string(m_port) + path;
    }

private:
    void Configure()
    {
        // Bounded in time: a stuck request never holds a test, and a request
        // the server cannot read (a TLS greeting to plain http) ends soon.
        m_server->set_read_timeout(1, 0);
        m_server->set_write_timeout(5, 0);
        m_server->set_keep_alive_max_count(1);
    }

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
};

// Sets what the client reads of the global settings for the life of the
// object, and puts the old values back afterwards.
class ClientSettings
{
public:
    ClientSettings()
        : m_timeout(g_thePrefs.m_pageTimeout.m_value), m_autoLogin(g_thePrefs.m_autoLogin.m_value),
          m_agentChoice(g_thePrefs.m_userAgent.m_value), m_agent(g_thePrefs.m_userAgentString.m_value),
          m_tmpDir(g_thePrefs.m_tmpDir)
    {
    }
    ~ClientSettings()
    {
        g_thePrefs.m_pageTimeout.m_value = m_timeout;
        g_thePrefs.m_autoLogin.m_value = m_autoLogin;
        g_thePrefs.m_userAgent.m_value = m_agentChoice;
        g_thePrefs.m_userAgentString.m_value = m_agent;
        g_thePrefs.m_tmpDir = m_tmpDir;
    }
    ClientSettings(const ClientSettings&) = delete;
    ClientSettings& operator=(const ClientSettings&) = delete;

    void SetTimeout(int64_t milliseconds) { g_thePrefs.m_pageTimeout.m_value = milliseconds; }
    void SetAutoLogin(int64_t value) { g_thePrefs.m_autoLogin.m_value = value; }
    void SetUserAgent(const OsString& agent)
    {
        g_thePrefs.m_userAgent.m_value = 2;
        g_thePrefs.m_userAgentString.m_value = agent;
    }
    void SetTempFolder(const std::filesystem::path& folder)
    {
        const std::string text = folder.string() + "/";
        g_thePrefs.m_tmpDir = OsString(text.begin(), text.end());
    }

private:
    int64_t m_timeout;
    int64_t m_autoLogin;
    int64_t m_agentChoice;
    OsString m_agent;
    OsString m_tmpDir;
};

// A page of the crawl as the client sees it, with its cache file in a
// private folder.
class TestPage : public CBrowserPage
{
public:
    TestPage(std::string address, std::filesystem::path cacheFile)
        : m_address(std::move(address)), m_cacheFile(std::move(cacheFile))
    {
    }

    utfstring GetUrlWithoutFragment() const override { return m_address.substr(0, m_address.find('#')); }
    utfstring GetReferrerUrl() const override { return m_referrer; }
    bool IsLocalFile() const override { return m_localFile; }
    bool HasContentHash() const override { return m_hasHash; }
    void HashLocalFile() override
    {
        m_hashedLocalFile = true;
        m_hasHash = true;
    }
    void SetContentHash(uint64_t hash) override
    {
        m_hash = hash;
        m_hasHash = true;
    }
    OsString GetCacheFilePath() const override
    {
        const std::string path = m_cacheFile.string();
        return OsString(path.begin(), path.end());
    }
    void SetRedirectUrl(const utfstring& address) override
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_redirect = address;
    }
    CSiteDownloadTime* GetSiteDownloadTime() override { return m_site; }

    std::string ReadCacheFile() const
    {
        std::ifstream in(m_cacheFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string m_address;
    std::filesystem::path m_cacheFile;
    std::string m_referrer;
    bool m_localFile = false;
    bool m_hasHash = false;
    bool m_hashedLocalFile = false;
    uint64_t m_hash = 0;
    std::mutex m_mutex;
    std::string m_redirect;
    CSiteDownloadTime* m_site = nullptr;
};

inline std::string GzipBytes(const std::string& text)
{
    z_stream stream = {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A body without a length that never ends: blocks of blanks as fast as the
// client takes them.
inline void SetEndlessBody(httplib::Response& response)
{
    response.set_chunked_content_provider("text/html",
                                          [](size_t, httplib::DataSink& sink)
                                          {
                                              const std::string block(65536, ' ');
                                              return sink.write(block.data(), block.size());
                                          });
}

// A body that drips for ever: one blank every tenth of a second.
inline void SetDripBody(httplib::Response& response)
{
    response.set_chunked_content_provider("text/html",
                                          [](size_t, httplib::DataSink& sink)
                                          {
                                              std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                              return sink.write(" ", 1);
                                          });
}

inline std::string BrotliBytes(const std::string& text)
{
    size_t size = BrotliEncoderMaxCompressedSize(text.size());
    std::string out(size, '\0');
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                          reinterpret_cast<const uint8_t*>(text.data()), &size,
                          reinterpret_cast<uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

// The content hash of a text body, as the client computes it.
inline uint64_t TextHash(const std::string& body)
{
    return HashBytes(HashInit(), reinterpret_cast<const unsigned char*>(body.data()), body.size(), true);
}

inline bool HaveProgram(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A self-signed certificate for "localhost", made with openssl.
inline bool MakeCertificate(const std::filesystem::path& folder, std::string& certificate, std::string& key)
{
    certificate = (folder / "cert.pem").string();
    key = (folder / "key.pem").string();
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout '" + key + "' -out '" +
        certificate + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A free TCP port of 127.0.0.1 (nobody listens on it once this returns).
inline int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// Waits up to five seconds until a server on the port of 127.0.0.1 answers.
inline bool WaitUntilAnswering(int port)
{
    for (int i = 0; i < 250; ++i)
    {
        httplib::Client probe("127.0.0.1", port);
        probe.set_connection_timeout(0, 100000);
        if (probe.Get("/"))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Ends a server started in a child process and reaps it.
inline void StopChild(pid_t pid)
{
    if (pid > 0)
    {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

// nginx serving a folder on a free port of 127.0.0.1, gzip on for text;
// everything it writes stays in its own work folder.
class NginxServer
{
public:
    bool Start(const std::filesystem::path& root, const std::filesystem::path& work)
    {
        const char* program = access("/usr/sbin/nginx", X_OK) == 0 ? "/usr/sbin/nginx" : "nginx";
        if (!HaveProgram(program))
            return false;
        std::filesystem::create_directories(work);
        m_port = FreePort();
        const std::string w = work.string();
        const std::filesystem::path config = work / "nginx.conf";
        std::ofstream(config) << "daemon off;\nmaster_process off;\npid " << w << "/nginx.pid;\n"
                              << "error_log " << w << "/error.log crit;\nevents {}\nhttp {\n"
                              << "  access_log off;\n  types { text/html html; text/plain txt; }\n  "
                                 "default_type application/octet-stream;\n"
                              << "  client_body_temp_path " << w << "/body;\n  proxy_temp_path " << w
                              << "/proxy;\n  fastcgi_temp_path " << w << "/fastcgi;\n  uwsgi_temp_path " << w
                              << "/uwsgi;\n  scgi_temp_path " << w << "/scgi;\n"
                              << "  gzip on;\n  gzip_min_length 0;\n  gzip_types text/plain;\n"
                              << "  server {\n    listen 127.0.0.1:" << m_port << ";\n    root "
                              << root.string() << ";\n  }\n}\n";
        m_pid = fork();
        if (m_pid == 0)
        {
            execlp(program, program, "-e", (w + "/error.log").c_str(), "-p", w.c_str(), "-c", config.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        return WaitUntilAnswering(m_port);
    }
    ~NginxServer() { StopChild(m_pid); }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

// tinyproxy on a port of 127.0.0.1, run in the foreground of a child process.
class TinyProxy
{
public:
    bool Start(const std::filesystem::path& folder)
    {
        if (!HaveProgram("tinyproxy"))
            return false;
        m_port = FreePort();
        const std::filesystem::path config = folder / "tinyproxy.conf";
        std::ofstream(config) << "Port " << m_port << "\nListen 127.0.0.1\nTimeout 10\nMaxClients 10\n"
                              << "Allow 127.0.0.1\nLogLevel Critical\nViaProxyName \"quorvtest\"\n";
        m_pid = fork();
        if (m_pid == 0)
        {
            execlp("tinyproxy", "tinyproxy", "-d", "-c", config.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return WaitUntilAnswering(m_port);
    }
    ~TinyProxy() { StopChild(m_pid); }
    int Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

// A server on a free port of 127.0.0.1 that answers every connection with
// the same bytes, as they stand (no HTTP framing of its own), then closes it:
// for answers no HTTP server library would send.
class RawReplyServer
{
public:
    explicit RawReplyServer(std::string reply) : m_reply(std::move(reply))
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            listen(m_listener, 8) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~RawReplyServer()
    {
        // Shutting the listener down ends the accept of the serving thread.
        shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        close(m_listener);
    }
    RawReplyServer(const RawReplyServer&) = delete;
    RawReplyServer& operator=(const RawReplyServer&) = delete;

    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    void Serve()
    {
        for (;;)
        {
            const int connection = accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                return;
            char request[4096];
            (void)recv(connection, request, sizeof request, 0);
            size_t sent = 0;
            while (sent < m_reply.size())
            {
                const ssize_t n =
                    send(connection, m_reply.data() + sent, m_reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            shutdown(connection, SHUT_WR);
            close(connection);
        }
    }

    std::string m_reply;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};
