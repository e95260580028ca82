/*
 * Plays the amplifier library in memory: ports that open, transmit and buffer frames, an error
 * text per port number, and faults set by a test or a control file. An entry point takes the mutex
 * and lets fire_fault count the call, and perhaps answer it, before doing its own work. No thread
 * makes frames; catch_up makes those due by the clock when a method needs them, from one signal
 * shared by the ports. Controls that change the probe's pose, load or adjusters therefore catch up
 * on all ports first. The private helpers take no lock themselves and rely on their caller holding
 * it.
 */
#include "simulated_amplifier.h"

#include "sim_control.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {
constexpr int LOWEST_PORT = 1;
constexpr int HIGHEST_PORT = 255;
constexpr std::size_t BUFFER_FRAMES = MEGSV86SIM_BUFFER_FRAMES;
constexpr int FRAME_WIDTH = MEGSV86SIM_FRAME_WIDTH;
constexpr std::size_t ERROR_TEXT_SIZE = 256;
constexpr const char* CONTROL_FILE_VARIABLE = "MEGSV86SIM_FAULTS";
constexpr double CONTROL_FILE_CHECK_S = 1.0; // how often a changed control file is looked for

std::string com_name(int com) {
    return "COM" + std::to_string(com);
}

// %g writes 4800 where std::to_string would write 4800.000000, and it also prints a NaN or an
// infinite rate, which the error text may have to show.
std::string hz(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Errors go up as ControlFileError, because the two callers treat them differently: at
// construction the problem blocks the opening of ports, while a file being followed only causes a
// message.
ControlPlan read_control_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ControlFileError("can't be opened");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw ControlFileError("can't be read");
    return parse_control_text(text);
}

// Empty when the time can't be read, for instance because the file is gone. Comparing two results
// therefore also notices a file that disappears or comes back.
std::optional<std::filesystem::file_time_type> modification_time(const std::string& path) {
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(path, ec);
    if (ec)
        return std::nullopt;
    return modified;
}
} // namespace

// Applies the whole control file once, faults and scripted reads included. A broken file doesn't
// stop construction: the problem is stored for act_ext to report, and since the watch is set last,
// the file is then not followed either.
SimulatedAmplifier::SimulatedAmplifier() {
    const char* path = std::getenv(CONTROL_FILE_VARIABLE);
    if (path == nullptr || *path == '\0')
        return;
    try {
        // Taken before reading, so a change made while the file is read is still noticed later.
        const auto modified = modification_time(path);
        // The file is parsed completely before anything is applied, so an error in its last line
        // leaves no earlier line in effect.
        const ControlPlan plan = read_control_file(path);
        for (const Fault& f : plan.faults)
            faults_[static_cast<std::size_t>(f.entry_point)] = f;
        scripted_reads_.assign(plan.reads.begin(), plan.reads.end());
        if (plan.range)
            range_hz_ = *plan.range;
        constant_frame_ = plan.frame;
        if (plan.orientation_deg)
            (void)signal_.set_orientation(*plan.orientation_deg); // checked by the parser
        if (plan.inverted)
            signal_.set_inverted(*plan.inverted);
        if (plan.load)
            (void)signal_.hold_load(*plan.load);
        apply_adjust_lines(plan);
        control_file_watch_ = ControlFileWatch{path, modified, now_s() + CONTROL_FILE_CHECK_S};
    } catch (const ControlFileError& e) {
        control_file_problem_ = std::string("MEGSV86sim control file ") + path + ", " + e.what();
        std::fprintf(stderr, "%s\n", control_file_problem_.c_str());
    }
}

