#pragma once

#include <map>

/// Newest strain value per amplifier channel number, in the amplifier's unit.
using ChannelValues = std::map<int, double>;
