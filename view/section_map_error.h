#pragma once
// The error of a refresh tick whose section map lacks what it needs.

#include <stdexcept>

/// A section ("A", "B") or gauge key ("e0" ... "e270") missing from the section map, or a gauge
/// channel without a value; the message names the key and is what the operator sees.
class SectionMapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
