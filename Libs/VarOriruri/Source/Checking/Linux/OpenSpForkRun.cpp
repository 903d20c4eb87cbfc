/*
 * Gets a page parsed by a child process that has already read the page's prolog, and brings the
 * recording back over a socket. FindOpenSpServer turns a copy into a setup that includes its
 * prolog. RecordOpenSpInServer then takes the matching server out of the calling thread's list, or
 * starts one, and sends it the page's expansion limit. Servers and refused setups are
 * thread-local, so no locks are needed. Failures come back as an empty result, and a server
 * returns to the list only after a run that left it usable.
 */
#include "Checking/Linux/OpenSpForkRun.h"

#include "Checking/Linux/OpenSpForkProtocol.h"
#include "Checking/OpenSpRecording.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/PrefsStore.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

// A server kept for each of this many prologs, and this many prologs
// remembered as ones a server cannot serve.
constexpr size_t kMostServers = 2;
constexpr size_t kMostRefused = 16;
// The longest prolog a server is started for (a server is known by it).
constexpr size_t kMostProlog = 16 * 1024;
// How often a wait looks at the stop flag.
constexpr int kStopLookMs = 50;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Looked up once per process. An empty path makes FindOpenSpServer turn down every copy.
const std::string& ServerPath()
{
    static const std::string path = OsToNarrow(GetHelperProgramPath(OpenSpFork::kServerName));
    return path;
}

// One server and the socket to it.
class CServer
{
public:
    explicit CServer(OpenSpFork::CSetup setup) : m_setup(std::move(setup)) {}
    ~CServer()
    {
        if (m_socket >= 0)
            close(m_socket);
        // m_pid stays 0 until a spawn has worked, and kill with pid 0 would signal this whole
        // process group. The wait afterwards keeps the dead server from staying on as a zombie.
        if (m_pid > 0)
        {
            kill(m_pid, SIGKILL);
            while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR)
            {
            }
        }
    }
    CServer(const CServer&) = delete;
    CServer& operator=(const CServer&) = delete;

    const OpenSpFork::CSetup& Setup() const { return m_setup; }

    // Sends the setup once, so that Run has only the limit to send. After a failure at any step
    // the destructor still cleans up what was made.
    bool Start(const std::string& program)
    {
        int sockets[2];
        // Close-on-exec keeps both ends out of other programs this process starts; the copy made
        // as descriptor 0 stays open in the server.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
            return false;
        m_socket = sockets[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The server's standard input is its end of the socket.
        posix_spawn_file_actions_adddup2(&actions, sockets[1], 0);
        std::string parent = std::to_string(getpid());
        std::string name = program;
        char* arguments[] = {name.data(), parent.data(), nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        // If this process kept the server's end open, recv in Run would never report the end of
        // the stream when the server dies.
        close(sockets[1]);
        if (spawned != 0)
            return false;
        m_pid = pid;
        return OpenSpFork::SendAll(m_socket, OpenSpFork::EncodeSetup(m_setup));
    }

    // Tells RecordOpenSpInServer whether to keep the server: the first two values allow it, the
    // last two drop it.
    enum class Outcome
    {
        Recorded,
        // The server is sound; this page was not recorded.
        NotRecorded,
        // The server cannot serve its prolog.
        Refused,
        // The server is to go.
        Broken,
    };

    // Sends the limit as eight raw bytes, then collects replies, each a kind byte, an eight-byte
    // length and a payload. A good run is one Recording followed by one Status; the recording
    // argument is written only then.
    Outcome Run(uint64_t expansionLimit, const std::atomic<bool>& stop, std::string& recording)
    {
        const std::string_view request(reinterpret_cast<const char*>(&expansionLimit), sizeof expansionLimit);
        if (!OpenSpFork::SendAll(m_socket, request))
            return Outcome::Broken;
        // The fork halts itself at the time limit; a fork that still has not
        // ended well past it ends with the server.
        const auto deadline =
            Clock::now() + 2 * std::chrono::milliseconds(m_setup.m_timeLimitMs) + std::chrono::seconds(1);
        std::string received;
        std::optional<std::string> recorded;
        for (;;)
        {
            // Takes the replies that have come in whole.
            while (received.size() >= 1 + sizeof(uint64_t))
            {
                uint64_t length = 0;
                std::memcpy(&length, received.data() + 1, sizeof length);
                // Subtracting avoids the overflow that adding a huge length could cause. With 69
                // bytes in and a length of 100, 69 - 1 - 8 = 60 is less than 100, so the loop goes
                // back to read more.
                if (received.size() - 1 - sizeof length < length)
                    break;
                const auto kind = static_cast<OpenSpFork::Reply>(received[0]);
                std::string payload = received.substr(1 + sizeof length, length);
                received.erase(0, 1 + sizeof length + length);
                if (kind == OpenSpFork::Reply::Ended)
                    return Outcome::Refused;
                // A second Recording for the same page matches neither branch and ends as Broken.
                if (kind == OpenSpFork::Reply::Recording && !recorded)
                    recorded = std::move(payload);
                else if (kind == OpenSpFork::Reply::Status && payload.size() == sizeof(int32_t) &&
                         received.empty())
                {
                    // A Status counts only when nothing follows it, since leftover bytes would be
                    // taken for replies to the next page.
                    int32_t status = 0;
                    std::memcpy(&status, payload.data(), sizeof status);
                    // The status is in waitpid's form. A fork killed by a signal, a non-zero exit
                    // or a missing recording costs this page only.
                    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !recorded)
                        return Outcome::NotRecorded;
                    recording = std::move(*recorded);
                    return Outcome::Recorded;
                }
                else
                    return Outcome::Broken;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // Stopping gives up a sound server too: its reply to this page could still arrive and
            // be mixed with the next one's. For a time limit of 10,000 ms the deadline is 21
            // seconds after the start.
            if (stop.load(std::memory_order_relaxed) || left.count() <= 0)
                return Outcome::Broken;
            pollfd wait = {m_socket, POLLIN, 0};
            // With 30 ms left it waits 30, otherwise at most 50. A timeout and an interrupting
            // signal both lead back to the checks above.
            const int ready = poll(&wait, 1, static_cast<int>(std::min<int64_t>(left.count(), kStopLookMs)));
            if (ready < 0 && errno != EINTR)
                return Outcome::Broken;
            if (ready <= 0)
                continue;
            char buffer[65536];
            // Not blocking here keeps the stop flag and the deadline in force even if poll
            // announced data that is not there. Zero bytes means that the server closed its end.
            const ssize_t got = recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
                return Outcome::Broken;
            if (got > 0)
                received.append(buffer, static_cast<size_t>(got));
        }
    }

private:
    const OpenSpFork::CSetup m_setup;
    int m_socket = -1;
    pid_t m_pid = 0;
};

// The calling thread's servers, the one used last at the back, and the
// prologs none could serve.
struct CThreadServers
{
    // Owning pointers: erasing one kills its server and waits for it.
    std::vector<std::unique_ptr<CServer>> m_servers;
    std::vector<OpenSpFork::CSetup> m_refused;
    // Never reset, so after one failed start the thread makes no further attempts.
    bool m_cannotStart = false;
};

CThreadServers& ThisThreadServers()
{
    // Destroyed when the thread exits, which ends its servers.
    thread_local CThreadServers servers;
    return servers;
}

} // namespace

