#pragma once
// Image files of drawn images. A drawn image is a cairo image surface of
// the drawing layer; a bitmap file is built around one and writes it out.
#include "Foundation/StringTypes.h"

struct _cairo_surface;
using DrawnImage = _cairo_surface;

class CBitmapFile
{
public:
    // Releases the image when the object owns it.
    virtual ~CBitmapFile();

    CBitmapFile(const CBitmapFile&) = delete;
    CBitmapFile& operator=(const CBitmapFile&) = delete;

    // Writes the image as PNG to the path. Throws CWriteError with the path
    // when the file cannot be opened or written (a partly written file is
    // removed) or when there is no image.
    void Save(const wchar_t* path) const;

    DrawnImage* GetImage() const { return m_image; }

protected:
    CBitmapFile(DrawnImage* image, bool ownsImage) : m_image(image), m_ownsImage(ownsImage) {}

private:
    DrawnImage* m_image;
    bool m_ownsImage;
};

// A PNG file of an image it does not own.
class CPngFile : public CBitmapFile
{
public:
    explicit CPngFile(DrawnImage* image) : CBitmapFile(image, false) {}
};

// Saves the image as a PNG file under the path with ".png" appended; throws
// CWriteError as CBitmapFile::Save does.
void SavePngFile(DrawnImage* image, const wchar_t* path);
