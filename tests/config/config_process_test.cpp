// The built program with failing configurations: what reaches standard error, and the exit status.
// Each test runs a copy of the program in a fresh directory with its own resources/ folder.
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status = -1; ///< exit status, or -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

// Runs `program` with argument zero `argv0` in `working_dir`; a program still running after the
// timeout is killed and reported with status -1.
RunResult run(const fs::path& program, const std::string& argv0, const fs::path& working_dir) {
    int out_pipe[2];
    int err_pipe[2];
    if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        ::dup2(out_pipe[1], STDOUT_FILENO);
        ::dup2(err_pipe[1], STDERR_FILENO);
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        if (::chdir(working_dir.c_str()) != 0) {
            ::_exit(126);
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::vector<char*> args{const_cast<char*>(argv0.c_str()), nullptr};
        ::execv(program.c_str(), args.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);

    RunResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_pipes = 2;
    while (open_pipes > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_pipes;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) {
            ::close(fd.fd);
        }
    }
    int wait_status = 0;
    ::waitpid(pid, &wait_status, 0);
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return result;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

class Program : public testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(ALIGNMENT_VIEW_PATH, program);
        fs::create_directories(dir.path() / "resources");
    }

    void install_default_config() const {
        fs::copy_file(DEFAULT_CONFIG_PATH, dir.path() / "resources" / "alignment_config.yaml");
    }

    [[nodiscard]] RunResult run_program() const { return run(program, program.string(), dir.path()); }

    TempDir dir;
    fs::path program = dir.path() / "alignment_view";
    std::string external = (dir.path() / "alignment_config.yaml").string();
    std::string internal = (dir.path() / "resources" / "alignment_config.yaml").string();
};

TEST_F(Program, NoConfigurationAtEitherPlace) {
    const RunResult r = run_program();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Configuration file not found.\nSearched locations:\n- " + external + "\n- " + internal + "\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(Program, StartedThroughPathLooksBesideItselfNotInTheWorkingDirectory) {
    TempDir elsewhere;
    elsewhere.write("alignment_config.yaml", "not: [closed\n");
    const RunResult r = run(program, "alignment_view", elsewhere.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Configuration file not found.\nSearched locations:\n- " + external + "\n- " + internal + "\n");
}

TEST_F(Program, BrokenExternalFileBesideAGoodDefault) {
    install_default_config();
    dir.write("alignment_config.yaml", "device:\n  com_port: [3\n");
    const RunResult r = run_program();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Failed to load configuration file:\n" + external +
                         "\n\nError:\nline 3, column 1: end of sequence flow not found\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(Program, DirectoryInPlaceOfTheExternalFile) {
    install_default_config();
    fs::create_directory(external);
    const RunResult r = run_program();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Failed to load configuration file:\n" + external +
                         "\n\nError:\ncannot read the file: it is a directory\n");
}

TEST_F(Program, EmptyFileEndsAtTheFirstMissingKey) {
    install_default_config();
    dir.write("alignment_config.yaml", "");
    const RunResult r = run_program();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Missing configuration key \"device\".\n");
}

TEST_F(Program, UnknownTag) {
    dir.write("resources/alignment_config.yaml", "device: !!python/object:os.system {}\n");
    const RunResult r = run_program();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Failed to load configuration file:\n" + internal +
                  "\n\nError:\nline 1, column 9: the tag !!python/object:os.system is not a standard YAML "
                  "type\n");
}

TEST_F(Program, UnconvertibleValue) {
    std::string text = read_text(DEFAULT_CONFIG_PATH);
    const std::size_t at = text.find("refresh_ms:");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, text.find('\n', at) - at, "refresh_ms: fast");
    dir.write("alignment_config.yaml", text);
    const RunResult r = run_program();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Configuration key \"view.refresh_ms\": text \"fast\" is not an integer.\n");
    EXPECT_EQ(r.out, "");
}

} // namespace