// An operator running the program on the simulator turns the probe, inverts it, holds a load or moves
// the adjusters by editing the control file, without a restart that would lose the verification run.
// Only those directives are taken from a changed file: its faults and scripted reads were meant for the
// start of the run. Looked at from the reading entry point, at most once a second of the library's clock.
void SimulatedAmplifier::follow_control_file() {
    // There is no watch when no file was named, when the file was broken at construction, or after
    // reset().
    if (!control_file_watch_ || now_s() < control_file_watch_->next_check_s)
        return;
    ControlFileWatch& watch = *control_file_watch_;
    // This clock includes what advance_clock added, so a test can bring on the next look without
    // waiting a real second.
    watch.next_check_s = now_s() + CONTROL_FILE_CHECK_S;
    const auto modified = modification_time(watch.path);
    // Two empty times compare equal, so a file that stays missing is reported once as well.
    if (modified == watch.modified)
        return;
    watch.modified = modified; // a file that stays broken is reported once, not every second
    try {
        if (!modified)
            throw ControlFileError("can't be opened");
        // Parsing comes before catching up and before the setters, so a file that throws leaves
        // the signal untouched.
        const ControlPlan plan = read_control_file(watch.path);
        catch_up_all(); // frames already due were made before the change
        // Only directives present in the file act. Taking a line out doesn't undo it; the setting
        // stays until a new value arrives.
        if (plan.orientation_deg)
            (void)signal_.set_orientation(*plan.orientation_deg);
        if (plan.inverted)
            signal_.set_inverted(*plan.inverted);
        if (plan.load)
            (void)signal_.hold_load(*plan.load);
        apply_adjust_lines(plan);
    } catch (const ControlFileError& e) {
        std::fprintf(stderr, "MEGSV86sim control file %s, %s; orientation and load stay as they were\n",
                     watch.path.c_str(), e.what());
    }
}

// The file's adjust lines give each adjuster's moves since the machine was found, as their sum; an
// adjuster without a line keeps where it stands.
void SimulatedAmplifier::apply_adjust_lines(const ControlPlan& plan) {
    // The sums replace the adjuster's position instead of being added to it, because the same line
    // is read again after each edit of the file: 0.1 mm stays 0.1 mm however often it is read.
    // Moves made earlier through adjust() on that adjuster are overwritten too.
    load_train::Adjusters moved = signal_.adjusters();
    if (plan.concentricity_mm)
        moved.concentricity_mm = *plan.concentricity_mm;
    if (plan.angularity_deg)
        moved.angularity_deg = *plan.angularity_deg;
    signal_.set_adjusters(moved);
}

// A steady clock is used so that a change of the system time can't move the frame count or the
// load program.
double SimulatedAmplifier::now_s() const {
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - epoch_;
    return since.count() + clock_offset_s_;
}

// The text is kept by port number, whether or not that port is open, so a caller can still ask why
// opening failed. The -1 lets an entry point return this call directly.
int SimulatedAmplifier::fail_with(int com, std::string text) {
    last_error_[com] = std::move(text);
    return -1;
}

// Counts the call even when no fault is set, over all ports together, and so must run exactly once
// per entry point call. With from_call 3, calls 1 and 2 pass and the third and all later ones
// fail; if five calls were already made when the fault is set, the very next one fails. An empty
// result means the entry point should carry on.
std::optional<double> SimulatedAmplifier::fire_fault(EntryPoint entry_point, int com) {
    const auto index = static_cast<std::size_t>(entry_point);
    const long long call = ++calls_[index];
    const std::optional<Fault>& fault = faults_[index];
    if (!fault || call < fault->from_call)
        return std::nullopt;
    last_error_[com] = fault->text;
    return fault->result;
}

// On failure the error text is already set, so callers just return their failure value. The
// pointer leads into open_ports_ and must not be used after the port is erased or the lock
// released.
SimulatedAmplifier::Port* SimulatedAmplifier::open_port(int com) {
    const auto it = open_ports_.find(com);
    if (it == open_ports_.end()) {
        (void)fail_with(com, com_name(com) + " is not open");
        return nullptr;
    }
    return &it->second;
}

// Frame n is due n periods after the anchor, so the anchor and the counter have to change
// together. Buffered frames are left alone.
void SimulatedAmplifier::restart_counting(Port& port) const {
    port.anchor_s = now_s();
    port.generated = 0;
}

