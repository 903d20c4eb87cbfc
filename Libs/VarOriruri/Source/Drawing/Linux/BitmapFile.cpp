// Bitmap files over cairo's PNG reader and writer and libjpeg's decoder.
#include "Drawing/BitmapFile.h"

#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/Files/ReplacingFile.h"
#include "Foundation/Text/TextConversion.h"

#include <cairo.h>
#include <jpeglib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// The largest side cairo's image surfaces accept.
constexpr JDIMENSION kMaxImageSide = 32767;

struct FileCloser
{
    // The unique_ptr calls this only for a file that is not null, so fclose needs no check here.
    void operator()(FILE* file) const { fclose(file); }
};
using FilePointer = std::unique_ptr<FILE, FileCloser>;

cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length)
{
    FILE* file = static_cast<FILE*>(closure);
    // With an item size of 1 fwrite returns the bytes written, so a short write is told from a
    // full one; the error status makes cairo give up and return it to WriteImage.
    return fwrite(data, 1, length, file) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

DrawnImage* LoadPng(const std::string& path)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    // cairo reports failure through an error surface rather than null, so the status decides, and
    // the failed surface is still destroyed.
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS)
        return image;
    cairo_surface_destroy(image);
    return nullptr;
}

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back into DecodeJpeg.
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf resume;
};

void OnJpegError(j_common_ptr decoder)
{
    // The cast holds because manager is the first member of JpegErrors, so decoder->err is also
    // the address of the whole struct.
    std::longjmp(reinterpret_cast<JpegErrors*>(decoder->err)->resume, 1);
}

// libjpeg's default handler prints its messages to stderr; this one drops them.
void IgnoreJpegMessage(j_common_ptr) {}

// Decodes into the surface, which DecodeJpeg creates once the size is known;
// false when the file is no usable JPEG. Nothing with a destructor lives
// between setjmp and a longjmp back to it.
bool DecodeJpeg(FILE* file, cairo_surface_t** surface)
{
    jpeg_decompress_struct decoder;
    JpegErrors errors;
    // jpeg_std_error fills in all the handlers, so the two replacements must follow it, and the
    // jump target must be set before the first libjpeg call that can fail.
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.output_message = IgnoreJpegMessage;
    // Zero on the first pass; OnJpegError comes back here with 1, whichever libjpeg call failed.
    if (setjmp(errors.resume))
    {
        jpeg_destroy_decompress(&decoder);
        return false;
    }
    jpeg_create_decompress(&decoder);
    jpeg_stdio_src(&decoder, file);
    jpeg_read_header(&decoder, TRUE);
    decoder.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decoder);
    // Checked before the surface exists: the loop below reads exactly three bytes a pixel.
    if (decoder.output_width == 0 || decoder.output_height == 0 || decoder.output_width > kMaxImageSide ||
        decoder.output_height > kMaxImageSide || decoder.output_components != 3)
    {
        jpeg_destroy_decompress(&decoder);
        return false;
    }
    *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(decoder.output_width),
                                          static_cast<int>(decoder.output_height));
    // The failed surface stays in the caller's pointer, and LoadJpeg destroys it.
    if (cairo_surface_status(*surface) != CAIRO_STATUS_SUCCESS)
    {
        jpeg_destroy_decompress(&decoder);
        return false;
    }
    // cairo requires a flush before its pixels are touched directly and mark_dirty afterwards.
    cairo_surface_flush(*surface);
    unsigned char* pixels = cairo_image_surface_get_data(*surface);
    const int stride = cairo_image_surface_get_stride(*surface);
    // The row belongs to the decoder's image pool, so it is freed with the decoder, also after an
    // error jump.
    JSAMPARRAY row = (*decoder.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&decoder), JPOOL_IMAGE,
                                                  decoder.output_width * 3, 1);
    while (decoder.output_scanline < decoder.output_height)
    {
        // Read before jpeg_read_scanlines, which advances output_scanline.
        const JDIMENSION y = decoder.output_scanline;
        jpeg_read_scanlines(&decoder, row, 1);
        // Multiplied as size_t because at 32767 by 32767 pixels the offset passes 4 billion, too
        // much for an int.
        auto* target =
            reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride));
        for (JDIMENSION x = 0; x < decoder.output_width; ++x)
        {
            const JSAMPLE* rgb = row[0] + 3 * x;
            // Each pixel is one native 32-bit value: red 0x12, green 0x34 and blue 0x56 give
            // 0xFF123456.
            target[x] = 0xFF000000u | (static_cast<uint32_t>(rgb[0]) << 16) |
                        (static_cast<uint32_t>(rgb[1]) << 8) | rgb[2];
        }
    }
    cairo_surface_mark_dirty(*surface);
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    return true;
}

DrawnImage* LoadJpeg(const std::string& path)
{
    const FilePointer file(fopen(path.c_str(), "rb"));
    if (!file)
        return nullptr;
    // Kept here rather than in DecodeJpeg, so that a surface made before an error jump can still
    // be destroyed.
    cairo_surface_t* surface = nullptr;
    if (DecodeJpeg(file.get(), &surface))
        return surface;
    if (surface)
        cairo_surface_destroy(surface);
    return nullptr;
}
} // namespace

