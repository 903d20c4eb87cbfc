/*
 * Holds at most one stream: opening and assigning close the old one first, and Close and the moves
 * take the stream out through Detach, which clears the pointer so that no stream is closed twice.
 */
#include "Foundation/Files/FileHandle.h"

#include "Platform/WinPort.h"

#include <cerrno>
#include <stdexcept>

CFileHandle::~CFileHandle()
{
    Close();
}

CFileHandle& CFileHandle::operator=(CFileHandle&& other) noexcept
{
    if (this != &other)
    {
        Close();
        m_stream = other.Detach();
    }
    return *this;
}

int CFileHandle::Open(const wchar_t* path, const wchar_t* mode)
{
    Close();
    if (!path || !mode)
        return EINVAL;
    FILE* stream = nullptr;
    try
    {
        const int error = OpenFile(&stream, path, mode);
        m_stream = stream;
        return error;
    }
    catch (const std::range_error&)
    {
        // A path that holds no valid characters names no file.
        return EINVAL;
    }
}

bool CFileHandle::Close()
{
    if (!m_stream)
        return false;
    // Cleared before fclose, because the stream is unusable afterwards even when fclose fails.
    FILE* stream = Detach();
    return fclose(stream) == 0;
}

FILE* CFileHandle::Detach() noexcept
{
    FILE* stream = m_stream;
    m_stream = nullptr;
    return stream;
}
