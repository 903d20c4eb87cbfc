/*
 * Has the kernel refuse two system calls on the calling thread through a seccomp filter, setting
 * first the flag its installation depends on.
 */
#include "Checking/Linux/NetworkSandbox.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture for this machine"
#endif
} // namespace

bool DenyNetworkToThisThread(std::string& error)
{
    // A seccomp filter without SECCOMP_FILTER_FLAG_TSYNC binds only this
    // thread. It needs no_new_privs, which is per thread as well.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
    {
        error = std::string("prctl(PR_SET_NO_NEW_PRIVS): ") + std::strerror(errno);
        return false;
    }
    // Call numbers differ between architectures, so the architecture is compared first. Jump
    // offsets count instructions to skip: for __NR_socket, 2 passes the connect test and the ALLOW
    // and lands on the EACCES return; for __NR_connect, 1 passes just the ALLOW. Adding or moving
    // an instruction means recounting them.
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_connect, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA)),
    };
    // The kernel copies the program, so a local array is enough.
    struct sock_fprog program = {static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
    if (syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
    {
        error = std::string("seccomp: ") + std::strerror(errno);
        // no_new_privs stays set after this failure, as it cannot be cleared.
        return false;
    }
    return true;
}
