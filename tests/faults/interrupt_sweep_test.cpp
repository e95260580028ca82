// SIGINT at random moments of a program run, from process start to shutdown. Before the amplifier has
// started, the signal's default action ends the program (killed by SIGINT). From the amplifier's start
// until the handler is installed, the program stops and releases the amplifier and then ends as killed
// by SIGINT. From then on every interrupt ends it with status 0 after the normal shutdown. So a run
// that printed "Transmission started." always shows the release; never a hang, never another end.
//
// The number of runs is INTERRUPT_SWEEP_RUNS (default 30). The moments come from a fixed seed, so a
// test run sweeps the same moments every time; INTERRUPT_SWEEP_SEED=random draws a new seed, and a
// number repeats the sweep of that seed. The seed is always printed.
#include "program_run.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>

namespace {
using namespace std::chrono_literals;

const std::filesystem::path BUILT_PROGRAM{ALIGNMENT_VIEW_EXE};
constexpr auto END_TIMEOUT = 20s; // an interrupted program that hasn't ended by then hangs

constexpr unsigned DEFAULT_SEED = 20261215;

int env_int(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

// The fixed seed, unless INTERRUPT_SWEEP_SEED asks for a random one or names another.
unsigned sweep_seed() {
    const char* value = std::getenv("INTERRUPT_SWEEP_SEED");
    if (value == nullptr || *value == '\0')
        return DEFAULT_SEED;
    if (std::string(value) == "random")
        return std::random_device{}();
    return static_cast<unsigned>(std::strtoul(value, nullptr, 10));
}

// Where a run was when the interrupt came, judged from the outside.
enum class Moment { before_handler, amplifier_started, running, shutting_down, error_box_open };

const char* moment_name(Moment m) {
    switch (m) {
    case Moment::before_handler:
        return "before the handler exists or during start-up";
    case Moment::amplifier_started:
        return "after the amplifier's start, before the window";
    case Moment::running:
        return "while running";
    case Moment::shutting_down:
        return "during shutdown (second interrupt)";
    case Moment::error_box_open:
        return "with the update error box open";
    }
    return "";
}

struct Tally {
    int killed_by_sigint = 0;
    int released_then_killed = 0;
    int clean_shutdown = 0;
};

TEST(InterruptSweep, EveryInterruptEndsTheProgramInADocumentedWay) {
    SKIP_WITHOUT_INTERRUPTS();
    const int runs = env_int("INTERRUPT_SWEEP_RUNS", 30);
    const unsigned seed = sweep_seed();
    std::cout << "interrupt sweep: " << runs << " runs, INTERRUPT_SWEEP_SEED=" << seed << '\n';
    SCOPED_TRACE("INTERRUPT_SWEEP_SEED=" + std::to_string(seed)); // in every failure, to repeat the sweep
#ifdef _WIN32
    std::cout << "interrupts before the amplifier's start are left out here: under Wine the system's "
                 "default handling of such a Ctrl+C can hang the process or end it with status 0\n";
#endif
    std::mt19937 random(seed);

    // The time from process start until the handler is installed, measured once, sets the span over
    // which early interrupts are spread (the sanitized build starts several times slower).
    std::chrono::milliseconds start_up{0};
    {
        TempDir dir;
        ProgramRun run(BUILT_PROGRAM, dir.path());
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(run.wait_for_interrupt_handler(30s)) << run.output_so_far();
        start_up =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
        run.send(SIGINT);
        ASSERT_TRUE(run.wait(END_TIMEOUT));
    }
    std::cout << "start-up until the handler is installed: " << start_up.count() << " ms\n";

    std::map<Moment, Tally> tally;
    for (int i = 0; i < runs; ++i) {
        TempDir dir;
#ifdef _WIN32
        // No interrupt at an arbitrary early moment: under Wine the system's default handling of a
        // Ctrl+C before the amplifier's start (the program has no part in it yet) can leave the process
        // hanging, or end it with status 0 instead of the interrupt's status.
        const int kind = 1 + static_cast<int>(random() % 4);
#else
        const int kind = static_cast<int>(random() % 5);
#endif
        std::map<std::string, std::string> env;
        if (kind == 3) {
            // The first tick fails, so the error box is open from then on.
            std::ofstream(dir.path() / "sim_control.txt") << "read -1 0\n";
            env["MEGSV86SIM_FAULTS"] = (dir.path() / "sim_control.txt").string();
        }
        ProgramRun run(BUILT_PROGRAM, dir.path(), env);
        Moment moment = Moment::running;
        std::string when;
        if (kind == 0) {
            // Anywhere from the first instruction to a little after the handler is installed.
            const auto delay = std::chrono::milliseconds(random() % (start_up.count() * 5 / 4 + 1));
            std::this_thread::sleep_for(delay);
            run.send(SIGINT);
            moment = Moment::before_handler;
            when = std::to_string(delay.count()) + " ms after start";
        } else if (kind == 4) {
            // While the application and the window are being made, after the amplifier has started.
            ASSERT_TRUE(run.wait_for_output("Transmission started.\n", 30s))
                << "run " << i << ": " << run.output_so_far();
            const auto delay = std::chrono::milliseconds(random() % (start_up.count() / 8 + 1));
            std::this_thread::sleep_for(delay);
            run.send(SIGINT);
            moment = Moment::amplifier_started;
            when = std::to_string(delay.count()) + " ms after \"Transmission started.\"";
        } else {
            ASSERT_TRUE(run.wait_for_interrupt_handler(30s)) << "run " << i << ": " << run.output_so_far();
            const auto delay = std::chrono::milliseconds(random() % 800);
            std::this_thread::sleep_for(delay);
            run.send(SIGINT);
            when = std::to_string(delay.count()) + " ms after the handler";
            if (kind == 2) {
                // A second interrupt while the first one's shutdown runs (heartbeat, close, cleanup).
                const auto gap = std::chrono::milliseconds(random() % 300);
                std::this_thread::sleep_for(gap);
                run.send(SIGINT);
                moment = Moment::shutting_down;
                when += ", again " + std::to_string(gap.count()) + " ms later";
            } else if (kind == 3) {
                moment = Moment::error_box_open;
            }
        }
        const auto end = run.wait(END_TIMEOUT);
        ASSERT_TRUE(end) << "run " << i << " hung after an interrupt " << when << "; output:\n"
                         << run.output_so_far();
        const bool shut_down =
            end->exited && end->exit_status == 0 && end->out.size() >= 36 &&
            end->out.compare(end->out.size() - 36, 36, "Cleaned up. Done.\nCleaned up. Done.\n") == 0;
        const bool started = end->out.find("Transmission started.\n") != std::string::npos;
        const bool killed_by_sigint = !end->exited && end->signal == SIGINT;
        // Killed before the amplifier's start, or after it had been stopped and released.
        const bool killed = killed_by_sigint && !started && end->out.find("Cleaned up") == std::string::npos;
        const bool released_then_killed =
            killed_by_sigint && end->out == good_start_lines + "Cleaned up. Done.\n";
        if (started) {
            EXPECT_NE(end->out.find("Cleaned up. Done.\n"), std::string::npos)
                << "run " << i << ", interrupt " << when << ": the amplifier started but was never released\n"
                << end->out << end->err;
        }
        if (moment == Moment::before_handler || moment == Moment::amplifier_started) {
            EXPECT_TRUE(shut_down || killed || released_then_killed)
                << "run " << i << ", interrupt " << when << ": exited=" << end->exited << " status "
                << end->exit_status << " signal " << end->signal << "\n"
                << end->out << end->err;
        } else {
            EXPECT_TRUE(shut_down) << "run " << i << ", interrupt " << when << ": exited=" << end->exited
                                   << " status " << end->exit_status << " signal " << end->signal << "\n"
                                   << end->out << end->err;
        }
        // A run that shut down had started completely; one killed by the signal never reached the loop.
        if (shut_down) {
            EXPECT_EQ(end->out.rfind(good_start_lines, 0), 0u) << end->out;
            ++tally[moment].clean_shutdown;
        } else if (released_then_killed) {
            ++tally[moment].released_then_killed;
        } else if (killed) {
            ++tally[moment].killed_by_sigint;
        }
    }
    for (const auto& [moment, counts] : tally) {
        std::cout << "interrupt " << moment_name(moment) << ": " << counts.clean_shutdown
                  << " clean shutdowns (status 0), " << counts.released_then_killed
                  << " released and then ended by SIGINT, " << counts.killed_by_sigint
                  << " killed by SIGINT before the amplifier's start\n";
    }
}
} // namespace
