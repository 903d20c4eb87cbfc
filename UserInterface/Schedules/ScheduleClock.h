#pragma once
// The clock the scheduled-scan editor reads: the current moment and its
// local calendar time. Tests give a clock of their own.
#include <chrono>

struct LocalTime
{
    int year = 0;
    int month = 0; // 1 … 12
    int day = 0;   // 1 … 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class ScheduleClock
{
public:
    virtual ~ScheduleClock() = default;
    virtual std::chrono::system_clock::time_point Now() const = 0;
    virtual LocalTime ToLocal(std::chrono::system_clock::time_point moment) const = 0;
};

// The system's clock in the system's time zone.
class SystemScheduleClock final : public ScheduleClock
{
public:
    std::chrono::system_clock::time_point Now() const override;
    LocalTime ToLocal(std::chrono::system_clock::time_point moment) const override;
};
