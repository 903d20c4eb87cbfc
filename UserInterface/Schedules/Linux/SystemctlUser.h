#pragma once
// Runs the user's service manager control program ("systemctl --user …")
// with its words as separate arguments, never through a shell, and waits.
#include <string>
#include <vector>

class SystemctlUser
{
public:
    // The program is looked up on PATH unless its name holds a slash.
    explicit SystemctlUser(std::string program) : m_program(std::move(program)) {}

    // True when the program ran and ended with status 0.
    bool Run(const std::vector<std::string>& words) const;

private:
    std::string m_program;
};
