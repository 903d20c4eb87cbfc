#include "Foundation/Text/BlockText.h"

#include <algorithm>

namespace
{
// Blocks start small, so that a short text takes little, and double up to
// a size where a block's allocation is rare.
constexpr size_t kFirstBlockBytes = 16 * 1024;
constexpr size_t kLargestBlockBytes = 4 * 1024 * 1024;
} // namespace

void CBlockText::Append(std::string_view text)
{
    while (!text.empty())
    {
        if (m_blocks.empty() || m_blocks.back().size() == m_blocks.back().capacity())
        {
            const size_t bytes = m_blocks.empty()
                                     ? kFirstBlockBytes
                                     : std::min(2 * m_blocks.back().capacity(), kLargestBlockBytes);
            m_blocks.emplace_back().reserve(bytes);
        }
        std::string& block = m_blocks.back();
        const size_t part = std::min(text.size(), block.capacity() - block.size());
        block.append(text.substr(0, part));
        text.remove_prefix(part);
        m_size += part;
    }
}

void CBlockText::Clear()
{
    std::vector<std::string>().swap(m_blocks);
    m_size = 0;
}

void CBlockText::AppendTo(std::string& out) const
{
    out.reserve(out.size() + m_size);
    for (const std::string& block : m_blocks)
        out += block;
}
