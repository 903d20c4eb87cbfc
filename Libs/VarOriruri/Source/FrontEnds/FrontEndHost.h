#pragma once
// The two host services the front ends read while they parse: the host state
// word (3 cancel requested and 4 terminating end the input) and the
// diagnostic log. The engine core installs its own readers at start-up
// (AppGetState and the global log); until it does, the state reads as
// mapping (2) and log lines go nowhere. Tests install their own to watch.
namespace FrontEndHost
{

using StateReader = int (*)();
using LogWriter = void (*)(unsigned level, const char* line);

// Installs the host state reader; null restores the default (always 2).
void SetStateReader(StateReader reader);
int GetState();
// True while the host asks every parse to stop (states 3 and 4).
bool StopRequested();

// Installs the log writer; null restores the default (discard).
void SetLogWriter(LogWriter writer);
// Formats one log line (printf style) for the writer, when one is installed.
void Log(unsigned level, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace FrontEndHost
