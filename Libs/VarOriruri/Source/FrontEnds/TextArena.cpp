/*
 * Copies go one behind another into blocks that are never resized, so earlier pointers stay valid.
 */
#include "FrontEnds/TextArena.h"

#include <algorithm>
#include <cstring>

const char* CTextArena::Keep(std::string_view text)
{
    constexpr size_t kBlockSize = 16384;
    const size_t length = text.size();
    if (m_blocks.empty() || m_size - m_used < length + 1)
    {
        // A text of 20000 bytes gets a block of 20001, terminator included.
        m_size = std::max(kBlockSize, length + 1);
        m_blocks.push_back(std::make_unique<char[]>(m_size));
        m_used = 0;
    }
    char* copy = m_blocks.back().get() + m_used;
    if (length != 0)
        std::memcpy(copy, text.data(), length);
    copy[length] = '\0';
    m_used += length + 1;
    return copy;
}
