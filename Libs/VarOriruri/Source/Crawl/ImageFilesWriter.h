#pragma once
// Writes the crawl's image files (SaveImageFiles) on a thread of its own:
// the images are taken when it is made, on the calling thread, and encoding
// and writing them (each file written in full and synced before it replaces
// the last one) go on while the crawl runs. The destructor waits for the
// thread, so the files are there, as SaveImageFiles leaves them, once it
// returns.
#include "Drawing/DrawBitmap.h"
#include "Platform/StringTypes.h"

#include <thread>
#include <utility>
#include <vector>

class CImageFilesWriter
{
public:
    explicit CImageFilesWriter(const OsString& folder);
    ~CImageFilesWriter();
    CImageFilesWriter(const CImageFilesWriter&) = delete;
    CImageFilesWriter& operator=(const CImageFilesWriter&) = delete;

private:
    std::vector<std::pair<OsString, CDrawBitmap>> m_files;
    // After the files: it ends before they go.
    std::jthread m_thread;
};
