#include "Checking/TableCellHeaders.h"

#include "Checking/AttributeValues.h"
#include "Checking/XmlTreeWalk.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{

// A table larger than this many slots is not given header texts (the
// HTML Standard allows 1000 columns and 65534 rows; a hostile page could
// ask for both).
constexpr size_t kMaxSlots = 100000;
// Slots a cell looks through for headers in each direction.
constexpr size_t kMaxScan = 128;
constexpr long kMaxColspan = 1000;
constexpr long kMaxRowspan = 65534;

bool IsElementNamed(xmlNodePtr node, std::string_view name)
{
    return node && node->type == XML_ELEMENT_NODE && reinterpret_cast<const char*>(node->name) == name;
}

// A span attribute: the number when it is a valid one inside the bounds,
// else the default 1 (a rowspan of 0 reaches to the end of the table).
long Span(xmlNodePtr cell, const char* name, long maximum, long zeroValue)
{
    const utfstring text = GetNodeAttribute(cell, name);
    if (text.empty())
        return 1;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str())
        return 1;
    if (value == 0)
        return zeroValue;
    return std::clamp(value, 1L, maximum);
}

struct CCell
{
    xmlNodePtr m_element = nullptr;
    size_t m_x = 0;
    size_t m_y = 0;
    bool m_header = false;
    utfstring m_scope;
};

// HTML Standard, 4.9.12 "Processing model": forming a table. The rows are
// the table's own tr children and those of its thead, tbody and tfoot
// sections in document order (tfoot is not moved to the end: only the
// grid's neighbourhoods matter here).
class CTableGrid
{
public:
    explicit CTableGrid(xmlNodePtr table)
    {
        std::vector<xmlNodePtr> rows;
        for (xmlNodePtr child = table->children; child; child = child->next)
        {
            if (IsElementNamed(child, "tr"))
                rows.push_back(child);
            else if (IsElementNamed(child, "thead") || IsElementNamed(child, "tbody") ||
                     IsElementNamed(child, "tfoot"))
                for (xmlNodePtr row = child->children; row; row = row->next)
                    if (IsElementNamed(row, "tr"))
                        rows.push_back(row);
        }
        m_height = rows.size();
        for (size_t y = 0; y < rows.size() && !m_tooLarge; ++y)
            AddRow(rows[y], y);
    }

    bool TooLarge() const { return m_tooLarge; }
    const std::vector<CCell>& Cells() const { return m_cells; }

    // The cell covering the slot, or -1.
    long At(size_t x, size_t y) const
    {
        if (y >= m_slots.size() || x >= m_slots[y].size())
            return -1;
        return m_slots[y][x];
    }

private:
    void AddRow(xmlNodePtr row, size_t y)
    {
        size_t x = 0;
        for (xmlNodePtr child = row->children; child; child = child->next)
        {
            const bool header = IsElementNamed(child, "th");
            if (!header && !IsElementNamed(child, "td"))
                continue;
            while (At(x, y) >= 0)
                ++x;
            const long colspan = Span(child, "colspan", kMaxColspan, 1);
            const long rowspan =
                Span(child, "rowspan", kMaxRowspan, static_cast<long>(std::max<size_t>(m_height - y, 1)));
            const size_t width = static_cast<size_t>(colspan);
            const size_t height = std::min(static_cast<size_t>(rowspan), m_height - y);
            m_used += width * height;
            if (m_used > kMaxSlots)
            {
                m_tooLarge = true;
                return;
            }
            CCell cell;
            cell.m_element = child;
            cell.m_x = x;
            cell.m_y = y;
            cell.m_header = header;
            cell.m_scope = GetNodeAttribute(child, "scope");
            LowerAscii(cell.m_scope);
            const long index = static_cast<long>(m_cells.size());
            m_cells.push_back(std::move(cell));
            for (size_t dy = 0; dy < height; ++dy)
            {
                if (m_slots.size() <= y + dy)
                    m_slots.resize(y + dy + 1);
                std::vector<long>& slots = m_slots[y + dy];
                if (slots.size() < x + width)
                    slots.resize(x + width, -1);
                for (size_t dx = 0; dx < width; ++dx)
                    if (slots[x + dx] < 0)
                        slots[x + dx] = index;
            }
            x += width;
        }
    }