// Returns the offset of the first markup after the declaration, which is also the prolog's length:
// <!DOCTYPE html PUBLIC "a" "b">, a line feed and <html> give 31.
size_t FindOpenSpForkProlog(std::string_view copy)
{
    size_t at = copy.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    const auto skipSpace = [&copy, &at]
    {
        while (at < copy.size() && IsSpace(copy[at]))
            ++at;
    };
    skipSpace();
    if (copy.substr(at).starts_with("<?"))
    {
        // Only one such construct is skipped; a second one, or a comment before the declaration,
        // gives zero.
        const size_t end = copy.find("?>", at);
        if (end == std::string_view::npos)
            return 0;
        at = end + 2;
        skipSpace();
    }
    // The size is checked first so that the comparison stays inside the copy. Only the copy's
    // letters are upper-cased, so <!doctype matches as well.
    constexpr std::string_view kDoctype = "<!DOCTYPE";
    if (copy.size() - at < kDoctype.size() ||
        !std::equal(kDoctype.begin(), kDoctype.end(), copy.begin() + static_cast<ptrdiff_t>(at),
                    [](char a, char b) { return a == std::toupper(static_cast<unsigned char>(b)); }))
        return 0;
    // The declaration's words outside its literals, upper-cased.
    std::string words;
    // The quote character that opened the current literal, or 0 outside one. Inside a literal,
    // '>', '[' and '<' have no effect.
    char quote = 0;
    for (at += kDoctype.size(); at < copy.size(); ++at)
    {
        const char c = copy[at];
        if (quote != 0)
            quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'')
        {
            quote = c;
            words += ' ';
        }
        else if (c == '[' || c == '<')
            return 0;
        else if (c == '>')
            break;
        else
            words += IsSpace(c) ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Without an external identifier there is no definition to read ahead.
    words += ' ';
    // The spaces around the keywords demand whole words: a root element named PUBLICATION does not
    // count as PUBLIC. Reaching the end of the copy means the declaration was never closed.
    if (at >= copy.size() ||
        (words.find(" PUBLIC ") == std::string::npos && words.find(" SYSTEM ") == std::string::npos))
        return 0;
    ++at;
    skipSpace();
    return at < copy.size() && copy[at] == '<' && at <= kMostProlog ? at : 0;
}

