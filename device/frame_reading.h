#pragma once
// Reading the newest complete frame from the amplifier library: the frame protocol of the amplifier,
// independent of how the values are shown. Called on the GUI thread; throws, never shows anything.

#include "channel_values.h"
#include "gsv86_api.h"

#include <functional>
#include <optional>
#include <vector>

/// Upper bound of values asked for in one read (channels x frames). One million doubles (8 MB, zeroed
/// on every read) is far more than the amplifier can deliver between two refreshes (8 channels at
/// 48 kHz for 2.5 s), and keeps a mistyped mult_frames from overflowing the library's int count or
/// allocating gigabytes every tick.
inline constexpr long long MAX_VALUES_PER_READ = 1'000'000;

/// Sees every complete frame of a read, oldest first, with the amplifier's own values.
using FrameListener = std::function<void(const ChannelValues& frame)>;

/// Asks the library for up to `mult_frames` frames of `channels.size()` values and returns the newest
/// complete frame, value i for the i-th channel of `channels` (ascending channel numbers).
/// Returns nothing when no complete frame arrived. Throws AmplifierError when the library fails (after
/// clearing its buffers; message "GSV86readMultiple error: {text}"), when the request is negative or
/// too large (before calling the library), when values arrive but no channels are configured, and when
/// the newest frame would lie beyond the requested array. `on_frame`, when set, is handed every complete
/// frame of a good read before the newest is returned (averaging over time needs them all; the display
/// needs only the newest).
[[nodiscard]] std::optional<ChannelValues> read_newest_frame(const Gsv86Api& api, int com,
                                                             const std::vector<int>& channels,
                                                             int mult_frames,
                                                             const FrameListener& on_frame = {});
