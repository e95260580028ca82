#include "program_run.h"
#include "window_search.h"

#include <windows.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {
namespace fs = std::filesystem;

std::wstring widen(const std::string& utf8) {
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

std::string last_error_text() {
    return "error " + std::to_string(GetLastError());
}

// One argument of a command line, quoted so that the C runtime's parser gives it back unchanged.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// The environment block: the runner's own variables with `extra` set on top, sorted as Windows wants.
std::wstring environment_block(const std::map<std::string, std::string>& extra) {
    std::map<std::wstring, std::wstring, bool (*)(const std::wstring&, const std::wstring&)> env(
        [](const std::wstring& a, const std::wstring& b) {
            return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
        });
    wchar_t* own = GetEnvironmentStringsW();
    for (const wchar_t* entry = own; *entry != L'\0'; entry += wcslen(entry) + 1) {
        const std::wstring text(entry);
        const std::size_t eq = text.find(L'=', 1); // "=C:=C:\dir" entries start with '='
        if (eq != std::wstring::npos)
            env[text.substr(0, eq)] = text.substr(eq + 1);
    }
    FreeEnvironmentStringsW(own);
    for (const auto& [key, value] : extra)
        env[widen(key)] = widen(value);
    std::wstring block;
    for (const auto& [key, value] : env)
        block += key + L"=" + value + L'\0';
    return block + L'\0';
}

HANDLE inheritable_file(const fs::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The runner shares its console with the program and sends Ctrl+C to every process on it, itself
// included: it takes no notice of one. (A process group of the program's own would take Ctrl+Break
// instead, which Wine's console can't send.)
BOOL WINAPI runner_ignores_interrupts(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}
} // namespace

bool ProgramRun::can_interrupt() {
    return GetConsoleWindow() != nullptr;
}

ProgramRun::ProgramRun(const fs::path& program, const fs::path& dir,
                       const std::map<std::string, std::string>& extra_env, const std::string& argv0)
    : dir_(dir) {
    const std::wstring block = environment_block(extra_env);
    std::wstring command_line = quoted(argv0.empty() ? program.wstring() : widen(argv0));

    HANDLE in = inheritable_file(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = inheritable_file(dir / "stdout.txt", GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritable_file(dir / "stderr.txt", GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info{};
    static const bool runner_handler = SetConsoleCtrlHandler(runner_ignores_interrupts, TRUE) != 0;
    (void)runner_handler;
    const auto create = [&] {
        return CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                              CREATE_UNICODE_ENVIRONMENT, const_cast<wchar_t*>(block.c_str()), dir.c_str(),
                              &startup, &info);
    };
    BOOL started = create();
    if (!started && GetLastError() == ERROR_INTERNAL_ERROR) {
        // Wine reports this when the new process ended inside Wine's own start-up, before the
        // program's first instruction ran (seen once in a parallel run of the suite): nothing of the
        // program's is judged by it, so the start is tried once more, and the log says so. Every other
        // failure, and a second one, fails the test.
        std::cerr << "note: Wine could not start " << program.string()
                  << " (error 1359, the new process ended during Wine's start-up); starting it once more\n";
        started = create();
    }
    const std::string failure = started ? std::string() : last_error_text();
    for (HANDLE h : {in, out, err}) {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    if (!started)
        throw std::runtime_error("cannot start " + program.string() + ": " + failure);
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
}

ProgramRun::~ProgramRun() {
    if (!reaped_ && process_ != nullptr) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
    }
    if (process_ != nullptr)
        CloseHandle(process_);
}

void ProgramRun::send(int signal) const {
    // The console's Ctrl+C, to every process on the console (the runner ignores it).
    if (!reaped_ && signal == SIGINT)
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
}

bool ProgramRun::poll_end() {
    if (!reaped_ && WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        wait_status_ = static_cast<int>(code);
        reaped_ = true;
    }
    return reaped_;
}

bool ProgramRun::handles_interrupts() const {
    // The program installs its handler before it builds its window: a visible window means it is there.
    return visible_window_of(static_cast<DWORD>(pid_)) != nullptr;
}

void ProgramRun::describe_end(ProgramEnd& end) const {
    // The default console handler ends a process with this status: the counterpart of death by SIGINT.
    if (static_cast<DWORD>(wait_status_) == STATUS_CONTROL_C_EXIT) {
        end.signal = SIGINT;
    } else {
        end.exited = true;
        end.exit_status = wait_status_;
    }
}

// The text of a captured stream with Windows line ends (the C runtime writes "\r\n" for "\n" in text
// mode) as plain "\n", so the tests compare the same lines on every platform.
std::string ProgramRun::captured_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lines += text[i];
    }
    return lines;
}
