#include "Checking/OpenSpRun.h"

#include "Checking/CharacterReferences.h"
#include "Checking/EntityExpansion.h"
#include "Checking/OpenSpBoundedApplication.h"
#include "Checking/OpenSpDataJoiner.h"
#include "Checking/OpenSpRunner.h"
#include "Checking/OpenSpSession.h"
#include "Foundation/Text/IconvConverter.h"
#include "Settings/Linux/PrivateFolder.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The name the page's copy has in its private folder.
constexpr const char* kPageName = "page.html";

// The thread's folder for its runs: the name of the last one, and whether
// it is kept between runs (COpenSpFolderKeeping) and now made.
struct CThreadRunFolder
{
    std::string m_path;
    int m_keeping = 0;
    bool m_kept = false;
};

CThreadRunFolder& ThisThreadRunFolder()
{
    thread_local CThreadRunFolder folder;
    return folder;
}

// Removes a run folder with everything in it: the page's copy alone, which
// goes first; anything else (should the folder not be empty then) goes with
// a walk of the folder.
void RemoveRunFolder(const std::string& path)
{
    unlink((path + "/" + kPageName).c_str());
    if (rmdir(path.c_str()) != 0)
        RemovePrivateFolder(path);
}

// True when path is still a folder of this user's that only its owner may
// enter: a kept folder is used again only then.
bool IsOwnPrivateFolder(const std::string& path)
{
    struct stat info = {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 0077) == 0;
}

// The private folder of one run, removed after it unless the thread keeps
// it. A thread's runs make their folders under the same name when they can
// (mkdir fails when anything has it, and a new name is made then): OpenSP's
// session of the thread's runner keeps its search folders
// (Checking/OpenSpSession.h).
class CRunFolder
{
public:
    CRunFolder(const std::string& parent, std::string& error) : m_thread(ThisThreadRunFolder())
    {
        const std::string prefix = parent.empty() || parent.back() == '/' ? parent : parent + "/";
        std::string& last = m_thread.m_path;
        const bool sameParent =
            !last.empty() && last.starts_with(prefix) && last.find('/', prefix.size()) == std::string::npos;
        if (m_thread.m_kept && sameParent && IsOwnPrivateFolder(last))
        {
            error.clear();
            m_path = last;
            return;
        }
        if (m_thread.m_kept)
        {
            // Kept under another work folder (or gone, or no longer ours):
            // a folder is made below.
            if (!sameParent && IsOwnPrivateFolder(last))
                RemoveRunFolder(last);
            m_thread.m_kept = false;
        }
        if (sameParent && mkdir(last.c_str(), 0700) == 0)
        {
            error.clear();
            m_path = last;
        }
        else
            m_path = MakePrivateFolder(prefix, "qvx-sp-", error);
        if (!m_path.empty())
            last = m_path;
    }
    ~CRunFolder()
    {
        if (m_path.empty())
            return;
        if (m_thread.m_keeping > 0)
        {
            // The copy stays for the next run to write over: a file made
            // and removed for every page costs the file system more.
            m_thread.m_kept = true;
            return;
        }
        RemoveRunFolder(m_path);
    }
    CRunFolder(const CRunFolder&) = delete;
    CRunFolder& operator=(const CRunFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    CThreadRunFolder& m_thread;
    std::string m_path;
};

constexpr const char* kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Reads the page, converted to UTF-8 when asked; read (when given) receives
// what was read before the conversion.
bool ReadPage(const std::string& path, const std::string& convertFrom, std::string& content,
              std::string& error, COpenSpPageRead* read)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot open " + path;
        return false;
    }
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A read that failed part way gives no bytes a run could be known by.
    if (read && !in.bad())
    {
        read->m_read = true;
        read->m_size = content.size();
        read->m_hash = HashOpenSpPage(content);
    }
    if (!convertFrom.empty())
    {
        const size_t unit = convertFrom.rfind("UTF-16", 0) == 0   ? 2
                            : convertFrom.rfind("UTF-32", 0) == 0 ? 4
                                                                  : 1;
        content = CIconvConverter::Run(convertFrom.c_str(), "UTF-8", content, unit,
                                       CIconvConverter::Invalid::Replace);
    }
    return true;
}

