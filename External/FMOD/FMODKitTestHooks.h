// Hooks of the audio kit for tests (not calls of the kit itself): a device
// change raised on demand, and a log of the calls made on each object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "External/FMOD/FMODKit.h"

namespace FMODKitTest
{
// The next System::update reports a change of the output device list (the
// system callback with kFMODSystemCallbackDeviceListChanged); with
// failNextDriverChoice the next setOutputDriver answers kFMODOutputFailed.
void RaiseDeviceListChange(FMOD::System* system, bool failNextDriverChoice);

// The next sound opened without blocking (kFMODModeNonBlocking) fails: its
// open state becomes kFMODOpenStateError.
void FailNextBackgroundOpen();

// The next calls setPosition calls on channels of streams answer
// kFMODNotReady, as a stream still busy with an earlier seek does.
void HoldStreamSeeks(int calls);

struct CallRecord
{
    std::string call;      // "createSound", "setVolume", ...
    std::string arguments; // the values given, as text
    // The call's place among all calls logged since logging began, on any
    // object: later calls have larger numbers.
    uint64_t sequence = 0;
    // createSound: the mode and a copy of the creation record.
    FMOD_MODE mode = 0;
    bool hasExinfo = false;
    FMOD_CREATESOUNDEXINFO exinfo = {};
};

// While logging is on, each system records its createSound calls, each
// channel the calls made on it since it started, each unit its setParameter
// calls (the value as given) and the addDSP calls that put it into a group
// (the group), and each reverb its setProperties calls (room, reflections,
// decay time), in order (refused ones too).
// The log lives outside the kit's memory accounting.
void SetCallLogging(bool enabled);
std::vector<CallRecord> GetCallLog(const void* object);
void ClearCallLogs();
} // namespace FMODKitTest
