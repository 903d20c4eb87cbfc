/*
 * Converts bytes between two charsets through one iconv descriptor that is opened in the
 * constructor and closed in the destructor. Convert feeds the input to iconv in a loop, enlarging
 * the output when it is full and stepping over input that iconv rejects. Run wraps the whole
 * sequence for a single conversion.
 */
#include "Foundation/Text/IconvConverter.h"

#include <cerrno>
#include <cstring>

// iconv_open takes the target first, the reverse of this constructor. The target names are
// compared exactly, case included.
CIconvConverter::CIconvConverter(const char* from, const char* to)
    : m_cd(iconv_open(to, from)), m_toWide(std::strcmp(to, kWideCharsetName) == 0),
      m_toUtf8(std::strcmp(to, "UTF-8") == 0)
{
}

CIconvConverter::~CIconvConverter()
{
    if (IsOpen())
        iconv_close(m_cd);
}

// For a target other than these two nothing is written, so Replace then acts like Discard.
void CIconvConverter::AppendReplacement(std::string& out) const
{
    if (m_toUtf8)
        out.append("\xEF\xBF\xBD");
    else if (m_toWide)
    {
        const wchar_t fffd = 0xFFFD;
        out.append(reinterpret_cast<const char*>(&fffd), sizeof fffd);
    }
}

void CIconvConverter::Convert(std::string_view input, size_t unitSize, Invalid invalid, std::string& out)
{
    if (!IsOpen() || input.empty())
        return;
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    const size_t start = out.size();
    // Most text fits in twice its size (four times into wide form); grow on demand.
    size_t capacity = start + (m_toWide ? inLeft * 4 + 16 : inLeft * 2 + 16);
    out.resize(capacity);
    size_t written = start;

    for (;;)
    {
        char* outPtr = out.data() + written;
        size_t outLeft = capacity - written;
        // iconv moves in and inLeft past what it has converted even when it fails, so the next
        // turn resumes there. With no input left, null pointers ask for the flush instead.
        const size_t rc = iconv(m_cd, inLeft ? &in : nullptr, inLeft ? &inLeft : nullptr, &outPtr, &outLeft);
        // Kept as an offset because a resize may move the buffer.
        written = static_cast<size_t>(outPtr - out.data());
        if (rc != static_cast<size_t>(-1))
        {
            if (inLeft == 0)
            {
                // Flush any shift state (stateful encodings).
                outPtr = out.data() + written;
                outLeft = capacity - written;
                if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1))
                {
                    written = static_cast<size_t>(outPtr - out.data());
                    break;
                }
                // A full buffer during the flush falls through to the growth below, and the next
                // turn flushes again.
                if (errno != E2BIG)
                    break;
            }
            else
                continue;
        }
        if (errno == E2BIG)
        {
            capacity = capacity * 2 + 64;
            out.resize(capacity);
            continue;
        }
        if (errno == EILSEQ || errno == EINVAL)
        {
            // Saved first, as the string operations below may change errno.
            const int error = errno;
            // An invalid sequence, or one cut short by the end of the input.
            if (invalid == Invalid::Replace)
            {
                // Cut to the written part so that the replacement follows it directly; the spare
                // room is restored afterwards.
                out.resize(written);
                AppendReplacement(out);
                written = out.size();
                if (capacity < written + 16)
                    capacity = written * 2 + 64;
                out.resize(capacity);
            }
            if (error == EINVAL)
                break; // glibc reports EINVAL only for the end of the input
            // Limited to what is left, so inLeft cannot wrap below 0.
            const size_t skip = inLeft < unitSize ? inLeft : unitSize;
            in += skip;
            inLeft -= skip;
            continue;
        }
        break; // any other failure ends the conversion with what was written
    }
    out.resize(written);
}

std::string CIconvConverter::Run(const char* from, const char* to, std::string_view input, size_t unitSize,
                                 Invalid invalid)
{
    std::string out;
    CIconvConverter converter(from, to);
    converter.Convert(input, unitSize, invalid, out);
    return out;
}
