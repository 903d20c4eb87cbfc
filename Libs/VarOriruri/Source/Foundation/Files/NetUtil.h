#pragma once
// File helpers of the network code.

class CNetUtil
{
public:
    // Moves the finished temporary file over the target in one atomic step:
    // until it succeeds the target keeps its old content. True on success;
    // a failure is logged with both paths and the errno, and returns false.
    static bool RenameTempFile(const wchar_t* tempPath, const wchar_t* targetPath);
};
