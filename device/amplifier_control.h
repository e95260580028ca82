#pragma once
// The program's conventions around the amplifier library: failed calls become errors that carry
// the library's own explanation, and the start-up sequence of the amplifier.

#include "gsv86_api.h"

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

/// A failed amplifier call; the message is what the operator sees.
class AmplifierError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The port's last error text from the library as UTF-8. Valid UTF-8 is taken as it is; other text is
/// read in the ANSI code page on Windows, elsewhere its undecodable bytes are left out.
/// Never fails: a library that writes no NUL gives all 256 bytes.
[[nodiscard]] std::string dll_error_text(const Gsv86Api& api, int com);

/// Returns when retcode >= 0; otherwise throws AmplifierError
/// "{func_name} failed (rc={retcode})" followed by ": {text}" when the library has an error text.
void check(const Gsv86Api& api, int retcode, std::string_view func_name, int com);

/// Brings the amplifier on port `com` from closed to transmitting at the requested rate clamped to
/// the device's range, printing the progress lines to `console`. Throws the first AmplifierError;
/// leaves the amplifier as far as the sequence got. A rate that is still not finite after clamping
/// (a NaN request, or an infinite one the range leaves open) is an error before anything is set.
/// Returns the data rate in effect, Hz, as the amplifier reports it.
double init_device(const Gsv86Api& api, int com, double sample_frequency, std::ostream& console);

/// Releases the amplifier on `com`. A failure is reported as the console line
/// "Note: release reported: {message}" and never stops a shutdown.
void release_amplifier(const Gsv86Api& api, int com, std::ostream& console);
