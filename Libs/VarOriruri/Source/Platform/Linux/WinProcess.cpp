// Process and thread helpers of the Windows-style layer.
#include "Platform/WinPort.h"

#include <sys/syscall.h>
#include <unistd.h>

int GetProcessId()
{
    return static_cast<int>(getpid());
}

unsigned long GetThreadId()
{
    // The kernel's thread id: stable for the thread's life and what tools show.
    thread_local const unsigned long id = static_cast<unsigned long>(syscall(SYS_gettid));
    return id;
}

void SleepForMs(unsigned milliseconds)
{
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
}
