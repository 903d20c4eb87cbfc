// Bitmap files over cairo's PNG writer.
#include "Foundation/BitmapFile.h"

#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/WinPort.h"

#include <cairo.h>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace
{

// Cairo calls this for each piece of encoded PNG data. A short count is reported as a write error,
// which comes back to Save as the status of the whole encoding.
cairo_status_t WriteToStream(void* closure, const unsigned char* data, unsigned int length)
{
    FILE* file = static_cast<FILE*>(closure);
    return fwrite(data, 1, length, file) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

CBitmapFile::~CBitmapFile()
{
    if (m_ownsImage && m_image)
        cairo_surface_destroy(m_image);
}

void CBitmapFile::Save(const wchar_t* path) const
{
    const OsString target = path ? path : L"";
    if (!m_image)
        throw new CWriteError(target, EINVAL, __FILE__, __LINE__);
    FILE* file = nullptr;
    // EINVAL stays in place when OpenFile throws before it can return a code, so the error raised
    // below still carries one.
    int error = EINVAL;
    try
    {
        error = OpenFile(&file, target.c_str(), L"wb");
    }
    catch (const std::range_error&)
    {
        // A path that is no valid text cannot be opened.
    }
    if (!file)
    {
        g_theLog.Log(kLogError, "CFileHandle::fopen %ls failed %d\n", target.c_str(), error);
        throw new CWriteError(target, error, __FILE__, __LINE__);
    }
    const cairo_status_t status = cairo_surface_write_to_png_stream(m_image, WriteToStream, file);
    // The write error is picked up before fclose, which can change errno. Closing flushes buffered
    // data, so a full disk may show up only there, and a failed close counts as a failed save.
    const int writeError = ferror(file) ? errno : 0;
    const bool closed = fclose(file) == 0;
    if (status != CAIRO_STATUS_SUCCESS || !closed)
    {
        const int code = writeError ? writeError : !closed ? errno : EIO;
        // The half-written file is removed only after the code is fixed, as the deletion may alter
        // errno.
        DeleteFile(target.c_str());
        throw new CWriteError(target, code, __FILE__, __LINE__);
    }
}

void SavePngFile(DrawnImage* image, const wchar_t* path)
{
    const OsString target = OsString(path ? path : L"") + L".png";
    CPngFile(image).Save(target.c_str());
}
