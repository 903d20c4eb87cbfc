/*
 * Installs a handler for fatal signals that writes a text report and then lets the signal end the
 * process. Setting up does the work that needs memory, namely the path, the endpoint text, the
 * backtrace loader and a separate stack, and leaves it in globals. The handler reads those globals
 * and writes with plain system calls.
 */
#include "App/CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>

namespace
{

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Everything the handler needs is prepared beforehand: it may not allocate.
char g_reportPath[4096];
char g_endpoint[512];
std::atomic<bool> g_started{false};
std::atomic<bool> g_uploads{false};

void WriteText(int file, const char* text)
{
    const size_t length = std::strlen(text);
    if (write(file, text, length) < 0)
        return;
}

// Formats by hand because printf is not allowed in a signal handler. Digits fill the buffer from
// its end: 11 stores the last 1, then the first. Negating as unsigned keeps even the smallest long
// correct.
void WriteNumber(int file, long value)
{
    char digits[24];
    int at = sizeof digits;
    const bool negative = value < 0;
    unsigned long rest = negative ? -static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do
    {
        digits[--at] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest && at > 1);
    if (negative)
        digits[--at] = '-';
    if (write(file, digits + at, sizeof digits - at) < 0)
        return;
}

void OnFatalSignal(int signal)
{
    const int file = open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file >= 0)
    {
        WriteText(file, "Quorv crash report\nsignal: ");
        WriteNumber(file, signal);
        WriteText(file, "\nprocess: ");
        WriteNumber(file, getpid());
        WriteText(file, g_uploads.load() ? "\nuploads: on\nendpoint: " : "\nuploads: off\nendpoint: ");
        WriteText(file, g_endpoint);
        WriteText(file, "\nbacktrace:\n");
        void* frames[64];
        const int count = backtrace(frames, 64);
        backtrace_symbols_fd(frames, count, file);
        close(file);
    }
    // The handler was reset: the signal now ends the program as it would have.
    raise(signal);
}

} // namespace

void CrashpadInit(const std::string& uploadEndpoint, const std::string& databaseFolder)
{
    // The exchange lets exactly one caller through, even when two threads arrive together.
    if (g_started.exchange(true))
        return;
    std::string folder = databaseFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    folder += "Crash Reports";
    mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/crash-" + std::to_string(getpid()) + ".txt";
    // Copying one byte less than the size leaves the zeroed last byte as terminator, so a longer
    // path is cut short.
    std::strncpy(g_reportPath, path.c_str(), sizeof g_reportPath - 1);
    std::strncpy(g_endpoint, uploadEndpoint.c_str(), sizeof g_endpoint - 1);
    // backtrace loads its unwinder on first use, which allocates: do it now.
    void* frame[1];
    backtrace(frame, 1);

    // A crash from stack overflow leaves no room on the normal stack, so the handler gets its own.
    // It is static because the system keeps using it after this function returns.
    static std::unique_ptr<char[]> alternateStack(new char[SIGSTKSZ * 4]);
    stack_t stack{};
    stack.ss_sp = alternateStack.get();
    stack.ss_size = SIGSTKSZ * 4;
    sigaltstack(&stack, nullptr);
    struct sigaction action
    {
    };
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
}

void CrashpadSetUploadsEnabled(bool enabled)
{
    // Can be called before or after starting: the handler reads the value at the moment of the
    // crash.
    g_uploads.store(enabled);
}

bool IsCrashReporterStarted()
{
    return g_started.load();
}

bool AreCrashUploadsEnabled()
{
    return g_uploads.load();
}
