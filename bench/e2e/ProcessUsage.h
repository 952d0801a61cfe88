#pragma once

#include <sys/types.h>

// What a running process uses, read from /proc: resident memory and the CPU time of all its
// threads. Both throw ParloBench::BenchError when the process is gone.
class ProcessUsage {
public:
    static double residentMegabytes(pid_t pid);
    // User plus system time in seconds.
    static double cpuSeconds(pid_t pid);
};
