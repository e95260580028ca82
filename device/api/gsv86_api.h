#pragma once
// Amplifier access: the measuring amplifier library's entry points as the program calls them.
// A header of its own, depending on nothing: the simulated amplifier library and the tests' stand-in
// libraries are built against it without the rest of the amplifier code.

#ifdef _WIN32
#define GSV86_CALL __stdcall
#else
#define GSV86_CALL
#endif

/// The thirteen entry points of the amplifier library, resolved by name once at start-up.
/// Every call takes the COM port number first; the port is the amplifier's only handle.
/// A negative int result means failure. Tests fill this table with functions of their own.
struct Gsv86Api {
    int(GSV86_CALL* GSV86actExt)(int com) = nullptr;
    int(GSV86_CALL* GSV86startTX)(int com) = nullptr;
    int(GSV86_CALL* GSV86stopTX)(int com) = nullptr;
    int(GSV86_CALL* GSV86setFrequency)(int com, double frequency_hz) = nullptr;
    int(GSV86_CALL* GSV86getDataRateRange)(int com, double* highest_hz, double* lowest_hz) = nullptr;
    double(GSV86_CALL* GSV86getFrequency)(int com) = nullptr;
    int(GSV86_CALL* GSV86setModeAfilterAuto)(int com, int on) = nullptr;
    int(GSV86_CALL* GSV86clearDeviceBuf)(int com) = nullptr;
    int(GSV86_CALL* GSV86clearDLLbuffer)(int com) = nullptr;
    int(GSV86_CALL* GSV86read)(int com, int channel, double* value) = nullptr;
    int(GSV86_CALL* GSV86readMultiple)(int com, int channel, double* values, int count, int* valsread,
                                       int* errflags) = nullptr;
    int(GSV86_CALL* GSV86release)(int com) = nullptr;
    int(GSV86_CALL* GSV86getLastErrorText)(int com, char* text_256) = nullptr;
};

/// Size of the buffer that GSV86getLastErrorText writes into.
inline constexpr int GSV86_ERROR_TEXT_SIZE = 256;
