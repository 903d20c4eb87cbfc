#pragma once
// What a run worker and its OpenSP server (the helper program
// quorv-opensp-server, see OpenSpForkRun.h) say over the socket between
// them. Both are this build: numbers go as they lie in memory.
//
// The worker starts the server with one setup: the settings of the runs and
// the prolog of the pages it serves (everything before the root element).
// The server parses that prolog with the document type definition it names
// and then waits. For each page the worker writes the page's copy and sends
// the run's expansion limit (a uint64); the server forks, and the copy goes
// on from the end of the prolog in the fork, whose recording of the run
// comes back:
//   'R' the recording (COpenSpRecording::ToBytes), from the fork;
//   'S' how the fork ended (a wait status, int32), after the fork is gone.
// A worker that cannot wait for a fork ends the server, and the fork with
// it.
// A server whose parse ends before the prolog does says 'E' and exits: the
// prolog is one it cannot serve pages after.
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace OpenSpFork
{

// The server's name, and the first bytes of the setup.
constexpr const char* kServerName = "quorv-opensp-server";
constexpr std::string_view kSetupMagic = "QVSPFORK1";

enum class Reply : char
{
    Recording = 'R',
    Status = 'S',
    Ended = 'E',
};

struct CSetup
{
    std::string m_catalog;
    // The path of the copies, in the run folder of the worker.
    std::string m_copyPath;
    bool m_xml = false;
    // The encoding OpenSP is told its input is in ("" for none).
    std::string m_encoding;
    uint64_t m_timeLimitMs = 0;
    std::string m_prolog;
    bool operator==(const CSetup&) const = default;
};

// A length-prefixed text appended to out.
inline void PutText(std::string& out, std::string_view text)
{
    const uint64_t length = text.size();
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out.append(text);
}

inline std::string EncodeSetup(const CSetup& setup)
{
    std::string out(kSetupMagic);
    PutText(out, setup.m_catalog);
    PutText(out, setup.m_copyPath);
    out += setup.m_xml ? '1' : '0';
    PutText(out, setup.m_encoding);
    out.append(reinterpret_cast<const char*>(&setup.m_timeLimitMs), sizeof setup.m_timeLimitMs);
    PutText(out, setup.m_prolog);
    return out;
}

// Writes all of the bytes; false when the peer is gone. No SIGPIPE.
inline bool SendAll(int socket, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

// Reads exactly size bytes, blocking; false at the end or on an error.
inline bool ReceiveAll(int socket, void* buffer, size_t size)
{
    char* at = static_cast<char*>(buffer);
    while (size > 0)
    {
        const ssize_t got = recv(socket, at, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

inline bool ReceiveText(int socket, std::string& text, uint64_t most)
{
    uint64_t length = 0;
    if (!ReceiveAll(socket, &length, sizeof length) || length > most)
        return false;
    text.resize(length);
    return ReceiveAll(socket, text.data(), length);
}

inline bool ReceiveSetup(int socket, CSetup& setup)
{
    constexpr uint64_t kMostText = 1u << 20;
    std::string magic(kSetupMagic.size(), '\0');
    char xml = 0;
    return ReceiveAll(socket, magic.data(), magic.size()) && magic == kSetupMagic &&
           ReceiveText(socket, setup.m_catalog, kMostText) &&
           ReceiveText(socket, setup.m_copyPath, kMostText) && ReceiveAll(socket, &xml, 1) &&
           ReceiveText(socket, setup.m_encoding, kMostText) &&
           ReceiveAll(socket, &setup.m_timeLimitMs, sizeof setup.m_timeLimitMs) &&
           ReceiveText(socket, setup.m_prolog, kMostText) && (setup.m_xml = xml == '1', true);
}

// One reply: its kind, then its length and bytes.
inline std::string EncodeReply(Reply kind, std::string_view payload)
{
    std::string out(1, static_cast<char>(kind));
    PutText(out, payload);
    return out;
}

} // namespace OpenSpFork
