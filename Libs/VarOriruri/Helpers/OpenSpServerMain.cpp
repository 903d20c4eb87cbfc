// The OpenSP server of one run worker (Checking/Linux/OpenSpForkProtocol.h):
// it parses the prolog its worker gives it - the document type definition
// that names, which takes OpenSP longer than most pages - once, and then
// forks for every page, the fork parsing the page's copy from the end of
// that prolog on, as a run on a thread would. It runs without the network,
// like the threads runs are made on, and with one thread, so that the
// forks have all of it; it and its forks end with the worker's thread.
#include "Checking/Linux/NetworkSandbox.h"
#include "Checking/Linux/OpenSpForkProtocol.h"
#include "Checking/OpenSpBoundedApplication.h"
#include "Checking/OpenSpDataJoiner.h"
#include "Checking/OpenSpRecording.h"
#include "Checking/OpenSpSession.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The socket to the worker: the standard input.
constexpr int kSocket = 0;
// The kind of input the page is to OpenSP.
constexpr const char* kStorageType = "QVPAGE";
// How a fork ends when its page does not begin with the prolog.
constexpr int kOtherProlog = 3;
// How a fork ends when the page could not be read or the run threw.
constexpr int kFailed = 4;
// How a fork ends when its page's limit is below what the prolog carried.
constexpr int kOverLimit = 5;

// What this process reads OpenSP's input from: the prolog, in the server;
// the page's whole copy, in a fork.
struct CInput
{
    std::string m_text;
    size_t m_at = 0;
    size_t m_prologEnd = 0;
    bool m_inFork = false;
};
CInput s_input;

COpenSpSession::CParse* s_parse = nullptr;
COpenSpBoundedApplication* s_bounded = nullptr;
volatile sig_atomic_t s_timedOut = 0;

void OnTimeLimit(int)
{
    s_timedOut = 1;
    if (s_parse)
        s_parse->Halt();
}

void SendReply(OpenSpFork::Reply kind, std::string_view payload)
{
    if (!OpenSpFork::SendAll(kSocket, OpenSpFork::EncodeReply(kind, payload)))
        _exit(0);
}

// Reads the whole file; false when it cannot be read.
bool ReadFile(const std::string& path, std::string& text)
{
    const int file = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return false;
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = read(file, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            close(file);
            return got == 0;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
}

// At the end of the prolog, in the server: forks for each page the worker
// asks for and returns only in a fork, its input the page's copy. The
// server itself ends when its worker does.
void ServePages(const std::string& copyPath, uint64_t timeLimitMs)
{
    for (;;)
    {
        uint64_t expansionLimit = 0;
        if (!OpenSpFork::ReceiveAll(kSocket, &expansionLimit, sizeof expansionLimit))
            _exit(0);
        const pid_t fork = ::fork();
        if (fork == 0)
        {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            std::string page;
            if (!ReadFile(copyPath, page))
                _exit(kFailed);
            if (page.compare(0, s_input.m_prologEnd, s_input.m_text, 0, s_input.m_prologEnd) != 0)
                _exit(kOtherProlog);
            // A prolog that carried more than the page's limit would have
            // halted its run before here.
            if (s_bounded->GetCount() > expansionLimit)
                _exit(kOverLimit);
            s_bounded->SetLimit(expansionLimit);
            s_input.m_text = std::move(page);
            s_input.m_inFork = true;
            // The run's time limit, from here: the parse halts at its next
            // event, as a run on a thread is halted.
            itimerval timer = {};
            timer.it_value.tv_sec = static_cast<time_t>(timeLimitMs / 1000);
            timer.it_value.tv_usec = static_cast<suseconds_t>(timeLimitMs % 1000 * 1000);
            signal(SIGALRM, OnTimeLimit);
            setitimer(ITIMER_REAL, &timer, nullptr);
            return;
        }
        int status = -1;
        if (fork > 0)
            while (waitpid(fork, &status, 0) < 0 && errno == EINTR)
            {
            }
        const int32_t ended = status;
        SendReply(OpenSpFork::Reply::Status,
                  std::string_view(reinterpret_cast<const char*>(&ended), sizeof ended));
    }
}

// Passes OpenSP's events on, with the page's copy named in the messages as
// OpenSP names a file it reads itself: by its path alone, not after the kind
// of input ("<QVPAGE>"). It comes first, so that the run's bound counts the
// messages a run on a thread has.
class CMessageNaming final : public SGMLApplication
{
public:
    CMessageNaming(SGMLApplication& target, const std::string& type, const std::string& path)
        : m_target(target)
    {
        for (const unsigned char c : "<" + type + ">" + path)
            m_named.push_back(c);
        for (const unsigned char c : path)
            m_path.push_back(c);
    }

    void openEntityChange(const OpenEntityPtr& entity) override { m_target.openEntityChange(entity); }
    void appinfo(const AppinfoEvent& event) override { m_target.appinfo(event); }
    void startDtd(const StartDtdEvent& event) override { m_target.startDtd(event); }
    void endDtd(const EndDtdEvent& event) override { m_target.endDtd(event); }
    void endProlog(const EndPrologEvent& event) override { m_target.endProlog(event); }
    void startElement(const StartElementEvent& event) override { m_target.startElement(event); }
    void endElement(const EndElementEvent& event) override { m_target.endElement(event); }
    void data(const DataEvent& event) override { m_target.data(event); }
    void sdata(const SdataEvent& event) override { m_target.sdata(event); }
    void pi(const PiEvent& event) override { m_target.pi(event); }
    void externalDataEntityRef(const ExternalDataEntityRefEvent& event) override
    {
        m_target.externalDataEntityRef(event);
    }
    void subdocEntityRef(const SubdocEntityRefEvent& event) override { m_target.subdocEntityRef(event); }
    void nonSgmlChar(const NonSgmlCharEvent& event) override { m_target.nonSgmlChar(event); }
    void commentDecl(const CommentDeclEvent& event) override { m_target.commentDecl(event); }
    void markedSectionStart(const MarkedSectionStartEvent& event) override
    {
        m_target.markedSectionStart(event);
    }
    void markedSectionEnd(const MarkedSectionEndEvent& event) override { m_target.markedSectionEnd(event); }
    void ignoredChars(const IgnoredCharsEvent& event) override { m_target.ignoredChars(event); }
    void generalEntity(const GeneralEntityEvent& event) override { m_target.generalEntity(event); }
    void error(const ErrorEvent& event) override
    {
        const std::basic_string_view<Char> message(event.message.ptr, event.message.len);
        if (message.find(m_named) == message.npos)
        {
            m_target.error(event);
            return;
        }
        std::basic_string<Char> renamed(message);
        for (size_t at = renamed.find(m_named); at != renamed.npos;
             at = renamed.find(m_named, at + m_path.size()))
            renamed.replace(at, m_named.size(), m_path);
        ErrorEvent out = event;
        out.message.ptr = renamed.data();
        out.message.len = renamed.size();
        m_target.error(out);
    }

private:
    SGMLApplication& m_target;
    std::basic_string<Char> m_named;
    std::basic_string<Char> m_path;
};

class CInputStorage final : public COpenSpSession::CStorage
{
public:
    CInputStorage(const std::string& copyPath, uint64_t timeLimitMs)
        : m_copyPath(copyPath), m_timeLimitMs(timeLimitMs)
    {
    }

    bool Read(char* buffer, size_t size, size_t& count) override
    {
        if (!s_input.m_inFork && s_input.m_at >= s_input.m_prologEnd)
            ServePages(m_copyPath, m_timeLimitMs);
        const size_t end = s_input.m_inFork ? s_input.m_text.size() : s_input.m_prologEnd;
        count = std::min(size, end - std::min(end, s_input.m_at));
        std::memcpy(buffer, s_input.m_text.data() + s_input.m_at, count);
        s_input.m_at += count;
        return count > 0;
    }
    bool Rewind() override
    {
        s_input.m_at = 0;
        return true;
    }

private:
    const std::string m_copyPath;
    const uint64_t m_timeLimitMs;
};

} // namespace

