#include "App/AutomapEntry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{

// The command-line program installed beside this one, which runs the rescan
// with a host of its own (no window, messages on standard error).
std::filesystem::path HeadlessProgram()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path() / "quorv";
}

} // namespace

int RunAutomap(const std::string& report)
{
    const std::filesystem::path program = HeadlessProgram();
    if (program.empty())
    {
        std::fprintf(stderr, "quorv: -automap %s: the program's own folder cannot be found\n", report.c_str());
        return 2;
    }
    // The report goes over as one argument, never through a shell.
    std::string programText = program.string();
    std::string flag = "-automap";
    std::string reportText = report;
    std::vector<char*> arguments = {programText.data(), flag.data(), reportText.data(), nullptr};
    pid_t child = 0;
    const int started = posix_spawn(&child, programText.c_str(), nullptr, nullptr, arguments.data(), environ);
    if (started != 0)
    {
        std::fprintf(stderr, "quorv: -automap %s: cannot run %s: %s\n", report.c_str(), programText.c_str(),
                     std::strerror(started));
        return 2;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return 2;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 2;
}
