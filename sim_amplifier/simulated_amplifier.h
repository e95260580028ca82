#pragma once
// The state behind the simulated library's entry points: amplifiers on COM ports 1..255, their frame
// buffers, last error texts, and the controls tests use. One instance per loaded library; every
// method locks, so calls from any thread are serialised.

#include "control_plan.h"
#include "probe_signal.h"

#include <array>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class SimulatedAmplifier {
public:
    /// Reads the control file named by MEGSV86SIM_FAULTS, if that is set. A file that can't be read or
    /// understood makes every activation fail with the reason as error text; one that can is watched
    /// from then on for new orientation, load and adjust lines (see follow_control_file).
    SimulatedAmplifier();

    // The amplifier library's entry points; negative results mean failure, with the port's error text.
    [[nodiscard]] int act_ext(int com);
    [[nodiscard]] int start_tx(int com);
    [[nodiscard]] int stop_tx(int com);
    [[nodiscard]] int set_frequency(int com, double frequency_hz);
    [[nodiscard]] int get_data_rate_range(int com, double* highest_hz, double* lowest_hz);
    [[nodiscard]] double get_frequency(int com);
    [[nodiscard]] int set_mode_afilter_auto(int com, int on);
    [[nodiscard]] int clear_device_buf(int com);
    [[nodiscard]] int clear_dll_buffer(int com);
    [[nodiscard]] int read(int com, int channel, double* value);
    [[nodiscard]] int read_multiple(int com, int channel, double* values, int count, int* valsread,
                                    int* errflags);
    [[nodiscard]] int release(int com);
    [[nodiscard]] int get_last_error_text(int com, char* text_256);

    // Test controls; see sim_control.h.
    void reset();
    [[nodiscard]] bool fail(Fault fault);
    void script_read(ScriptedRead read);
    void set_range(double highest_hz, double lowest_hz);
    void set_frame(std::optional<Frame> frame);
    [[nodiscard]] bool advance_clock(double seconds);
    [[nodiscard]] bool set_orientation(int degrees);
    void set_inverted(bool inverted);
    [[nodiscard]] bool hold_load(double axial);
    /// `adjuster`: MEGSV86SIM_CONCENTRICITY (mm) or MEGSV86SIM_ANGULARITY (degrees).
    [[nodiscard]] bool adjust(int adjuster, double amount, double toward_deg);

private:
    struct Port {
        bool transmitting = false;
        double frequency_hz = 10.0;
        int filter_auto = 0;
        double anchor_s = 0.0;    // clock time from which frames are counted at the current rate
        long long generated = 0;  // frames produced since the anchor
        std::deque<Frame> buffer; // oldest first, at most MEGSV86SIM_BUFFER_FRAMES
    };

    // The control file as last looked at, so a changed one is noticed while the program runs.
    struct ControlFileWatch {
        std::string path;
        std::optional<std::filesystem::file_time_type> modified; // empty: not there or not readable
        double next_check_s = 0.0;                               // library clock
    };

    [[nodiscard]] std::optional<double> fire_fault(EntryPoint entry_point, int com);
    void follow_control_file();
    void apply_adjust_lines(const ControlPlan& plan);
    void catch_up_all();
    [[nodiscard]] Port* open_port(int com);
    int fail_with(int com, std::string text);
    void catch_up(Port& port);
    void restart_counting(Port& port) const;
    [[nodiscard]] double now_s() const;

    std::mutex mutex_;
    const std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
    double clock_offset_s_ = 0.0;
    ProbeSignal signal_;
    std::optional<Frame> constant_frame_;
    std::array<double, 2> range_hz_{4800.0, 1.0}; // highest, lowest
    std::map<int, Port> open_ports_;
    std::map<int, std::string> last_error_;
    std::array<long long, ENTRY_POINT_COUNT> calls_{};
    std::array<std::optional<Fault>, ENTRY_POINT_COUNT> faults_{};
    std::deque<ScriptedRead> scripted_reads_;
    std::string control_file_problem_;
    std::optional<ControlFileWatch> control_file_watch_;
};

/// The library's one instance, created at its first call.
[[nodiscard]] SimulatedAmplifier& simulated_amplifier();
