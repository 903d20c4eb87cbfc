#pragma once
// Keeps the computer from sleeping while idle for as long as it is held:
// the no-idle-sleep assertion of a running scan. On Linux it is a logind
// inhibitor lock ("idle:sleep", mode "block") taken on the system bus;
// where there is no system bus or no logind on it, nothing is held and
// nothing is reported.
class CIdleSleepInhibitor
{
public:
    // Takes the lock, giving the reason.
    explicit CIdleSleepInhibitor(const char* why);
    // Releases the lock when it is still held.
    ~CIdleSleepInhibitor();
    CIdleSleepInhibitor(const CIdleSleepInhibitor&) = delete;
    CIdleSleepInhibitor& operator=(const CIdleSleepInhibitor&) = delete;

    // 0 when the lock was taken or quietly skipped, else the failure's code.
    int GetCreateResult() const { return m_createResult; }
    bool IsHeld() const { return m_fd >= 0; }
    // Releases the lock: 0 when released or never held, else the failure's code.
    int Release();

private:
    int m_fd = -1;
    int m_createResult = 0;
};
