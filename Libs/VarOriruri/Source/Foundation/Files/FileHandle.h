#pragma once
// One open file stream that is closed when its holder goes away.
#include <cstdio>

class CFileHandle
{
public:
    CFileHandle() = default;
    // Takes over an open stream (or none).
    explicit CFileHandle(FILE* stream) : m_stream(stream) {}
    virtual ~CFileHandle();

    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    CFileHandle(CFileHandle&& other) noexcept : m_stream(other.Detach()) {}
    CFileHandle& operator=(CFileHandle&& other) noexcept;

    // Closes any held stream, then opens the wide path with a wide mode
    // ("rb", "wb", ...). Returns 0, or the errno of the failed open.
    int Open(const wchar_t* path, const wchar_t* mode);
    // Closes the held stream; false when there was none or closing reported
    // an error (data that could not be written out).
    bool Close();
    // Gives up the stream without closing it.
    FILE* Detach() noexcept;

    FILE* Get() const { return m_stream; }
    operator FILE*() const { return m_stream; }
    bool IsOpen() const { return m_stream != nullptr; }

private:
    FILE* m_stream = nullptr;
};
