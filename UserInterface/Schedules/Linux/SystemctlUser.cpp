/*
 * Runs the control program with --user and the given words, without a shell, and waits for it.
 * Only a normal exit with status 0 counts as success.
 */
#include "Schedules/Linux/SystemctlUser.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

bool SystemctlUser::Run(const std::vector<std::string>& words) const
{
    std::vector<std::string> all = {m_program, "--user"};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char*> arguments;
    // These pointers lead into the strings of all, which must not change until the spawn.
    for (std::string& word : all)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, m_program.c_str(), nullptr, nullptr, arguments.data(), environ) != 0)
        return false;
    int status = 0;
    // A signal can interrupt the wait, which is then repeated.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
