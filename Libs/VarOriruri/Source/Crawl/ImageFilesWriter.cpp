#include "Crawl/ImageFilesWriter.h"

#include "Crawl/Web.h"
#include "Foundation/LogContext.h"

#include <system_error>

CImageFilesWriter::CImageFilesWriter(const OsString& folder) : m_files(CollectImageFiles(folder))
{
    if (m_files.empty())
        return;
    try
    {
        m_thread = std::jthread(
            [this]
            {
                // Nothing may leave the thread: out of memory ends the writing.
                try
                {
                    WriteImageFiles(m_files);
                }
                catch (...)
                {
                    g_theLog.Log(kLogError, "SaveImageFiles: the images could not all be written\n");
                }
            });
    }
    catch (const std::system_error&)
    {
        // Without a thread they are written here.
        WriteImageFiles(m_files);
    }
}

CImageFilesWriter::~CImageFilesWriter() = default;