int main(int argc, char** argv)
{
    // Ends with the worker's thread that started it; one started for a
    // thread already gone ends at once.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc < 2 || getppid() != static_cast<pid_t>(std::atoll(argv[1])))
        return 1;
    signal(SIGPIPE, SIG_IGN);
    OpenSpFork::CSetup setup;
    if (!OpenSpFork::ReceiveSetup(kSocket, setup))
        return 1;
    std::string error;
    if (!DenyNetworkToThisThread(error))
        return 1;
    s_input.m_text = setup.m_prolog;
    s_input.m_prologEnd = setup.m_prolog.size();

    const std::string& copyPath = setup.m_copyPath;
    COpenSpSession& session = COpenSpSession::ForThisThread(
        {setup.m_catalog, copyPath.substr(0, copyPath.rfind('/')), setup.m_xml});
    const uint64_t timeLimitMs = setup.m_timeLimitMs;
    // OpenSP names the page in its messages by the copy's path, as it does
    // the file a run on a thread reads.
    if (!session.AddStorage(kStorageType, copyPath,
                            [&copyPath, timeLimitMs]
                            { return std::make_unique<CInputStorage>(copyPath, timeLimitMs); }))
        return 1;
    const std::string inputSpec = "<" + std::string(kStorageType) +
                                  (setup.m_encoding.empty() ? "" : " encoding='" + setup.m_encoding + "'") +
                                  ">page";
    std::unique_ptr<COpenSpSession::CParse> parse = session.MakeParse(inputSpec);
    if (!parse)
        return 1;

    COpenSpRecorder recorder;
    COpenSpDataJoiner joiner(recorder);
    // No limit on the prolog: each fork sets its page's.
    COpenSpBoundedApplication bounded(joiner, UINT64_MAX, nullptr);
    bounded.SetParse(parse.get());
    s_bounded = &bounded;
    s_parse = parse.get();
    CMessageNaming naming(bounded, kStorageType, copyPath);
    try
    {
        parse->Run(naming);
        if (!s_input.m_inFork)
        {
            SendReply(OpenSpFork::Reply::Ended, {});
            _exit(0);
        }
        joiner.Flush();
        recorder.ParseEnded();
        bounded.EndEntities();
        const OpenSpRunEnd end = s_timedOut           ? OpenSpRunEnd::TimeLimit
                                 : bounded.Exceeded() ? OpenSpRunEnd::ExpansionLimit
                                                      : OpenSpRunEnd::Finished;
        SendReply(OpenSpFork::Reply::Recording, recorder.Take(end, {}, {})->ToBytes());
    }
    catch (...)
    {
        _exit(s_input.m_inFork ? kFailed : 0);
    }
    // A fork leaves at once: freeing what the server made would copy its
    // pages for nothing.
    _exit(0);
}
