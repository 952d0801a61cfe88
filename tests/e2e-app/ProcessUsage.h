#pragma once

#include <sys/types.h>

// What a running process uses, read from /proc: resident memory, the CPU time of all its threads
// and its open file descriptors. Each throws ParloBench::BenchError when the process is gone.
class ProcessUsage {
public:
    static double residentMegabytes(pid_t pid);
    // User plus system time in seconds.
    static double cpuSeconds(pid_t pid);
    static int openFileDescriptors(pid_t pid);
};