    size_t m_height = 0;
    size_t m_used = 0;
    bool m_tooLarge = false;
    std::vector<CCell> m_cells;
    std::vector<std::vector<long>> m_slots;
};

void Append(utfstring& text, const utfstring& part)
{
    if (part.empty())
        return;
    if (!text.empty())
        text += ' ';
    text += part;
}

// HTML Standard, 4.9.12.1 "Forming relationships between data cells and
// header cells", simplified: a cell with a headers attribute is labelled by
// the cells of its table with those ids (step 3); otherwise the header
// cells to its left (row headers, unless their scope is col or colgroup) and
// above it (column headers, unless their scope is row or rowgroup) label it,
// in the order met walking away from the cell (steps 4 and 5).
void AnnotateTable(xmlNodePtr table, const CellNameFunction& nameOf, size_t maxBytes)
{
    const CTableGrid grid(table);
    if (grid.TooLarge())
        return;
    const std::vector<CCell>& cells = grid.Cells();
    std::unordered_map<utfstring, long> ids;
    for (size_t i = 0; i < cells.size(); ++i)
        if (const utfstring id = GetNodeAttribute(cells[i].m_element, "id"); !id.empty())
            ids.emplace(id, static_cast<long>(i));
    std::unordered_map<long, utfstring> names;
    const auto nameOfCell = [&](long index) -> const utfstring&
    {
        auto found = names.find(index);
        if (found == names.end())
            found = names.emplace(index, nameOf(cells[static_cast<size_t>(index)].m_element)).first;
        return found->second;
    };
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const CCell& cell = cells[i];
        if (cell.m_header)
            continue;
        std::vector<long> headers;
        const auto add = [&headers, i](long index)
        {
            if (index >= 0 && index != static_cast<long>(i) &&
                std::find(headers.begin(), headers.end(), index) == headers.end())
                headers.push_back(index);
        };
        if (xmlHasProp(cell.m_element, reinterpret_cast<const xmlChar*>("headers")))
        {
            for (const utfstring& id : SplitOnWhiteSpace(GetNodeAttribute(cell.m_element, "headers")))
                if (const auto found = ids.find(id); found != ids.end())
                    add(found->second);
        }
        else
        {
            for (size_t x = cell.m_x, steps = 0; x-- > 0 && steps++ < kMaxScan;)
                if (const long index = grid.At(x, cell.m_y); index >= 0)
                {
                    const CCell& other = cells[static_cast<size_t>(index)];
                    if (other.m_header && other.m_scope != "col" && other.m_scope != "colgroup")
                        add(index);
                }
            for (size_t y = cell.m_y, steps = 0; y-- > 0 && steps++ < kMaxScan;)
                if (const long index = grid.At(cell.m_x, y); index >= 0)
                {
                    const CCell& other = cells[static_cast<size_t>(index)];
                    if (other.m_header && other.m_scope != "row" && other.m_scope != "rowgroup")
                        add(index);
                }
        }
        utfstring text;
        for (const long index : headers)
            Append(text, nameOfCell(index));
        if (text.size() > maxBytes)
        {
            // Cut at a whole UTF-8 character.
            size_t size = maxBytes;
            while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
                --size;
            text.resize(size);
        }
        if (!text.empty())
            xmlSetProp(cell.m_element, reinterpret_cast<const xmlChar*>("qvx-acc-cell-headers"),
                       reinterpret_cast<const xmlChar*>(text.c_str()));
    }
}

} // namespace

void AnnotateCellHeaders(xmlNodePtr root, const CellNameFunction& nameOf, size_t maxBytes)
{
    if (!root)
        return;
    for (xmlNodePtr node = root; node;)
    {
        if (IsElementNamed(node, "table"))
            AnnotateTable(node, nameOf, maxBytes);
        node = NextInDocumentOrder(node, root);
    }
}
