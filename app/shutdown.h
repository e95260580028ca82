#pragma once
// Shutdown of the amplifier when the event loop ends.

#include "gsv86_api.h"

#include <ostream>

/// Stops transmission and releases the amplifier on `com`. A release failure is reported as a
/// "Note: release reported: ..." line and never stops the shutdown. Prints "Cleaned up. Done.".
void cleanup(const Gsv86Api& api, int com, std::ostream& console);
