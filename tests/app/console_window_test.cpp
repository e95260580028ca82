// Windows: the program started in a console of its own, as a double click in Explorer starts it. A
// start-up failure shows its message in a box only when nobody else would read it: the program alone on
// its console, with standard error on that console. Redirected, or started from a shell, no box.
#include "file_bytes.h"
#include "temp_dir.h"
#include "window_search.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path BUILT_PROGRAM{ALIGNMENT_VIEW_EXE};
const fs::path SIM_CONFIG{SIM_CONFIG_FILE};

std::string narrow(const std::wstring& wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}

enum class Console { own, shared };
enum class ErrorStream { console, file };

// The program as a child process, killed if a test leaves it running.
class Child {
public:
    Child(const fs::path& program, const fs::path& dir, Console console, ErrorStream error) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::vector<HANDLE> handles;
        if (console == Console::shared || error == ErrorStream::file) {
            // Standard error to a file, or to the console shared with this runner.
            handles = {CreateFileW(L"NUL", GENERIC_READ, share, &inherit, OPEN_EXISTING, 0, nullptr),
                       CreateFileW((dir / "stdout.txt").c_str(), GENERIC_WRITE, share, &inherit,
                                   CREATE_ALWAYS, 0, nullptr),
                       error == ErrorStream::file ? CreateFileW((dir / "stderr.txt").c_str(), GENERIC_WRITE,
                                                                share, &inherit, CREATE_ALWAYS, 0, nullptr)
                                                  : CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                                share, &inherit, OPEN_EXISTING, 0, nullptr)};
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdInput = handles[0];
            startup.hStdOutput = handles[1];
            startup.hStdError = handles[2];
        }
        std::wstring command_line = L"\"" + program.wstring() + L"\"";
        PROCESS_INFORMATION info{};
        const BOOL started = CreateProcessW(
            program.c_str(), command_line.data(), nullptr, nullptr, handles.empty() ? FALSE : TRUE,
            console == Console::own ? CREATE_NEW_CONSOLE : 0, nullptr, dir.c_str(), &startup, &info);
        const DWORD failure = GetLastError();
        for (HANDLE h : handles)
            CloseHandle(h);
        if (!started)
            throw std::runtime_error("cannot start the program: error " + std::to_string(failure));
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        pid_ = info.dwProcessId;
    }
    ~Child() {
        if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0)
            TerminateProcess(process_, 99);
        WaitForSingleObject(process_, INFINITE);
        CloseHandle(process_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    [[nodiscard]] bool ended(std::chrono::milliseconds timeout) const {
        return WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
    }
    [[nodiscard]] DWORD exit_code() const {
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return code;
    }

    // The child's message box (a dialog, window class "#32770"), when it has one open.
    [[nodiscard]] HWND message_box() const { return visible_window_of(pid_, L"#32770"); }

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

// The texts of a box's static controls (its message; the icon's control has none), one per line.
std::string box_text(HWND box) {
    std::wstring text;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM param) -> BOOL {
            wchar_t window_class[64] = {};
            GetClassNameW(child, window_class, 64);
            if (CompareStringOrdinal(window_class, -1, L"Static", -1, TRUE) == CSTR_EQUAL) {
                std::wstring part(static_cast<std::size_t>(GetWindowTextLengthW(child)) + 1, L'\0');
                part.resize(static_cast<std::size_t>(
                    GetWindowTextW(child, part.data(), static_cast<int>(part.size()))));
                if (!part.empty())
                    *reinterpret_cast<std::wstring*>(param) += part + L"\n";
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    return narrow(text);
}

// A copy of the program whose configuration beside it names an amplifier library that isn't there,
// or can't be read at all.
class ConsoleOfItsOwn : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder / "resources");
        fs::copy_file(BUILT_PROGRAM, program);
        configure_missing_library();
    }
    void configure_missing_library() const {
        std::string config = file_bytes(SIM_CONFIG);
        const std::size_t at = config.find("dll_name:");
        ASSERT_NE(at, std::string::npos);
        config.replace(at, config.find('\n', at) - at, "dll_name: absent.dll");
        std::ofstream(folder / "alignment_config.yaml", std::ios::binary) << config;
    }

    TempDir dir_;
    const fs::path folder = dir_.path() / "bin";
    const fs::path program = folder / BUILT_PROGRAM.filename();
};

// Both ways start-up fails: the configuration's own end (it ends the process itself) and the program
// entry's, here for the amplifier library.
TEST_F(ConsoleOfItsOwn, StartUpFailureShowsItsMessageInABoxUntilDismissed) {
    const struct {
        const char* name;
        bool broken_configuration;
        std::string message_start;
    } cases[] = {
        {"missing amplifier library", false,
         "'absent.dll' was not found in " + narrow((folder / "resources").wstring())},
        {"broken configuration", true,
         "Failed to load configuration file:\n" + narrow((folder / "alignment_config.yaml").wstring())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.broken_configuration)
            std::ofstream(folder / "alignment_config.yaml", std::ios::binary) << "dll_name: [\n";
        else
            configure_missing_library();
        Child child(program, dir_.path(), Console::own, ErrorStream::console);
        HWND box = nullptr;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while ((box = child.message_box()) == nullptr && !child.ended(0ms) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        ASSERT_NE(box, nullptr) << "no message box; exit code " << child.exit_code();
        wchar_t title[64] = {};
        GetWindowTextW(box, title, 64);
        EXPECT_EQ(narrow(title), "Alignment view");
        EXPECT_EQ(box_text(box).rfind(c.message_start, 0), 0u) << box_text(box);
        std::this_thread::sleep_for(300ms);
        EXPECT_FALSE(child.ended(0ms)) << "the program ended with its box still open";
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        ASSERT_TRUE(child.ended(10s));
        EXPECT_EQ(child.exit_code(), 1u);
    }
}

// Where the message is read anyway, the program ends at once, without a box.
TEST_F(ConsoleOfItsOwn, NoBoxWhenStandardErrorIsRedirectedOrTheConsoleShared) {
    if (GetConsoleWindow() == nullptr)
        GTEST_SKIP() << "this runner has no console to share (under Wine: run it on a terminal)";
    const struct {
        Console console;
        ErrorStream error;
        const char* name;
    } cases[] = {
        {Console::own, ErrorStream::file, "own console, standard error to a file"},
        {Console::shared, ErrorStream::console, "console shared with the runner, as from cmd.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Child child(program, dir_.path(), c.console, c.error);
        bool box_seen = false;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!child.ended(20ms) && std::chrono::steady_clock::now() < deadline)
            box_seen = box_seen || child.message_box() != nullptr;
        ASSERT_TRUE(child.ended(0ms))
            << (box_seen ? "a message box holds the program up" : "the program hangs");
        EXPECT_FALSE(box_seen);
        EXPECT_EQ(child.exit_code(), 1u);
        if (c.error == ErrorStream::file) {
            EXPECT_EQ(file_bytes(dir_.path() / "stderr.txt").rfind("'absent.dll' was not found in ", 0), 0u);
        }
    }
}
} // namespace