// Frames are produced lazily, when someone looks: all frames due since the anchor at the current
// rate, but never more than the buffer holds, so a port nobody reads costs bounded time and memory.
void SimulatedAmplifier::catch_up(Port& port) {
    if (!port.transmitting)
        return;
    const double now = now_s();
    // Counted from the anchor, not from the previous call, so fractions of a period are not lost:
    // at 10 Hz, 2 frames are due after 0.25 s and 3 after 0.31 s, which makes one fresh frame at
    // the second look.
    const double due = std::floor((now - port.anchor_s) * port.frequency_hz);
    // Written as a negation so that a NaN also ends here and doesn't reach the loop count.
    if (!(due > static_cast<double>(port.generated)))
        return;
    constexpr auto capacity = static_cast<double>(BUFFER_FRAMES);
    double fresh = due - static_cast<double>(port.generated);
    if (fresh > capacity) {
        // Everything older than one buffer's worth would have been dropped anyway; count afresh from
        // the oldest frame that survives, which also keeps the frame counter small.
        port.buffer.clear();
        // For example, 2 s unread at 4800 Hz make 9600 frames due. The anchor moves to 4096 /
        // 4800, about 0.853 s, before now, and the 4096 frames made from there end exactly at now.
        port.anchor_s = now - capacity / port.frequency_hz;
        port.generated = 0;
        fresh = capacity;
    }
    for (long long i = 0; i < static_cast<long long>(fresh); ++i) {
        // Raised before use, so the first frame falls one period after the anchor and not on it.
        ++port.generated;
        const double t = port.anchor_s + static_cast<double>(port.generated) / port.frequency_hz;
        // The signal is asked for the time the frame was due, not for now, so a late reader still
        // sees the load as it ran. A constant frame draws no noise and leaves the generator where
        // it was.
        port.buffer.push_back(constant_frame_ ? *constant_frame_ : signal_.frame_at(t));
        if (port.buffer.size() > BUFFER_FRAMES)
            port.buffer.pop_front();
    }
}

// The signal is shared, so before it changes every open port needs its due frames, not only the
// one being read.
void SimulatedAmplifier::catch_up_all() {
    for (auto& entry : open_ports_)
        catch_up(entry.second);
}

int SimulatedAmplifier::act_ext(int com) {
    const std::lock_guard lock(mutex_);
    // Faults carry a double because GSV86getFrequency returns one. The int entry points cast it
    // back, which is defined only for a result within int range.
    if (const auto r = fire_fault(EntryPoint::GSV86actExt, com))
        return static_cast<int>(*r);
    // Comes before the port checks, so a bad control file makes every opening fail with its
    // message until reset() clears it.
    if (!control_file_problem_.empty())
        return fail_with(com, control_file_problem_);
    if (com < LOWEST_PORT || com > HIGHEST_PORT)
        return fail_with(com, com_name(com) + " does not exist (ports 1 to 255)");
    // A port is one amplifier connection; opening it twice is the caller's mistake, as with a serial port.
    if (open_ports_.contains(com))
        return fail_with(com, com_name(com) + " is already open");
    open_ports_.emplace(com, Port{});
    return 0;
}

int SimulatedAmplifier::start_tx(int com) {
    const std::lock_guard lock(mutex_);
    if (const auto r = fire_fault(EntryPoint::GSV86startTX, com))
        return static_cast<int>(*r);
    Port* port = open_port(com);
    if (port == nullptr)
        return -1;
    // Starting a port that already transmits changes nothing; restarting its count would drop
    // frames that are due but not yet made.
    if (!port->transmitting) {
        port->transmitting = true;
        restart_counting(*port);
    }
    return 0;
}

int SimulatedAmplifier::stop_tx(int com) {
    const std::lock_guard lock(mutex_);
    if (const auto r = fire_fault(EntryPoint::GSV86stopTX, com))
        return static_cast<int>(*r);
    Port* port = open_port(com);
    if (port == nullptr)
        return -1;
    // Has to run before the flag is cleared, because catch_up does nothing on a stopped port.
    catch_up(*port); // frames already sent stay readable
    port->transmitting = false;
    return 0;
}

