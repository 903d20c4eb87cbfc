#pragma once
// Image files: a bitmap file loads a PNG or JPEG file into a drawn image, or
// writes an image (or the current contents of a bitmap context) to a file.
// It lives for one load or one save. An image it loaded is the caller's once
// taken with DetachImage; an image or context it wraps is only borrowed.
#include "Drawing/DrawnImage.h"
#include "Platform/StringTypes.h"

#include <cstdio>
#include <string>

class CBitmapFile
{
public:
    CBitmapFile() = default;
    explicit CBitmapFile(DrawnCanvas* canvas) : m_canvas(canvas) {}
    explicit CBitmapFile(DrawnImage* image) : m_image(image) {}
    // Releases a loaded image that was not taken.
    virtual ~CBitmapFile();

    CBitmapFile(const CBitmapFile&) = delete;
    CBitmapFile& operator=(const CBitmapFile&) = delete;

    // Reads the file as PNG when its path contains ".png", else as JPEG when
    // it contains ".jpeg" or ".jpg" (case-sensitive); any other name throws
    // CInternalError 0xE000A. A file that cannot be read or decoded gives no
    // image and no error.
    virtual void Load(const OsString& path);
    // Writes the file through WriteImage; the previous file at the path
    // stays until the new one is complete. A file that cannot be made or
    // written throws CWriteError with the path (logged).
    virtual void Save(const OsString& path);
    // Writes the image's bytes to the open file; the base class knows no
    // format and throws CWriteError 0xE000A.
    virtual void WriteImage(FILE* file);

    // The loaded image, now the caller's; none when there is none.
    DrawnImage* DetachImage();
    DrawnImage* GetImage() const { return m_image; }

protected:
    // The image to write: the held image, else a snapshot of the canvas
    // (released by the caller), else none.
    DrawnImage* ImageToWrite(bool& isSnapshot) const;
    const OsString& SavePath() const { return m_savePath; }

private:
    DrawnImage* m_image = nullptr;
    bool m_ownsImage = false;
    DrawnCanvas* m_canvas = nullptr;
    OsString m_savePath;
};

// Writes PNG files.
class CPngFile : public CBitmapFile
{
public:
    using CBitmapFile::CBitmapFile;
    // Throws CWriteError when the image cannot be encoded or written.
    void WriteImage(FILE* file) override;
};

// The image encoded as PNG; false (and no bytes) when it cannot be encoded.
bool EncodePng(DrawnImage* image, std::string& bytes);

// Saves the image as a PNG file under the path with ".png" appended; throws
// CWriteError as CBitmapFile::Save does, also when there is no image.
void SavePngFile(DrawnImage* image, const wchar_t* path);
