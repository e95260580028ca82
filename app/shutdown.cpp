/*
 * Stops transmission, ignoring the result so that the release still follows.
 */
#include "shutdown.h"

#include "amplifier_control.h"

void cleanup(const Gsv86Api& api, int com, std::ostream& console) {
    (void)api.GSV86stopTX(com);
    release_amplifier(api, com, console);
    console << "Cleaned up. Done." << std::endl;
}
