/*
 * Turns the zeroed averages of a capture time into a Capture. The caller asks capture_refusal
 * first, and make_capture then computes both planes from one set of channel means. It leaves
 * number, time and label at their defaults for the caller to fill in.
 */
#include "capture.h"

#include "section_results.h"
#include "zero.h"

namespace {
// The result, the class and both measures come from the same four gauge means, so they can't
// disagree about the reading.
PlaneFigures plane_figures(const Settings& settings, const std::string& section, const ChannelMap& means) {
    PlaneFigures figures;
    const std::array<double, 4> gauges = section_gauges(settings.SECTION_MAP, section, means);
    figures.result = axial_bending(gauges[0], gauges[1], gauges[2], gauges[3]);
    figures.class_name = judge_section(figures.result, settings).name;
    figures.measures = bending_measures(gauges);
    return figures;
}
} // namespace

std::optional<std::string> capture_refusal(const FrameAverager& zeroed) {
    if (zeroed.frames == 0)
        return std::string("no complete frame arrived during the capture time.");
    std::optional<std::string> refusal = non_finite_mean(zeroed);
    // Only a leading 'T' is lowered, so a text that begins with another letter keeps its case.
    if (refusal && !refusal->empty() && refusal->front() == 'T') // read on after "Capture refused: "
        refusal->front() = 't';
    return refusal;
}

Capture make_capture(const FrameAverager& zeroed, const ChannelMap& zero, const Settings& settings) {
    Capture capture;
    capture.frames = zeroed.frames;
    capture.channels = channel_averages(zeroed);
    capture.zero = zero;
    const ChannelMap means = means_of(capture.channels);
    capture.a = plane_figures(settings, "A", means);
    capture.b = plane_figures(settings, "B", means);
    return capture;
}