// Writes the copy over what the file held (a kept folder's copy of the run
// before), made when missing; the file ends where the copy does.
bool WritePage(const std::string& path, const std::string& content, std::string& error)
{
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool written = descriptor >= 0;
    for (size_t done = 0; written && done < content.size();)
    {
        const ssize_t wrote = write(descriptor, content.data() + done, content.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        written = wrote > 0;
        done += written ? static_cast<size_t>(wrote) : 0;
    }
    written = written && ftruncate(descriptor, static_cast<off_t>(content.size())) == 0;
    if (descriptor >= 0 && close(descriptor) != 0)
        written = false;
    if (!written)
        error = "cannot write " + path;
    return written;
}

// The copy OpenSP parses: the prefix put in front of the page's own markup,
// and the character references of a page of HTML's own document type spelled
// out (none of this for a page read as UTF-16 or UTF-32).
void PrepareCopy(const COpenSpRunSettings& settings, std::string& content, CColumnMap& columns)
{
    if (IsWideParserEncoding(settings.m_encoding.m_encoding))
        return;
    const size_t start = content.starts_with(kUtf8ByteOrderMark) ? std::strlen(kUtf8ByteOrderMark) : 0;
    const std::string& prefix = settings.m_prefix;
    if (!prefix.empty())
        columns.Add(1, 0, static_cast<int>(prefix.size()), 0);
    if (settings.m_xml ||
        !HasHtmlDocType(prefix.empty() ? std::string_view(content) : std::string_view(prefix)))
    {
        content.insert(start, prefix);
        return;
    }
    const std::string& encoding = settings.m_encoding.m_encoding;
    const bool utf8 = encoding.empty() || encoding == "UTF-8";
    std::string copy = content.substr(0, start) + prefix;
    copy += SpellOutCharacterReferences(std::string_view(content).substr(start), utf8,
                                        static_cast<int>(prefix.size()), columns);
    content = std::move(copy);
}

// What the run thread and the waiting caller share.
struct CRunState
{
    std::mutex m_lock;
    std::condition_variable m_changed;
    COpenSpSession::CParse* m_parse = nullptr;
    bool m_done = false;
    bool m_halted = false;
};

} // namespace

size_t HashOpenSpPage(std::string_view bytes)
{
    return std::hash<std::string_view>()(bytes);
}

COpenSpFolderKeeping::COpenSpFolderKeeping()
{
    ++ThisThreadRunFolder().m_keeping;
}

COpenSpFolderKeeping::~COpenSpFolderKeeping()
{
    CThreadRunFolder& folder = ThisThreadRunFolder();
    if (--folder.m_keeping > 0 || !folder.m_kept)
        return;
    RemoveRunFolder(folder.m_path);
    folder.m_kept = false;
}

std::string GetOpenSpInputEncoding(const COpenSpRunSettings& settings)
{
    return settings.m_encoding.m_encoding.empty() && settings.m_xml ? std::string("XML")
                                                                    : settings.m_encoding.m_encoding;
}

std::string MakeOpenSpInputSpec(const std::string& path, const std::string& encoding)
{
    if (encoding.empty())
        return path;
    return "<OSFILE encoding='" + encoding + "'>" + path;
}

OpenSpRunEnd RunOpenSp(const std::string& pagePath, const COpenSpRunSettings& settings,
                       SGMLApplication& application, std::string& error)
{
    CColumnMap columns;
    return RunOpenSp(pagePath, settings, application, columns, error);
}

