#pragma once
// An image the maps draw: the image itself (shared: a copy refers to the same
// image), the path it was loaded from and the path of its ".svg" twin when
// one exists beside it, which vector output embeds in place of the image.
#include "Drawing/DrawnImage.h"
#include "Platform/StringTypes.h"

#include <cstdint>

class CDrawBitmap
{
public:
    CDrawBitmap() = default;
    CDrawBitmap(const CDrawBitmap& other);
    CDrawBitmap& operator=(const CDrawBitmap& other);
    CDrawBitmap(CDrawBitmap&& other) noexcept;
    CDrawBitmap& operator=(CDrawBitmap&& other) noexcept;
    ~CDrawBitmap() { Release(); }

    // Loads the PNG or JPEG file at the path (inside the settings' graphics
    // folder when the flag is set) and notes the ".svg" file of the same
    // name when it exists. A file that cannot be read leaves the image
    // empty; a name of another kind is logged. The path is kept either way.
    void LoadResourceBitmap(const OsString& resourcePath, bool inGraphicsFolder);
    // Releases the image and forgets both paths.
    void Release();

    bool IsEmpty() const { return m_image == nullptr; }
    // The image's width and height in pixels; 0 by 0 without an image.
    void GetSize(int64_t& width, int64_t& height) const;

    DrawnImage* m_image = nullptr;
    OsString m_resourcePath;
    OsString m_svgPath;
};