CBitmapFile::~CBitmapFile()
{
    if (m_ownsImage)
        ReleaseImage(m_image);
}

// Ownership of an owned image passes to the caller, who must release it; a second call returns
// null.
DrawnImage* CBitmapFile::DetachImage()
{
    m_ownsImage = false;
    return std::exchange(m_image, nullptr);
}

void CBitmapFile::Load(const OsString& path)
{
    if (m_ownsImage)
        ReleaseImage(m_image);
    // Cleared before anything below can throw, so the destructor never releases the old image
    // twice.
    m_image = nullptr;
    m_ownsImage = false;
    const std::string narrow = OsToNarrow(path);
    if (narrow.find(".png") != std::string::npos)
        m_image = LoadPng(narrow);
    else if (narrow.find(".jpeg") != std::string::npos || narrow.find(".jpg") != std::string::npos)
        m_image = LoadJpeg(narrow);
    else
        throw new CInternalError(kErrInternal, __FILE__, __LINE__);
    // A file that cannot be read or decoded leaves no image and raises nothing; only an unknown
    // extension throws.
    m_ownsImage = m_image != nullptr;
}

// The loaded or given image comes before the canvas. When isSnapshot is true the caller holds an
// extra reference to the canvas's own surface, not a copy, and must destroy it.
DrawnImage* CBitmapFile::ImageToWrite(bool& isSnapshot) const
{
    isSnapshot = false;
    if (m_image)
        return m_image;
    if (!m_canvas)
        return nullptr;
    cairo_surface_t* target = cairo_get_target(m_canvas);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    cairo_surface_flush(target);
    isSnapshot = true;
    return cairo_surface_reference(target);
}

void CBitmapFile::WriteImage(FILE*)
{
    throw new CWriteError(m_savePath, kErrInternal, __FILE__, __LINE__);
}

// Writes to the temporary path first and commits only after the data is flushed and the file
// closed without error; failures leave as a CError pointer.
void CBitmapFile::Save(const OsString& path)
{
    try
    {
        CReplacingFile replacing;
        // Stays EINVAL when Create throws before returning a code.
        int error = EINVAL;
        // Declared after replacing, so an exception closes the file before the replacement is torn
        // down.
        FilePointer file;
        try
        {
            error = replacing.Create(path);
            if (error == 0)
                file.reset(fopen(replacing.TempPath().c_str(), "wb"));
            if (error == 0 && !file)
                error = errno;
        }
        catch (const std::range_error&)
        {
            // A path that is no valid text cannot be opened.
        }
        if (!file)
        {
            g_theLog.Log(kLogError, "CFileHandle::fopen %ls failed %d\n", path.c_str(), error);
            throw new CWriteError(path, error, __FILE__, __LINE__);
        }
        // WriteImage receives only the stream and takes the path for its errors from here.
        m_savePath = path;
        WriteImage(file.get());
        m_savePath.clear();
        const bool written = fflush(file.get()) == 0 && !ferror(file.get());
        // Saved before fclose can change errno; EIO stands in when errno is zero.
        const int writeError = written ? 0 : errno ? errno : EIO;
        // release() keeps the deleter from closing twice, and fclose comes first in the test so
        // that it runs even after a failed write.
        if (fclose(file.release()) != 0 || !written)
            throw new CWriteError(path, writeError ? writeError : errno, __FILE__, __LINE__);
        if (const int commitError = replacing.Commit())
            throw new CWriteError(path, commitError, __FILE__, __LINE__);
    }
    catch (CError*)
    {
        m_savePath.clear();
        g_theLog.Log(kLogError, "CBitmapFile::Save failed\n");
        throw;
    }
}

void CPngFile::WriteImage(FILE* file)
{
    bool isSnapshot = false;
    DrawnImage* image = ImageToWrite(isSnapshot);
    if (!image)
        throw new CWriteError(SavePath(), EINVAL, __FILE__, __LINE__);
    const cairo_status_t status = cairo_surface_write_to_png_stream(image, WriteToFile, file);
    // Released before the status check, so the throw below cannot leak the reference.
    if (isSnapshot)
        cairo_surface_destroy(image);
    if (status != CAIRO_STATUS_SUCCESS)
        throw new CWriteError(SavePath(), ferror(file) && errno ? errno : EIO, __FILE__, __LINE__);
}

namespace
{
cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
} // namespace

// On failure bytes is left empty, never holding part of a PNG.
bool EncodePng(DrawnImage* image, std::string& bytes)
{
    bytes.clear();
    if (image && cairo_surface_write_to_png_stream(image, AppendToString, &bytes) == CAIRO_STATUS_SUCCESS)
        return true;
    bytes.clear();
    return false;
}

void SavePngFile(DrawnImage* image, const wchar_t* path)
{
    // The extension is always appended: "map" becomes "map.png", and a null path becomes ".png".
    const OsString target = OsString(path ? path : L"") + L".png";
    CPngFile(image).Save(target);
}
