/*
 * Turns the File elements of a transformation result into a ZIP archive. WriteZipPackage walks
 * them in a loop, builds and checks each entry name, and takes the content either from the
 * serialised first child or from a file inside the resources folder. The bytes go through
 * EntryWriter into minizip, which writes to the temporary path of a CReplacingFile. Entries are
 * opened, written and closed one at a time; the archive must be closed before the file is
 * committed. Failures are logged and thrown as pointers, which leaves the commit undone.
 */
#include "Foundation/Xml/ZipPackage.h"

#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/Files/ReplacingFile.h"
#include "Foundation/SettingsAccess.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlElement.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "Foundation/Xml/XslSafety.h"

#include <libxml/xmlsave.h>
#include <minizip/zip.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The declaration line before every XML entry: 55 characters and a line feed.
constexpr std::string_view kEntryDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

struct XmlDocFree
{
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
struct XmlBufferFree
{
    void operator()(xmlBufferPtr buffer) const { xmlBufferFree(buffer); }
};

// Owns the minizip handle. The destructor closes it only on the way out of an exception or an
// early exit; the normal path calls Close to learn whether it worked.
class ZipArchive
{
public:
    explicit ZipArchive(zipFile file) : m_file(file) {}
    ~ZipArchive()
    {
        if (m_file)
            zipClose(m_file, nullptr);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    zipFile Get() const { return m_file; }
    // Writes the central directory with an empty comment.
    bool Close()
    {
        const int result = zipClose(m_file, "");
        // Cleared whatever the result, so that the destructor does not close the handle a second
        // time.
        m_file = nullptr;
        return result == ZIP_OK;
    }

private:
    zipFile m_file;
};

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Gives a meaningful code only if errno was set to 0 before the call that failed; the fallback
// serves libraries that fail without setting it.
int CurrentErrno(int fallback)
{
    return errno ? errno : fallback;
}

// An entry name or copy file that would reach outside the archive or the
// resources folder.
[[noreturn]] void ThrowRefused(const char* what, const std::string& value)
{
    g_theLog.Log(kLogError, "WriteZipPackage: refused %hs \"%hs\"\n", what, value.c_str());
    // The text of what decides the kind of refusal: exactly "entry name" means WriteFile, anything
    // else ReadFile. Rewording it at a call changes what the caller is told.
    const XslRefusal refusal =
        std::string_view(what) == "entry name" ? XslRefusal::WriteFile : XslRefusal::ReadFile;
    throw new CXslAccessRefusedError(refusal, value, EACCES, __FILE__, __LINE__);
}

[[noreturn]] void ThrowArchiveWrite(const OsString& path, int code)
{
    g_theLog.Log(kLogError, "WriteZipPackage: %ls could not be written errno=%d\n", path.c_str(), code);
    throw new CWriteError(path, code, __FILE__, __LINE__);
}

// An entry must stay inside the archive: no empty name, nothing absolute and
// no step up, with either slash as the separator.
bool IsSafeEntryName(const utfstring& name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    size_t start = 0;
    // Runs up to and including name.size(), so the part after the last slash is checked as well.
    // "word/media" gives "word" (0 to 4), then "media" (5 to 10), and start 11 ends the loop. Only
    // a part that is exactly ".." is a step up; "a..b" passes.
    while (start <= name.size())
    {
        size_t end = name.find_first_of("/\\", start);
        if (end == utfstring::npos)
            end = name.size();
        const std::string_view part(name.data() + start, end - start);
        // The colon test applies to the first part only and catches a drive such as "C:/x".
        if (part == ".." || (start == 0 && !part.empty() && part.back() == ':'))
            return false;
        start = end + 1;
    }
    return true;
}

// The bytes of an entry made from the File element's first child node.
utfstring SerialiseFirstChild(xmlNodePtr child)
{
    const std::unique_ptr<xmlBuffer, XmlBufferFree> buffer(xmlBufferCreate());
    if (!buffer)
        throw CMemFullError::GetSafeError(__FILE__, __LINE__);
    std::unique_ptr<xmlDoc, XmlDocFree> scratch;
    xmlNodePtr node = child;
    // Other node types, such as text, are saved straight from the result tree without a copy.
    if (child->type == XML_ELEMENT_NODE)
    {
        // Copied on its own so that the namespaces it uses from enclosing
        // elements are declared in the entry.
        scratch.reset(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
        node = scratch ? xmlDocCopyNode(child, scratch.get(), 1) : nullptr;
        if (!node)
            throw CMemFullError::GetSafeError(__FILE__, __LINE__);
        xmlDocSetRootElement(scratch.get(), node);
    }
    // No declaration here, because WriteZipPackage puts kEntryDeclaration in front of the bytes.
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_NO_DECL);
    if (!save)
        throw CMemFullError::GetSafeError(__FILE__, __LINE__);
    xmlSaveTree(save, node);
    // Closing flushes what the save context still holds, so it has to come before the buffer is
    // read.
    xmlSaveClose(save);
    return utfstring(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                     static_cast<size_t>(xmlBufferLength(buffer.get())));
}

// Follows links and needs the path to exist. Any failure gives an empty string, with the reason
// left in errno for the caller.
std::string RealPath(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// The copy attribute's file, with "./" standing for the resources folder;
// it must lie inside that folder once links are followed.
std::string ResolveCopyPath(const utfstring& copy, const OsString& resourcesFolder)
{
    const std::string folder = OsToNarrow(resourcesFolder);
    std::string path;
    // Replaces "./" wherever it occurs, not just at the start, and adds no separator. With the
    // folder "/res/", "./Templates/logo.png" becomes "/res/Templates/logo.png".
    for (size_t at = 0; at < copy.size();)
    {
        if (copy.compare(at, 2, "./") == 0)
        {
            path += folder;
            at += 2;
        }
        else
            path += copy[at++];
    }
    const std::string root = RealPath(folder);
    if (root.empty())
        ThrowRefused("copy outside the resources folder", copy);
    // The closing slash keeps a neighbour such as "/res2/a" from matching the root "/res". The
    // root "/" already has it; a second one would match no resolved path.
    const std::string prefix = root == "/" ? root : root + "/";
    const std::string file = RealPath(path);
    if (file.empty())
    {
        // A file that is missing is named only when it would lie inside the
        // folder; anything else is refused without a word about it.
        const int code = CurrentErrno(ENOENT);
        // The code was taken first, since the calls below may change errno. A missing file cannot
        // be resolved, so the paths are compared as text, against both the resolved root and the
        // folder as given, which differ when the folder is reached through a link.
        std::error_code ignored;
        const std::string wanted = std::filesystem::absolute(path, ignored).lexically_normal().string();
        std::string given = std::filesystem::absolute(folder, ignored).lexically_normal().string();
        if (given.empty() || given.back() != '/')
            given += '/';
        if (wanted.compare(0, prefix.size(), prefix) != 0 && wanted.compare(0, given.size(), given) != 0)
            ThrowRefused("copy outside the resources folder", copy);
        g_theLog.Log(kLogError, "WriteZipPackage: %hs could not be read errno=%d\n", path.c_str(), code);
        throw new CReadError(Utf8ToOs(path), code, __FILE__, __LINE__);
    }
    // The folder itself is refused as well, since "/res" does not begin with "/res/".
    if (file.compare(0, prefix.size(), prefix) != 0)
        ThrowRefused("copy outside the resources folder", copy);
    // The resolved path is returned, so the caller opens the very path that was compared.
    return file;
}

// Writes one entry at a time into an archive it does not own. It keeps a reference to the archive
// path for error reports, so that string must outlive it.
class EntryWriter
{
public:
    EntryWriter(zipFile zip, const OsString& archivePath) : m_zip(zip), m_archivePath(archivePath) {}

    void Open(const utfstring& name)
    {
        // Zeroed, so no clock time goes into the entry.
        zip_fileinfo info{};
        errno = 0;
        if (zipOpenNewFileInZip64(m_zip, name.c_str(), &info, nullptr, 0, nullptr, 0, " ", Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
            ThrowArchiveWrite(m_archivePath, CurrentErrno(EIO));
    }
    void Write(const void* data, size_t size)
    {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0)
        {
            // minizip takes the length as an unsigned int, so large data goes out in pieces of at
            // most 1 MiB: 2,500,000 bytes become 1,048,576, 1,048,576 and 402,848. Size 0 writes
            // nothing.
            const unsigned chunk = static_cast<unsigned>(std::min<size_t>(size, 1u << 20));
            errno = 0;
            if (zipWriteInFileInZip(m_zip, bytes, chunk) != ZIP_OK)
                ThrowArchiveWrite(m_archivePath, CurrentErrno(EIO));
            bytes += chunk;
            size -= chunk;
        }
    }
    void Close()
    {
        errno = 0;
        if (zipCloseFileInZip(m_zip) != ZIP_OK)
            ThrowArchiveWrite(m_archivePath, CurrentErrno(EIO));
    }

private:
    zipFile m_zip;
    const OsString& m_archivePath;
};

// Streams the file through a fixed buffer, so its size does not matter for memory. The entry must
// already be open; an empty file leaves it empty.
void CopyFileIntoEntry(EntryWriter& entry, const std::string& path)
{
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info
    {
    };
    // The first failing check sets the code. Whatever opens but is no regular file is reported as
    // EISDIR.
    int code = 0;
    if (file.Get() < 0)
        code = errno;
    else if (fstat(file.Get(), &info) != 0)
        code = errno;
    else if (!S_ISREG(info.st_mode))
        code = EISDIR;
    if (code != 0)
    {
        g_theLog.Log(kLogError, "WriteZipPackage: %hs could not be read errno=%d\n", path.c_str(), code);
        throw new CReadError(Utf8ToOs(path), code, __FILE__, __LINE__);
    }
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = read(file.Get(), buffer, sizeof buffer);
        // A signal interrupted the read before any data came; it is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            // Saved before logging, which might change errno.
            code = errno;
            g_theLog.Log(kLogError, "WriteZipPackage: %hs could not be read errno=%d\n", path.c_str(), code);
            throw new CReadError(Utf8ToOs(path), code, __FILE__, __LINE__);
        }
        if (got == 0)
            break;
        entry.Write(buffer, static_cast<size_t>(got));
    }
}

} // namespace

utfstring GetZipEntryName(const CXmlNode& element)
{
    utfstring name;
    // Climbs from the element to its parents and puts each name in front: "document.xml", then
    // "word/document.xml", ending at a ZipPackage without a name. A File without a name attribute
    // yields an empty name, which IsSafeEntryName refuses.
    for (xmlNodePtr node = element.GetNode(); node && node->type == XML_ELEMENT_NODE; node = node->parent)
    {
        utfstring part;
        if (!CXmlElement::FromNode(CXmlNode(node)).GetAttribute(L"name", part))
            break;
        name = name.empty() ? part : part + "/" + name;
    }
    return name;
}

void WriteZipPackage(const CXmlDoc& result, const OsString& path)
{
    const CSettingsAccess& settings = GetSettingsAccess();
    // Without a resourcesFolder function the folder is empty. Then each copy attribute is refused,
    // while entries made from child nodes still work.
    WriteZipPackage(result, path, settings.resourcesFolder ? settings.resourcesFolder() : OsString());
}

void WriteZipPackage(const CXmlDoc& result, const OsString& path, const OsString& resourcesFolder)
{
    // Declared before the archive, so that on an exception the archive handle is closed before the
    // target is destroyed.
    CReplacingFile target;
    if (const int error = target.Create(path))
        ThrowArchiveWrite(path, error);
    errno = 0;
    ZipArchive archive(zipOpen64(target.TempPath().c_str(), APPEND_STATUS_CREATE));
    if (!archive.Get())
        ThrowArchiveWrite(path, CurrentErrno(EIO));

    EntryWriter entry(archive.Get(), path);
    const CXmlNodeList files = result.SelectNodes(L"/ZipPackage//File");
    for (int index = 0; index < files.GetCount(); ++index)
    {
        const CXmlElement file = CXmlElement::FromNode(files.GetItem(index));
        const utfstring name = GetZipEntryName(file);
        // The first child of whatever type counts, so white space in front of an element would
        // become the content.
        xmlNodePtr child = file.GetNode()->children;
        utfstring copy;
        // A child takes precedence over copy. An element with neither is skipped before its name
        // is checked, so it raises no error.
        if (!child && !file.GetAttribute(L"copy", copy))
            continue;
        if (!IsSafeEntryName(name))
            ThrowRefused("entry name", name);
        if (child)
        {
            // Serialised before the entry is opened, so a failure here leaves no half-written
            // entry; the copy path below is resolved early for the same reason.
            const utfstring bytes = SerialiseFirstChild(child);
            entry.Open(name);
            entry.Write(kEntryDeclaration.data(), kEntryDeclaration.size());
            entry.Write(bytes.data(), bytes.size());
            entry.Close();
        }
        else
        {
            const std::string source = ResolveCopyPath(copy, resourcesFolder);
            entry.Open(name);
            CopyFileIntoEntry(entry, source);
            entry.Close();
        }
    }
    // Closing writes the central directory, without which readers cannot find the entries.
    // Committing earlier would put an incomplete archive in place.
    errno = 0;
    if (!archive.Close())
        ThrowArchiveWrite(path, CurrentErrno(EIO));
    if (const int error = target.Commit())
        ThrowArchiveWrite(path, error);
}
