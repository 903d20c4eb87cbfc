#include "Crawl/ImageFilesWriter.h"

#include "Crawl/Web.h"

#include <system_error>

CImageFilesWriter::CImageFilesWriter(const OsString& folder) : m_files(CollectImageFiles(folder))
{
    if (m_files.empty())
        return;
    try
    {
        m_thread = std::jthread([this] { WriteImageFiles(m_files); });
    }
    catch (const std::system_error&)
    {
        // Without a thread they are written here.
        WriteImageFiles(m_files);
    }
}

CImageFilesWriter::~CImageFilesWriter() = default;
