#pragma once
// Figures of the running process from /proc (Linux): CPU time, resident memory, age.

/// User plus system CPU time of this process so far, seconds (resolution one clock tick, 10 ms).
[[nodiscard]] double process_cpu_seconds();

/// A "Vm..." line of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when it can't be read.
[[nodiscard]] long status_kib(const char* key);

/// Seconds since the kernel started this process (resolution one clock tick, 10 ms).
[[nodiscard]] double seconds_since_process_start();

/// CLOCK_MONOTONIC now, nanoseconds; comparable across processes on this machine.
[[nodiscard]] long long monotonic_ns();