OpenSpRunEnd RunOpenSp(const std::string& pagePath, const COpenSpRunSettings& settings,
                       SGMLApplication& application, CColumnMap& columns, std::string& error,
                       const std::atomic<bool>* stop, COpenSpPageRead* read, const OpenSpCopyParse* parseCopy)
{
    std::string content;
    if (!ReadPage(pagePath, settings.m_encoding.m_convertFrom, content, error, read))
        return OpenSpRunEnd::NotRun;
    PrepareCopy(settings, content, columns);
    if (EstimateEntityExpansion(content) > settings.m_expansionLimit)
        return OpenSpRunEnd::ExpansionLimit;
    CRunFolder folder(settings.m_workFolder, error);
    if (folder.Path().empty())
        return OpenSpRunEnd::NotRun;
    if (!WritePage(folder.Path() + "/" + kPageName, content, error))
        return OpenSpRunEnd::NotRun;
    if (parseCopy)
        if (const std::optional<OpenSpRunEnd> end = (*parseCopy)(folder.Path() + "/" + kPageName, content))
            return *end;
    content = std::string();
    const std::string encoding = GetOpenSpInputEncoding(settings);
    // Under restrictFileReading OpenSP opens only relative names, looked up
    // in its search folders: the page's private folder first, then the
    // catalog's.
    const std::string inputSpec = MakeOpenSpInputSpec(kPageName, encoding);

    COpenSpDataJoiner joiner(application);
    COpenSpBoundedApplication bounded(joiner, settings.m_expansionLimit, stop);
    CRunState state;
    bool ran = false;
    std::string threadError;
    std::exception_ptr thrown;
    // Gives back the finished parse, to be freed once the caller has the
    // run back.
    auto runThread = [&](const std::string& sandboxError) -> std::unique_ptr<COpenSpSession::CParse>
    {
        try
        {
            if (!sandboxError.empty())
            {
                threadError = sandboxError;
                return nullptr;
            }
            COpenSpSession& session =
                COpenSpSession::ForThisThread({settings.m_catalog, folder.Path(), settings.m_xml});
            std::unique_ptr<COpenSpSession::CParse> parse = session.MakeParse(inputSpec);
            if (!parse)
            {
                threadError = "OpenSP made no parser";
                return nullptr;
            }
            bounded.SetParse(parse.get());
            {
                const std::lock_guard<std::mutex> hold(state.m_lock);
                if (state.m_halted)
                    return nullptr;
                state.m_parse = parse.get();
            }
            ran = true;
            parse->Run(bounded);
            joiner.Flush();
            if (auto* const watcher = dynamic_cast<COpenSpParseWatcher*>(&application))
                watcher->ParseEnded();
            bounded.EndEntities();
            const std::lock_guard<std::mutex> hold(state.m_lock);
            state.m_parse = nullptr;
            return parse;
        }
        catch (...)
        {
            bounded.EndEntities();
            // A parse the application left half way leaves no session.
            COpenSpSession::DropThisThread();
            thrown = std::current_exception();
            const std::lock_guard<std::mutex> hold(state.m_lock);
            state.m_parse = nullptr;
        }
        return nullptr;
    };
    COpenSpRunner::Start(
        [&](const std::string& sandboxError)
        {
            std::unique_ptr<COpenSpSession::CParse> finished = runThread(sandboxError);
            {
                const std::lock_guard<std::mutex> hold(state.m_lock);
                state.m_done = true;
                state.m_changed.notify_all();
            }
            // The caller goes on while the parse is freed: nothing of the
            // caller's is touched from here (it may have returned), and the
            // application holds none of OpenSP's objects. The runner takes
            // its next job after this, so one parse at most waits here.
            finished.reset();
        });
    {
        // The caller is the watchdog: past the time limit it halts the run
        // and waits for the thread to notice.
        std::unique_lock<std::mutex> hold(state.m_lock);
        if (!state.m_changed.wait_for(hold, settings.m_timeLimit, [&] { return state.m_done; }))
        {
            state.m_halted = true;
            if (state.m_parse)
                state.m_parse->Halt();
            state.m_changed.wait(hold, [&] { return state.m_done; });
        }
    }
    if (thrown)
        std::rethrow_exception(thrown);
    // Halted before the parse began is past the time limit as well.
    if (state.m_halted && threadError.empty())
        return OpenSpRunEnd::TimeLimit;
    if (!ran)
    {
        error = threadError;
        return OpenSpRunEnd::NotRun;
    }
    return bounded.Exceeded() ? OpenSpRunEnd::ExpansionLimit : OpenSpRunEnd::Finished;
}
