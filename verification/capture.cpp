#include "capture.h"

#include "section_results.h"

namespace {
PlaneFigures plane_figures(const Settings& settings, const std::string& section, const ChannelMap& means) {
    PlaneFigures figures;
    figures.result = section_result(settings.SECTION_MAP, section, means);
    figures.class_name = judge_section(figures.result, settings).name;
    return figures;
}
} // namespace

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