// Only checks and builds the setup; no process is started here.
std::optional<COpenSpServedCopy> FindOpenSpServer(const std::string& copyPath, std::string_view copy,
                                                  const COpenSpRunSettings& settings)
{
    const CThreadServers& thread = ThisThreadServers();
    if (thread.m_cannotStart || ServerPath().empty() || IsWideParserEncoding(settings.m_encoding.m_encoding))
        return std::nullopt;
    const size_t prolog = FindOpenSpForkProlog(copy);
    if (prolog == 0)
        return std::nullopt;
    COpenSpServedCopy served;
    // The limit stays outside the setup because it goes with each request, so pages that differ
    // only in it can share a server.
    served.m_expansionLimit = settings.m_expansionLimit;
    OpenSpFork::CSetup& setup = served.m_setup;
    setup.m_catalog = settings.m_catalog;
    setup.m_copyPath = copyPath;
    setup.m_xml = settings.m_xml;
    setup.m_encoding = GetOpenSpInputEncoding(settings);
    setup.m_timeLimitMs = static_cast<uint64_t>(settings.m_timeLimit.count());
    setup.m_prolog = std::string(copy.substr(0, prolog));
    if (std::find(thread.m_refused.begin(), thread.m_refused.end(), setup) != thread.m_refused.end())
        return std::nullopt;
    return served;
}

std::unique_ptr<COpenSpRecording> RecordOpenSpInServer(const std::string& copyPath, std::string_view copy,
                                                       const COpenSpRunSettings& settings,
                                                       const std::atomic<bool>& stop)
{
    std::optional<COpenSpServedCopy> served = FindOpenSpServer(copyPath, copy, settings);
    return served ? RecordOpenSpInServer(std::move(*served), stop) : nullptr;
}

// The server is held by a local pointer during the run, so every return that does not put it back
// in the list destroys it.
std::unique_ptr<COpenSpRecording> RecordOpenSpInServer(COpenSpServedCopy served,
                                                       const std::atomic<bool>& stop)
{
    OpenSpFork::CSetup& setup = served.m_setup;
    CThreadServers& thread = ThisThreadServers();

    auto& servers = thread.m_servers;
    auto found =
        std::find_if(servers.begin(), servers.end(),
                     [&setup](const std::unique_ptr<CServer>& server) { return server->Setup() == setup; });
    std::unique_ptr<CServer> server;
    const bool started = found == servers.end();
    if (!started)
    {
        server = std::move(*found);
        servers.erase(found);
    }
    else
    {
        // The setup is copied, not moved, because a refusal below still needs it.
        server = std::make_unique<CServer>(setup);
        if (!server->Start(ServerPath()))
        {
            // The program cannot be started here (or the system refuses
            // processes): this thread's runs stay on threads.
            thread.m_cannotStart = true;
            return nullptr;
        }
    }
    std::string bytes;
    const auto outcome = server->Run(served.m_expansionLimit, stop, bytes);
    switch (outcome)
    {
    case CServer::Outcome::Recorded:
        break;
    case CServer::Outcome::NotRecorded:
        servers.push_back(std::move(server));
        return nullptr;
    case CServer::Outcome::Refused:
        // Makes room by dropping the oldest: a seventeenth refused setup pushes out the first,
        // which may then be tried again.
        if (thread.m_refused.size() >= kMostRefused)
            thread.m_refused.erase(thread.m_refused.begin());
        thread.m_refused.push_back(std::move(setup));
        return nullptr;
    case CServer::Outcome::Broken:
        // A server that failed its first page fails the next as well.
        if (started && !stop.load(std::memory_order_relaxed))
        {
            if (thread.m_refused.size() >= kMostRefused)
                thread.m_refused.erase(thread.m_refused.begin());
            thread.m_refused.push_back(std::move(setup));
        }
        // A server that had served earlier pages is dropped without refusing its prolog, so the
        // next such page starts a new one.
        return nullptr;
    }
    // Bytes that do not decode drop the server as well, again without a refusal.
    std::unique_ptr<COpenSpRecording> recording = COpenSpRecording::FromBytes(bytes);
    if (!recording)
        return nullptr;
    servers.push_back(std::move(server));
    // The front is the server unused for longest; erasing it ends its process.
    if (servers.size() > kMostServers)
        servers.erase(servers.begin());
    return recording;
}
