#pragma once
// The zero at no load: each channel's mean, subtracted from every value the display and a capture use.

#include "channel_stats.h"

#include <optional>
#include <string>

/// How the probe was held when it was zeroed. The usual practice zeroes it hanging free from one grip,
/// so that the bending that closing the second grip causes is measured, not zeroed away.
enum class ZeroMode { hanging_free, clamped };

/// "zeroed hanging free" or "zeroed clamped", as the record and the report say it.
[[nodiscard]] std::string zero_mode_text(ZeroMode mode);

/// The zero in force: what is subtracted from each channel, and how it was taken.
struct Zero {
    ChannelMap offsets;   ///< channel number to its mean at no load
    long long frames = 0; ///< frames averaged
    std::string taken_at; ///< local time, ISO 8601 with seconds
    ZeroMode mode = ZeroMode::hanging_free;
};

/// `raw` less each channel's offset; channels without an offset pass unchanged.
[[nodiscard]] ChannelMap minus_zero(const ChannelMap& raw, const ChannelMap& offsets);

/// "The mean of channel N is nan, not a finite value." for the first channel whose mean is not finite;
/// nothing when every mean is.
[[nodiscard]] std::optional<std::string> non_finite_mean(const FrameAverager& averaged);

/// Why these frames can't become a zero, as the operator reads it, or nothing when they can:
/// no complete frame arrived, or a channel's mean is not finite.
[[nodiscard]] std::optional<std::string> zero_refusal(const FrameAverager& averaged);

/// The zero from averaged frames that zero_refusal accepts.
[[nodiscard]] Zero make_zero(const FrameAverager& averaged, std::string taken_at);
