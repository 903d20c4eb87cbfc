/*
 * Keeps the page setup values and the drawing size, and stores them with the document. ReadValues
 * holds the part common to both stored layouts, and Read deals with what surrounds it. Its order
 * must stay that of Write.
 */
#include "Maps/PageSetup.h"

#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"

#include <algorithm>

namespace
{
// A 16-bit stored value replaces only the low half of its field.
void ReadLow16(CObjIStream& in, int32_t& field)
{
    const uint16_t low = static_cast<uint16_t>(in.ReadShort());
    // A field of 1 that meets a stored -1 becomes 65535, not -1, because the upper half stays
    // zero.
    field = static_cast<int32_t>((static_cast<uint32_t>(field) & 0xFFFF0000u) | low);
}
} // namespace

RECT* CPageSetup::ResetDrawingSize()
{
    m_drawingSize = std::make_unique<RECT>(RECT{0, 0, 0, 0});
    return m_drawingSize.get();
}

void CPageSetup::ExtendDrawingSize(int64_t width, int64_t height)
{
    if (!m_drawingSize)
        return;
    // Each side grows on its own and never shrinks: 300 by 100 extended by 200 by 150 gives 300 by
    // 150.
    m_drawingSize->right = std::max(m_drawingSize->right, width);
    m_drawingSize->bottom = std::max(m_drawingSize->bottom, height);
}

void CPageSetup::Write(CObjOStream& out)
{
    out.WriteShort(static_cast<int16_t>(m_value1));
    out.WriteShort(static_cast<int16_t>(m_value2));
    out.WriteLong(static_cast<long>(m_value3));
    for (const int32_t value : m_values4to9)
        out.WriteShort(static_cast<int16_t>(value));
    // A missing drawing size is written as zeros and so comes back as an existing zero rectangle,
    // which ExtendDrawingSize can then grow.
    out.WriteRect(m_drawingSize ? *m_drawingSize : RECT{0, 0, 0, 0});
    // Two empty reserved blocks.
    out.WriteZero();
    out.WriteZero();
}

void CPageSetup::ReadValues(CObjIStream& in)
{
    ReadLow16(in, m_value1);
    ReadLow16(in, m_value2);
    m_value3 = in.ReadLong();
    for (int32_t& value : m_values4to9)
        ReadLow16(in, value);
    m_drawingSize = std::make_unique<RECT>(in.ReadRect());
}

void CPageSetup::Read(CObjIStream& in)
{
    const uint16_t schema = in.GetStoredSchema(this);
    if (schema == 1)
    {
        // The first layout began with three texts and four numbers that no
        // longer mean anything.
        for (int i = 0; i < 3; ++i)
            in.ReadString();
        for (int i = 0; i < 4; ++i)
            in.ReadShort();
        ReadValues(in);
    }
    else if (schema >= 2)
    {
        ReadValues(in);
        // Passes over the two reserved blocks that Write puts at the end, so that the stream
        // stands behind this object.
        in.SkipBlock();
        in.SkipBlock();
    }
}

static CPersistentClass<CPageSetup> s_pageSetupClass;
