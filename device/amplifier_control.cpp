#include "amplifier_control.h"

#include "number_format.h"
#include "utf8_text.h"

#include <fmt/format.h>

#ifdef _WIN32
#include "code_page_text.h"
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

std::string dll_error_text(const Gsv86Api& api, int com) {
    // One byte more than the library may write, so a text without NUL still ends inside the array.
    std::array<char, GSV86_ERROR_TEXT_SIZE + 1> buf{};
    (void)api.GSV86getLastErrorText(com, buf.data());
    const std::size_t n = strnlen(buf.data(), GSV86_ERROR_TEXT_SIZE);
    const std::string_view bytes(buf.data(), n);
    if (is_valid_utf8(bytes))
        return std::string(bytes);
#ifdef _WIN32
    // A Windows library writes its 8-bit texts in the ANSI code page, umlauts and all.
    if (std::optional<std::string> text = utf8_from_ansi_code_page(bytes))
        return *std::move(text);
#endif
    return utf8_dropping_invalid(bytes);
}

void check(const Gsv86Api& api, int retcode, std::string_view func_name, int com) {
    if (retcode >= 0)
        return;
    std::string message = fmt::format("{} failed (rc={})", func_name, retcode);
    if (const std::string text = dll_error_text(api, com); !text.empty())
        message += ": " + text;
    throw AmplifierError(message);
}

double init_device(const Gsv86Api& api, int com, double sample_frequency, std::ostream& console) {
    console << "Connecting to MEGSV86 on COM" << com << " ..." << std::endl;
    check(api, api.GSV86actExt(com), "GSV86actExt", com);
    (void)api.GSV86stopTX(com);

    double dmax = 0.0;
    double dmin = 0.0;
    check(api, api.GSV86getDataRateRange(com, &dmax, &dmin), "GSV86getDataRateRange", com);
    console << "Allowed data rate range according to device: " << format_fixed(dmin, 3) << " .. "
            << format_fixed(dmax, 3) << " Hz" << std::endl;

    // Raised to the lowest rate first, then lowered to the highest, so the highest wins an inverted range.
    double target = sample_frequency;
    if (dmin > target)
        target = dmin;
    if (dmax < target)
        target = dmax;
    // A NaN request, or an infinite one the range leaves unbounded, survives the clamp unnoticed and
    // would reach the device as its rate.
    if (!std::isfinite(target))
        throw AmplifierError(
            fmt::format("Requested frequency {} Hz invalid \u2013 no valid rate in {} .. {} Hz",
                        format_shortest(sample_frequency), format_fixed(dmin, 3), format_fixed(dmax, 3)));
    if (std::fabs(target - sample_frequency) > 1e-12) {
        console << "Requested frequency " << format_shortest(sample_frequency)
                << " Hz invalid \u2013 use instead " << format_g6(target) << " Hz." << std::endl;
    }
    check(api, api.GSV86setFrequency(com, target), "GSV86setFrequency", com);
    (void)api.GSV86setModeAfilterAuto(com, 1);
    check(api, api.GSV86startTX(com), "GSV86startTX", com);

    const double eff = api.GSV86getFrequency(com);
    console << "Actual device frequency: " << format_g6(eff) << " Hz" << std::endl;
    console << "Transmission started." << std::endl;
    (void)api.GSV86clearDeviceBuf(com);
    (void)api.GSV86clearDLLbuffer(com);
    return eff;
}

void release_amplifier(const Gsv86Api& api, int com, std::ostream& console) {
    try {
        check(api, api.GSV86release(com), "GSV86release", com);
    } catch (const AmplifierError& e) {
        console << "Note: release reported: " << e.what() << std::endl;
    }
}
