/*
 * Starts the program with posix_spawn and follows it through waitpid and signals. The constructor
 * prepares environment, redirections and signal state, and the spawn stores the child's id in
 * pid_. poll_end() collects the exit status once into wait_status_ and sets reaped_, after which
 * no signal goes to that id. describe_end() decodes the stored status, so poll_end() must have
 * returned true first.
 */
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace {
namespace fs = std::filesystem;

// True when the SigCgt mask of /proc/<pid>/status has SIGINT set.
bool catches_sigint(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // The mask is hexadecimal, with signal n at bit n - 1. SIGINT is 2, so a mask of 4002
        // shifted right by 1 gives 2001, whose lowest bit is set. An ignored SIGINT isn't in this
        // mask and gives false.
        if (line.rfind("SigCgt:", 0) == 0)
            return ((std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1) != 0;
    }
    return false;
}
} // namespace

ProgramRun::ProgramRun(const fs::path& program, const fs::path& dir,
                       const std::map<std::string, std::string>& extra_env, const std::string& argv0)
    : dir_(dir) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    env["QT_QPA_PLATFORM"] = "offscreen";
    for (const auto& [key, value] : extra_env)
        env[key] = value;
    std::vector<std::string> env_entries;
    for (const auto& [key, value] : env)
        env_entries.push_back(key + "=" + value);
    // The pointers refer into env_entries, so they are taken only once that vector has stopped
    // growing: a reallocation could leave them dangling.
    std::vector<char*> envp;
    for (auto& entry : env_entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string program_path = program.string();
    const std::string out_path = (dir / "stdout.txt").string();
    const std::string err_path = (dir / "stderr.txt").string();
    const std::string dir_path = dir.string();
    const std::string arg0 = argv0.empty() ? program_path : argv0;
    std::vector<char*> argv{const_cast<char*>(arg0.c_str()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Actions run in the order added: the files are opened before the directory changes, so a
    // relative `dir` still resolves from the runner's directory.
    posix_spawn_file_actions_addchdir_np(&actions, dir_path.c_str());
    // A runner started in the background has SIGINT ignored; the program must meet the default action.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // A blocked signal mask is inherited too; with SIGINT blocked, the interrupt would stay
    // pending instead of reaching the program.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int rc = posix_spawn(&pid_, program_path.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so strerror gets rc, not errno.
    if (rc != 0)
        throw std::runtime_error("cannot start " + program_path + ": " + std::strerror(rc));
}

bool ProgramRun::can_interrupt() {
    return true;
}

ProgramRun::~ProgramRun() {
    // Once reaped, the id may belong to another process, so it must not be killed.
    if (!reaped_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &wait_status_, 0);
    }
}

void ProgramRun::send(int signal) const {
    if (!reaped_)
        ::kill(pid_, signal);
}

bool ProgramRun::poll_end() {
    if (reaped_)
        return true;
    // WNOHANG makes waitpid return 0 while the child runs, and its id once it has ended.
    if (::waitpid(pid_, &wait_status_, WNOHANG) == pid_)
        reaped_ = true;
    return reaped_;
}

bool ProgramRun::handles_interrupts() const {
    return catches_sigint(pid_);
}

void ProgramRun::describe_end(ProgramEnd& end) const {
    end.exited = WIFEXITED(wait_status_);
    if (end.exited)
        end.exit_status = WEXITSTATUS(wait_status_);
    if (WIFSIGNALED(wait_status_))
        end.signal = WTERMSIG(wait_status_);
}

std::string ProgramRun::captured_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
