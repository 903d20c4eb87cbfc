// The script validator: one parse of a script into the page's copy.
#include "Checking/JscriptValidator.h"

#include "Crawl/Page.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "FrontEnds/JavaScript.h"
#include "Settings/Prefs.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace
{

// A file of the private temporary folder made with mkstemp: open for
// writing until Close, removed when the object goes.
class CPrivateTempFile
{
public:
    // The folder and the file name are joined without a separator, so the folder must end in one
    // for the file to lie inside it. mkstemp writes the chosen name over the six X in place, so
    // m_path then holds the real path.
    explicit CPrivateTempFile(const utfstring& folder) : m_path(folder + "JSXXXXXX")
    {
        m_fd = mkstemp(m_path.data());
        // An emptied path tells the destructor that there is no file to unlink.
        if (m_fd < 0)
            m_path.clear();
    }
    ~CPrivateTempFile()
    {
        Close();
        if (!m_path.empty())
            unlink(m_path.c_str());
    }
    CPrivateTempFile(const CPrivateTempFile&) = delete;
    CPrivateTempFile& operator=(const CPrivateTempFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    const utfstring& Path() const { return m_path; }

    // A single write may take only part of the bytes: if 4096 of 10000 are taken, the next round
    // starts at offset 4096 with 5904 left. An interrupted call is repeated; another error or a
    // write of nothing returns false.
    bool Write(const utfstring& bytes)
    {
        size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t wrote = write(m_fd, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return false;
            done += static_cast<size_t>(wrote);
        }
        return true;
    }
    bool Close()
    {
        if (m_fd < 0)
            return true;
        const int result = close(m_fd);
        // Reset even when close fails, so that the destructor's own Close does not close the
        // descriptor a second time.
        m_fd = -1;
        return result == 0;
    }

private:
    utfstring m_path;
    int m_fd = -1;
};

utfstring PageAddress(const CPage* page)
{
    return page ? page->Url() : utfstring();
}

} // namespace

std::unique_ptr<CValidator> MakeJscriptValidator(CValidator& context)
{
    return std::make_unique<CJscriptValidator>(context);
}

CJscriptValidator::CJscriptValidator(CValidator& context) : CValidator(context) {}

utfstring CJscriptValidator::GetType() const
{
    return "jscript";
}

void CJscriptValidator::HashMimeType(const OsString& /*file*/, const utfstring& /*mimeType*/) {}

void CJscriptValidator::ParseMimeType(const OsString& file, const utfstring& /*mimeType*/)
{
    ParseScriptFile(file);
}

void CJscriptValidator::ParseMimeType(const wchar_t* text, size_t length, const utfstring& /*mimeType*/)
{
    if (!text || length == 0 || g_thePrefs.m_useJavaScript.m_value == 0)
        return;
    // Lives until this method returns, so the file is still there while ParseScriptFile reads it.
    CPrivateTempFile temporary(OsToUtf8(g_thePrefs.m_tmpDir));
    if (!temporary.IsOpen())
    {
        g_theLog.Log(kLogError, "CJscriptValidator::ParseMimeType: no temporary file in %ls (%d)\n",
                     g_thePrefs.m_tmpDir.c_str(), errno);
        return;
    }
    // The file is closed before it is parsed, and a failed close counts as a failed write.
    if (!temporary.Write(OsToUtf8(OsString(text, length))) || !temporary.Close())
    {
        g_theLog.Log(kLogError, "CJscriptValidator::ParseMimeType: writing %hs failed (%d)\n",
                     temporary.Path().c_str(), errno);
        return;
    }
    ParseScriptFile(Utf8ToOs(temporary.Path()));
}

void CJscriptValidator::ParseScriptFile(const OsString& file)
{
    SetElementPrefix(L"qvx-");
    std::ifstream input(OsToUtf8(file), std::ios::binary);
    if (!input)
    {
        g_theLog.Log(kLogCrawl, "CJscriptValidator::ParseMimeType %ls (%hs) open failed errno=%d\n",
                     file.c_str(), PageAddress(GetWorkPage()).c_str(), errno);
        return;
    }
    StartElement(L"script", 1, 1, 0, 0);
    // Counted with the script element already open, so the loop ends what the parse left open
    // inside it and the last call ends the script element itself.
    const int32_t opened = GetOpenElementCount();
    const auto closeScript = [&]
    {
        while (GetOpenElementCount() > opened)
            EndCurrentElement(0);
        EndCurrentElement(0);
    };
    // A runtime error is logged and goes no further, and the script element is closed as after a
    // full parse. Other exceptions reach the caller, but only once the elements are closed.
    try
    {
        CJavaScript(GetWorkPage(), input, this).Parse(1);
    }
    catch (const std::runtime_error& error)
    {
        g_theLog.Log(kLogCrawl, "CJscriptValidator::ParseMimeType %ls (%hs) errno=%d failed: %hs\n",
                     file.c_str(), PageAddress(GetWorkPage()).c_str(), errno, error.what());
    }
    catch (...)
    {
        closeScript();
        throw;
    }
    closeScript();
}
