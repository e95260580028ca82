// The whole program as a process on the simulated amplifier library: start-up lines, interrupt,
// shutdown notes and start-up failures, as an operator sees them on the console.
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {
namespace fs = std::filesystem;

const fs::path built_program{ALIGNMENT_VIEW_EXE};

const std::string good_start_lines = "Connecting to MEGSV86 on COM3 ...\n"
                                     "Allowed data rate range according to device: 1.000 .. 4800.000 Hz\n"
                                     "Actual device frequency: 50 Hz\n"
                                     "Transmission started.\n";

struct ProgramRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

class ProgramProcess : public testing::Test {
protected:
    // Makes the simulated library follow the given control file for this run.
    void use_control_file(const std::string& directives) {
        const fs::path file = fs::path(dir_.path().toStdString()) / "sim_control.txt";
        std::ofstream(file) << directives;
        env_.insert("MEGSV86SIM_FAULTS", QString::fromStdString(file.string()));
    }

    void start(const fs::path& program = built_program) {
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        process_.setProcessEnvironment(env_);
        process_.setWorkingDirectory(dir_.path());
        process_.start(QString::fromStdString(program.string()), {});
        ASSERT_TRUE(process_.waitForStarted(10000));
    }

    // Waits until standard output holds `text`, or the process ends, or the time is up.
    bool wait_for_output(const std::string& text, int timeout_ms = 15000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeout_ms) {
            out_ += process_.readAllStandardOutput().toStdString();
            if (out_.find(text) != std::string::npos)
                return true;
            if (process_.state() == QProcess::NotRunning)
                return false;
            process_.waitForReadyRead(100);
        }
        return false;
    }

    ProgramRun finish(int timeout_ms = 15000) {
        if (!process_.waitForFinished(timeout_ms)) {
            process_.kill();
            process_.waitForFinished();
            ADD_FAILURE() << "the program did not end in time";
        }
        ProgramRun run;
        run.exit_code = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
        run.out = out_ + process_.readAllStandardOutput().toStdString();
        run.err = process_.readAllStandardError().toStdString();
        return run;
    }

    // True once the program catches SIGINT itself (its handler is installed), read from /proc.
    bool wait_for_interrupt_handler(int timeout_ms = 15000) {
        const std::string status_file = "/proc/" + std::to_string(process_.processId()) + "/status";
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeout_ms && process_.state() == QProcess::Running) {
            std::ifstream status(status_file);
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("SigCgt:", 0) == 0 &&
                    (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void interrupt() { ::kill(static_cast<pid_t>(process_.processId()), SIGINT); }

    QTemporaryDir dir_;
    QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
    QProcess process_;
    std::string out_;
};

TEST_F(ProgramProcess, InterruptAfterAGoodStartShutsDownCleanly) {
    start();
    ASSERT_TRUE(wait_for_output("Transmission started.\n")) << out_;
    ASSERT_TRUE(wait_for_interrupt_handler());
    std::this_thread::sleep_for(std::chrono::seconds(1)); // running live for a while
    interrupt();
    const ProgramRun run = finish();
    EXPECT_EQ(run.exit_code, 0);
    // The window closes first (release, first line), then the loop's end stops and releases again.
    EXPECT_EQ(run.out, good_start_lines + "Cleaned up. Done.\nCleaned up. Done.\n");
}

TEST_F(ProgramProcess, ReleaseFailuresAreNotedAndTheExitStaysClean) {
    use_control_file("fail GSV86release 1 -5 cable unplugged\n");
    start();
    ASSERT_TRUE(wait_for_output("Transmission started.\n")) << out_;
    ASSERT_TRUE(wait_for_interrupt_handler());
    interrupt();
    const ProgramRun run = finish();
    EXPECT_EQ(run.exit_code, 0);
    const std::string note = "Note: release reported: GSV86release failed (rc=-5): cable unplugged\n";
    EXPECT_EQ(run.out, good_start_lines + note + "Cleaned up. Done.\n" + note + "Cleaned up. Done.\n");
}

TEST_F(ProgramProcess, AmplifierThatCannotBeActivatedEndsStartUp) {
    use_control_file("fail GSV86actExt 1 -1 COM3 is busy\n");
    start();
    const ProgramRun run = finish();
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "Connecting to MEGSV86 on COM3 ...\n");
    EXPECT_EQ(run.err, "GSV86actExt failed (rc=-1): COM3 is busy\n");
}

TEST_F(ProgramProcess, MissingAmplifierLibraryEndsStartUp) {
    // A copy of the program whose external configuration names a library that isn't there.
    const fs::path root = fs::path(dir_.path().toStdString()) / "bin";
    fs::create_directories(root / "resources");
    fs::copy_file(built_program, root / built_program.filename());
    std::ifstream default_config(built_program.parent_path() / "resources" / "alignment_config.yaml");
    std::string text((std::istreambuf_iterator<char>(default_config)), std::istreambuf_iterator<char>());
    const std::string dll_line = "dll_name: libMEGSV86sim.so";
    ASSERT_NE(text.find(dll_line), std::string::npos);
    text.replace(text.find(dll_line), dll_line.size(), "dll_name: absent.so");
    std::ofstream(root / "alignment_config.yaml") << text;

    start(root / built_program.filename());
    const ProgramRun run = finish();
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "'absent.so' was not found in " + (root / "resources" / "alignment_view").string() + "\n");
}
} // namespace