int SimulatedAmplifier::set_frequency(int com, double frequency_hz) {
    const std::lock_guard lock(mutex_);
    if (const auto r = fire_fault(EntryPoint::GSV86setFrequency, com))
        return static_cast<int>(*r);
    Port* port = open_port(com);
    if (port == nullptr)
        return -1;
    // The range may be stored either way round, so it is sorted here: {1, 4800} accepts 100 Hz
    // just as {4800, 1} does.
    const double low = std::min(range_hz_[0], range_hz_[1]);
    const double high = std::max(range_hz_[0], range_hz_[1]);
    // The negated comparison also refuses a rate when the sorted bounds are NaN. The test against
    // zero holds whatever the range says, since catch_up divides by the rate.
    if (!std::isfinite(frequency_hz) || !(frequency_hz >= low && frequency_hz <= high) ||
        !(frequency_hz > 0.0))
        return fail_with(com, "Data rate " + hz(frequency_hz) + " Hz outside " + hz(range_hz_[1]) + " .. " +
                                  hz(range_hz_[0]) + " Hz");
    // Frames due so far are made at the old rate, then the count starts again. Without the
    // restart, 2 s at 10 Hz followed by a switch to 100 Hz would make 200 frames due where 20 were
    // sent.
    catch_up(*port);
    port->frequency_hz = frequency_hz;
    restart_counting(*port);
    return 0;
}

int SimulatedAmplifier::get_data_rate_range(int com, double* highest_hz, double* lowest_hz) {
    const std::lock_guard lock(mutex_);
    if (const auto r = fire_fault(EntryPoint::GSV86getDataRateRange, com))
        return static_cast<int>(*r);
    if (open_port(com) == nullptr)
        return -1;
    if (highest_hz == nullptr || lowest_hz == nullptr)
        return fail_with(com, "GSV86getDataRateRange: no place for the result");
    *highest_hz = range_hz_[0];
    *lowest_hz = range_hz_[1];
    return 0;
}

double SimulatedAmplifier::get_frequency(int com) {
    const std::lock_guard lock(mutex_);
    if (const auto r = fire_fault(EntryPoint::GSV86getFrequency, com))
        return *r;
    const Port* port = open_port(com);
    // A rate set through set_frequency is above zero, so -1 can't be mistaken for one.
    return port == nullptr ? -1.0 : port->frequency_hz;
}

int SimulatedAmplifier::set_mode_afilter_auto(int com, int on) {
    const std::lock_guard lock(mutex_);
    if (const auto r = fire_fault(EntryPoint::GSV86setModeAfilterAuto, com))
        return static_cast<int>(*r);
    Port* port = open_port(com);
    if (port == nullptr)
        return -1;
    if (on != 0 && on != 1)
        return fail_with(com, "GSV86setModeAfilterAuto: mode " + std::to_string(on) + " is neither 0 nor 1");
    port->filter_auto = on;
    return 0;
}

// Drops only frames that are due but not yet made; those in the port's buffer stay readable.
// clear_dll_buffer drops both kinds.
int SimulatedAmplifier::clear_device_buf(int com) {
    const std::lock_guard lock(mutex_);
    if (const auto r = fire_fault(EntryPoint::GSV86clearDeviceBuf, com))
        return static_cast<int>(*r);
    Port* port = open_port(com);
    if (port == nullptr)
        return -1;
    // Frames not yet fetched from the amplifier are those due since the anchor; counting afresh drops them.
    restart_counting(*port);
    return 0;
}

int SimulatedAmplifier::clear_dll_buffer(int com) {
    const std::lock_guard lock(mutex_);
    if (const auto r = fire_fault(EntryPoint::GSV86clearDLLbuffer, com))
        return static_cast<int>(*r);
    Port* port = open_port(com);
    if (port == nullptr)
        return -1;
    // Moves the due frames into the buffer so that they are cleared with it; otherwise the next
    // read would deliver frames from before this call. The anchor stays, so the frame times keep
    // their rhythm.
    catch_up(*port);
    port->buffer.clear();
    return 0;
}

