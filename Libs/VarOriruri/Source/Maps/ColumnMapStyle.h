#pragma once
// The settings the isometric and grid styles share after the base style:
// the frame width of the pictures, the shadow or tile layers, the column
// width and the column spacing, stored in this order (the first two from
// schema 2, the others from schema 4) and bound to the settings store.
#include "Maps/MapStyle.h"

class CColumnMapStyle : public CMapStyle
{
public:
    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    void LoadPrefs() override;
    void SavePrefs() override;

    CPrefsLong border{L"border"};
    CPrefsLong shadow{L"shadow"};
    CPrefsLong ColWidth{L"ColWidth"};
    CPrefsLong ColSpacing{L"ColSpacing"};

protected:
    // The defaults and the class name the reading and writing log.
    CColumnMapStyle(const char* className, int64_t border, int64_t shadow, int64_t colWidth,
                    int64_t colSpacing);
    CColumnMapStyle(const CColumnMapStyle& other);

private:
    const char* m_className;
};
