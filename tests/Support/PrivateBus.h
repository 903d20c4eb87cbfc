#pragma once
// A private D-Bus message bus for tests that talk to desktop services: a
// dbus-daemon on a socket of its own, stopped with the object.
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class PrivateBus
{
public:
    explicit PrivateBus(const std::string& socket)
    {
        m_address = "unix:path=" + socket;
        int ready[2];
        if (pipe(ready) != 0)
            return;
        const std::string listen = "--address=" + m_address;
        const std::string printAddress = "--print-address=" + std::to_string(ready[1]);
        m_pid = fork();
        if (m_pid == 0)
        {
            close(ready[0]);
            execl("/usr/bin/dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
                  listen.c_str(), printAddress.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // The daemon prints its address once it listens.
        char buffer[512];
        m_running = m_pid > 0 && read(ready[0], buffer, sizeof buffer) > 0;
        close(ready[0]);
    }
    ~PrivateBus()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool IsRunning() const { return m_running; }
    const std::string& Address() const { return m_address; }

private:
    std::string m_address;
    pid_t m_pid = -1;
    bool m_running = false;
};
