#pragma once
// The memory check's thresholds, which start at 500 MB resident and 5000 MB
// virtual and double each time the process passes them.
#include <cstdint>

// Sets both thresholds and lets the next check read the sizes at once.
void SetInFlightThresholds(uint64_t residentMb, uint64_t virtualMb);