// Gives one channel of the newest frame and leaves the frame in the buffer, so a repeated call can
// return the same value and read_multiple still gets it. Returns 1 with a value, or 0 with value
// untouched when no frame is there.
int SimulatedAmplifier::read(int com, int channel, double* value) {
    const std::lock_guard lock(mutex_);
    if (const auto r = fire_fault(EntryPoint::GSV86read, com))
        return static_cast<int>(*r);
    Port* port = open_port(com);
    if (port == nullptr)
        return -1;
    if (channel < 1 || channel > FRAME_WIDTH)
        return fail_with(com, "GSV86read: channel " + std::to_string(channel) + " does not exist (1 to 8)");
    if (value == nullptr)
        return fail_with(com, "GSV86read: no place for the value");
    catch_up(*port);
    if (port->buffer.empty())
        return 0;
    *value = port->buffer.back()[static_cast<std::size_t>(channel - 1)];
    return 1;
}

int SimulatedAmplifier::read_multiple(int com, int channel, double* values, int count, int* valsread,
                                      int* errflags) {
    const std::lock_guard lock(mutex_);
    // Runs before the fault check, so a read that is made to fail still picks up an edited file.
    follow_control_file();
    if (const auto r = fire_fault(EntryPoint::GSV86readMultiple, com))
        return static_cast<int>(*r);
    Port* port = open_port(com);
    if (port == nullptr)
        return -1;
    if (channel != 0)
        return fail_with(com, "GSV86readMultiple: channel " + std::to_string(channel) +
                                  " not supported; 0 reads all channels");
    if (count < 0)
        return fail_with(com, "GSV86readMultiple: count " + std::to_string(count) + " is negative");
    if ((values == nullptr && count > 0) || valsread == nullptr)
        return fail_with(com, "GSV86readMultiple: no place for the values");
    if (errflags != nullptr)
        *errflags = 0;

    // Reached only after the checks above, so a refused call doesn't use up an answer. The live
    // frames are not touched and wait for a later read.
    if (!scripted_reads_.empty()) {
        const ScriptedRead scripted = std::move(scripted_reads_.front());
        scripted_reads_.pop_front();
        // Only the copying is limited to count: with 16 scripted values and a count of 8, eight
        // are written, but valsread and the result go out as scripted.
        const std::size_t n = std::min(scripted.values.size(), static_cast<std::size_t>(count));
        std::copy_n(scripted.values.begin(), n, values);
        *valsread = scripted.valsread;
        return scripted.result;
    }

    catch_up(*port);
    // Only whole frames are delivered: a count of 20 takes at most 2 frames, 16 values, and a
    // count below 8 takes none.
    const std::size_t frames = std::min(static_cast<std::size_t>(count / FRAME_WIDTH), port->buffer.size());
    for (std::size_t f = 0; f < frames; ++f) {
        std::copy(port->buffer.front().begin(), port->buffer.front().end(), values + f * FRAME_WIDTH);
        port->buffer.pop_front();
    }
    *valsread = static_cast<int>(frames) * FRAME_WIDTH;
    return *valsread;
}

int SimulatedAmplifier::release(int com) {
    const std::lock_guard lock(mutex_);
    // A fault leaves the port open, because the erase below is not reached.
    if (const auto r = fire_fault(EntryPoint::GSV86release, com))
        return static_cast<int>(*r);
    // Releasing a port that is not open (any more) is harmless, so a second release at shutdown is quiet.
    open_ports_.erase(com);
    return 0;
}

