/*
 * Sorts a run's captures by load and probe position, and words positions and missing captures for
 * the operator. captures_by_load builds the groups, and latest then picks from them by capture
 * number. The groups hold pointers into the caller's vector, so that vector must not be changed
 * while they are in use.
 */
#include "capture_positions.h"

#include <cstddef>

Position position_of(const CaptureLabel& label) {
    return {label.end, label.orientation_deg};
}

std::string position_name(Position position) {
    const std::string degrees = std::to_string(position.orientation_deg) + "°";
    return position.end == ProbeEnd::inverted ? "inverted " + degrees : degrees;
}

Position opposite(Position position) {
    // The remainder keeps the angle below 360: 270 + 180 = 450 becomes 90.
    return {position.end, (position.orientation_deg + 180) % 360};
}

const Capture* LoadCaptures::latest(Position position) const {
    const auto found = by_position.find(position);
    if (found == by_position.end())
        return nullptr;
    const Capture* latest = nullptr;
    for (const Capture* capture : found->second)
        if (latest == nullptr || capture->number > latest->number)
            latest = capture;
    return latest;
}

std::vector<LoadCaptures> captures_by_load(const std::vector<Capture>& captures) {
    std::vector<LoadCaptures> loads;
    for (const Capture& capture : captures) {
        // A linear search rather than a map, so that loads keep the order first captured.
        auto load = loads.begin();
        while (load != loads.end() && load->load != capture.label.load)
            ++load;
        if (load == loads.end()) {
            loads.push_back({capture.label.load, {}});
            // push_back may have moved the elements, so the iterator is taken afresh.
            load = loads.end() - 1;
        }
        load->by_position[position_of(capture.label)].push_back(&capture);
    }
    return loads;
}

std::string no_capture_text(const std::vector<std::string>& position_names) {
    if (position_names.empty())
        return {};
    std::string text = "no " + position_names.front();
    for (std::size_t i = 1; i < position_names.size(); ++i)
        text += (i + 1 == position_names.size() ? " and no " : ", no ") + position_names[i];
    return text + " capture";
}
