#pragma once
// A long text written at its end, kept in blocks that never move: appending
// never copies what is written before, and each byte's memory is touched
// once. A string doubled as it grows copies its text again at every
// doubling, and has the old and the new copy at once; for a site map's
// drawing of megabytes, the page faults of the copies took longer than
// writing the drawing.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CBlockText
{
public:
    void Append(std::string_view text);
    void Append(char c) { Append(std::string_view(&c, 1)); }
    // The whole text's length.
    size_t Size() const { return m_size; }
    // Forgets the text and gives its memory back.
    void Clear();
    // The text's parts, in order; together they are the text.
    const std::vector<std::string>& Blocks() const { return m_blocks; }
    // Appends the whole text to out.
    void AppendTo(std::string& out) const;

private:
    std::vector<std::string> m_blocks;
    size_t m_size = 0;
};
