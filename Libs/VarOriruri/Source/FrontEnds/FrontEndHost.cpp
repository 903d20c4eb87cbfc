/*
 * Keeps the two host callbacks in process-wide atomics, so that one can be replaced while other
 * threads parse. Each reader loads its pointer once, then tests and calls that same copy.
 */
#include "FrontEnds/FrontEndHost.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace FrontEndHost
{
namespace
{

std::atomic<StateReader> g_stateReader{nullptr};
std::atomic<LogWriter> g_logWriter{nullptr};

} // namespace

void SetStateReader(StateReader reader)
{
    g_stateReader.store(reader);
}

int GetState()
{
    const StateReader reader = g_stateReader.load();
    return reader ? reader() : 2;
}

bool StopRequested()
{
    const int state = GetState();
    return state == 3 || state == 4;
}

void SetLogWriter(LogWriter writer)
{
    g_logWriter.store(writer);
}

void Log(unsigned level, const char* format, ...)
{
    const LogWriter writer = g_logWriter.load();
    if (!writer)
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // This pass only measures the text. It uses up the copy, because a va_list cannot be read
    // twice and the second pass still needs args.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (length > 0)
    {
        line.resize(static_cast<size_t>(length));
        std::vsnprintf(line.data(), line.size() + 1, format, args);
    }
    va_end(args);
    writer(level, line.c_str());
}

} // namespace FrontEndHost
