#pragma once
// The page setup of a site map: ten numbers kept for a print or page-layout
// feature (nothing interprets them) and the size of the map's drawing, which
// the saving and drawing of maps keep up to date. Stored with the document.
#include "Foundation/Archive/PersistentObj.h"
#include "Platform/WinPort.h"

#include <array>
#include <cstdint>
#include <memory>

class CPageSetup : public CPersistentObj
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("PSup");
    static constexpr uint16_t kSchema = 2;

    CPageSetup() = default;

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }

    // Replaces the drawing size by a rectangle of four zeros and returns it.
    RECT* ResetDrawingSize();
    // Grows the drawing size to at least width by height; nothing when there
    // is no drawing size.
    void ExtendDrawingSize(int64_t width, int64_t height);
    const RECT* GetDrawingSize() const { return m_drawingSize.get(); }

    // Value 0 is not stored; values 1, 2 and 4 to 9 are stored as 16 bits
    // (read back into the low 16 bits), value 3 as 32 bits.
    int32_t m_value0 = 1;
    int32_t m_value1 = 1;
    int32_t m_value2 = 1;
    int64_t m_value3 = -2;
    std::array<int32_t, 6> m_values4to9 = {1, 0, 5, 2, 0, 4};

private:
    void ReadValues(CObjIStream& in);

    std::unique_ptr<RECT> m_drawingSize;
};
