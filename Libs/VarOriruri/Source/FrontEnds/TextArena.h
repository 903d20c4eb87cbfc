#pragma once
// Stable zero-terminated copies of many short texts (a scanner's token
// values), packed into large blocks: a copy costs its bytes and one more,
// not a string object each, and stays valid as long as the arena.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class CTextArena
{
public:
    const char* Keep(std::string_view text);

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = 0;
    size_t m_size = 0;
};
