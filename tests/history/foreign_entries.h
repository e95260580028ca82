#pragma once
// Entries that another PC (or a hostile user) can leave in a shared folder: links, FIFOs; and a
// watchdog, so that code that blocks on a FIFO fails its test instead of hanging the suite. Links and
// FIFOs are made where the system lets a test make them; elsewhere (Windows) the tests that need them
// are skipped.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace history_test {

/// Whether this system lets a test make links and FIFOs (not on Windows, where such tests are skipped).
inline constexpr bool FOREIGN_ENTRIES_CAN_BE_MADE =
#ifdef _WIN32
    false;
#else
    true;
#endif

/// Makes `link` a link to `target` (a file or a folder, there or not); false where links can't be made.
inline bool make_link(const std::filesystem::path& target, const std::filesystem::path& link) {
#ifdef _WIN32
    (void)target;
    (void)link;
    return false;
#else
    std::error_code error;
    std::filesystem::create_symlink(target, link, error);
    return !error;
#endif
}

/// Makes a FIFO at `path`; false where FIFOs can't be made.
inline bool make_fifo(const std::filesystem::path& path) {
#ifdef _WIN32
    (void)path;
    return false;
#else
    return ::mkfifo(path.c_str(), 0600) == 0;
#endif
}

/// Runs `work` in a thread of its own and returns its result. When it hasn't returned within `deadline`,
/// the test fails, and every FIFO of `fifos` is opened for writing and closed again until it returns: a
/// reader blocked in opening one or reading from it gets its end, and the suite goes on.
template <class Work>
auto within_deadline(const std::vector<std::filesystem::path>& fifos, Work work,
                     std::chrono::seconds deadline = std::chrono::seconds(10)) -> decltype(work()) {
    auto result = std::async(std::launch::async, std::move(work));
    if (result.wait_for(deadline) == std::future_status::timeout) {
        ADD_FAILURE() << "still waiting after " << deadline.count() << " s: blocked on a FIFO";
#ifdef _WIN32
        (void)fifos; // no FIFOs here
#else
        while (result.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout)
            for (const std::filesystem::path& fifo : fifos)
                if (const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    ::close(fd);
#endif
    }
    return result.get();
}

} // namespace history_test