int SimulatedAmplifier::get_last_error_text(int com, char* text_256) {
    const std::lock_guard lock(mutex_);
    // Fired before the text is looked up, because a fault stores its own text for this port and
    // that is the one to hand out. Successful calls don't clear a text, so without a fault it
    // belongs to the port's latest failure.
    const std::optional<double> faulted = fire_fault(EntryPoint::GSV86getLastErrorText, com);
    if (text_256 == nullptr)
        return -1;
    const auto it = last_error_.find(com);
    const std::string text = it == last_error_.end() ? std::string() : it->second;
    // Exactly 256 bytes at most: a text of 256 bytes or more fills the buffer without a NUL.
    const std::size_t n = std::min(text.size(), ERROR_TEXT_SIZE);
    std::memcpy(text_256, text.data(), n);
    if (n < ERROR_TEXT_SIZE)
        text_256[n] = '\0';
    return faulted ? static_cast<int>(*faulted) : 0;
}

// The environment variable is not read again, so the control file's settings don't come back. The
// ports must go together with the clock offset: the clock may jump back here, and an anchor left
// in the future would keep a port silent until then.
void SimulatedAmplifier::reset() {
    const std::lock_guard lock(mutex_);
    clock_offset_s_ = 0.0;
    signal_ = ProbeSignal{};
    constant_frame_.reset();
    range_hz_ = {4800.0, 1.0};
    open_ports_.clear();
    last_error_.clear();
    calls_.fill(0);
    faults_.fill(std::nullopt);
    scripted_reads_.clear();
    control_file_problem_.clear();
    control_file_watch_.reset();
}

bool SimulatedAmplifier::fail(Fault fault) {
    // An empty problem text means the fault is valid; an invalid one leaves the earlier fault of
    // that entry point in place.
    if (!fault_problem(fault).empty())
        return false;
    const std::lock_guard lock(mutex_);
    faults_[static_cast<std::size_t>(fault.entry_point)] = std::move(fault);
    return true;
}

void SimulatedAmplifier::script_read(ScriptedRead read) {
    const std::lock_guard lock(mutex_);
    scripted_reads_.push_back(std::move(read));
}

void SimulatedAmplifier::set_range(double highest_hz, double lowest_hz) {
    const std::lock_guard lock(mutex_);
    range_hz_ = {highest_hz, lowest_hz};
}

void SimulatedAmplifier::set_frame(std::optional<Frame> frame) {
    const std::lock_guard lock(mutex_);
    constant_frame_ = frame;
}

bool SimulatedAmplifier::advance_clock(double seconds) {
    // The clock must not run backwards: fewer frames would be due than were already made, and
    // ports would deliver nothing until the time was made up.
    if (!std::isfinite(seconds) || seconds < 0.0)
        return false;
    const std::lock_guard lock(mutex_);
    clock_offset_s_ += seconds;
    return true;
}

// Frames already due keep the probe as it was; the change shows from the next frame on.
bool SimulatedAmplifier::set_orientation(int degrees) {
    const std::lock_guard lock(mutex_);
    // Done even if the angle is then refused; the frames made here carry the old pose, as they
    // would have at the next read.
    catch_up_all();
    return signal_.set_orientation(degrees);
}

void SimulatedAmplifier::set_inverted(bool inverted) {
    const std::lock_guard lock(mutex_);
    catch_up_all();
    signal_.set_inverted(inverted);
}

bool SimulatedAmplifier::hold_load(double axial) {
    const std::lock_guard lock(mutex_);
    catch_up_all();
    return signal_.hold_load(axial);
}

bool SimulatedAmplifier::adjust(int adjuster, double amount, double toward_deg) {
    const std::lock_guard lock(mutex_);
    catch_up_all();
    switch (adjuster) {
    case MEGSV86SIM_CONCENTRICITY:
        return signal_.adjust_concentricity(amount, toward_deg);
    case MEGSV86SIM_ANGULARITY:
        return signal_.adjust_angularity(amount, toward_deg);
    default:
        return false;
    }
}

// Built at the first call, which is when the control file is read. The language makes sure that
// threads arriving together build it only once.
SimulatedAmplifier& simulated_amplifier() {
    static SimulatedAmplifier instance;
    return instance;
}
