#pragma once
// STAND-IN, until the drawing layer is built: the smallest image record the
// web's status images and MIME-type icons need. A record holds a drawn image
// (shared: a copy refers to the same image), the path it was loaded from and
// the path of its sibling ".svg" file when there is one.
#include "Foundation/BitmapFile.h"
#include "Foundation/StringTypes.h"

class CDrawBitmap
{
public:
    CDrawBitmap() = default;
    CDrawBitmap(const CDrawBitmap& other);
    CDrawBitmap& operator=(const CDrawBitmap& other);
    CDrawBitmap(CDrawBitmap&& other) noexcept;
    CDrawBitmap& operator=(CDrawBitmap&& other) noexcept;
    ~CDrawBitmap() { Release(); }

    // Loads the PNG file at the resource path (inside the application's
    // graphics folder when the flag is set) and notes the sibling ".svg"
    // file when one exists. A file that cannot be read leaves the image
    // empty; the paths are kept either way.
    void LoadResourceBitmap(const OsString& resourcePath, bool inGraphicsFolder);
    // Releases the image and forgets both paths.
    void Release();

    bool IsEmpty() const { return m_image == nullptr; }

    DrawnImage* m_image = nullptr;
    OsString m_resourcePath;
    OsString m_svgPath;
};
