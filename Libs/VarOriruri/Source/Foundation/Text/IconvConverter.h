#pragma once
// One iconv conversion, owned for its lifetime.
#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

// The name glibc's iconv gives the engine's wide form (32-bit host-order code points).
inline constexpr const char* kWideCharsetName = "WCHAR_T";

class CIconvConverter
{
public:
    // What happens to input that the source charset cannot decode, or that the
    // target cannot hold.
    enum class Invalid
    {
        Replace, // write U+FFFD (target UTF-8 or wide) and go on
        Discard, // drop it and go on
    };

    CIconvConverter(const char* from, const char* to);
    ~CIconvConverter();
    CIconvConverter(const CIconvConverter&) = delete;
    CIconvConverter& operator=(const CIconvConverter&) = delete;

    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; unitSize is the width of one source unit,
    // skipped past an invalid sequence. Output bytes are appended to out.
    void Convert(std::string_view input, size_t unitSize, Invalid invalid, std::string& out);

    // Converts with a fresh converter; empty when the pair cannot be opened.
    static std::string Run(const char* from, const char* to, std::string_view input, size_t unitSize,
                           Invalid invalid);

private:
    void AppendReplacement(std::string& out) const;

    iconv_t m_cd;
    bool m_toWide;
    bool m_toUtf8;
};
