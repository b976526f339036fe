/*
 * Turns result codes into readable text, holds the debug level that decides whether diagnostics
 * are printed, and offers small checks that the rest of the kit shares. The level is one atomic
 * for the whole process, not one per system: SetDebugLevel writes it, GetDebugLevel reads it back,
 * and Diagnose consults it before printing to stderr. The other functions keep no state, so they
 * can be called from any thread and in any order.
 */
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "External/FMOD/FMODKitInternal.h"

namespace
{
// Starts at 0, which keeps Diagnose silent until a level is set. Relaxed order is enough for it,
// because the level guards no other data: a thread that sees a change late merely prints, or
// leaves out, a message around that moment.
std::atomic<unsigned int> s_DebugLevel{0};

// The kit's texts: codes the kit answers have their own, every other code up
// to 95 says it is one the kit does not answer.
const char* const kResultTexts[96] = {
    "No errors.",                                                                // 0
    "A result the audio kit does not give (1).",                                 // 1
    "A result the audio kit does not give (2).",                                 // 2
    "A result the audio kit does not give (3).",                                 // 3
    "A result the audio kit does not give (4).",                                 // 4
    "A result the audio kit does not give (5).",                                 // 5
    "A result the audio kit does not give (6).",                                 // 6
    "A result the audio kit does not give (7).",                                 // 7
    "A result the audio kit does not give (8).",                                 // 8
    "A result the audio kit does not give (9).",                                 // 9
    "Every channel the system was initialised with is in use.",                  // 10
    "A result the audio kit does not give (11).",                                // 11
    "A result the audio kit does not give (12).",                                // 12
    "A result the audio kit does not give (13).",                                // 13
    "A result the audio kit does not give (14).",                                // 14
    "A result the audio kit does not give (15).",                                // 15
    "A result the audio kit does not give (16).",                                // 16
    "A result the audio kit does not give (17).",                                // 17
    "A result the audio kit does not give (18).",                                // 18
    "The file could not be read or is damaged.",                                 // 19
    "The file could not be moved to the position asked for.",                    // 20
    "A result the audio kit does not give (21).",                                // 21
    "The end of the file came before the data asked for.",                       // 22
    "The file was not found.",                                                   // 23
    "A result the audio kit does not give (24).",                                // 24
    "The sound's format is not one this kit reads.",                             // 25
    "A result the audio kit does not give (26).",                                // 26
    "A result the audio kit does not give (27).",                                // 27
    "A result the audio kit does not give (28).",                                // 28
    "A result the audio kit does not give (29).",                                // 29
    "A result the audio kit does not give (30).",                                // 30
    "A result the audio kit does not give (31).",                                // 31
    "A result the audio kit does not give (32).",                                // 32
    "Something went wrong inside the audio kit.",                                // 33
    "A result the audio kit does not give (34).",                                // 34
    "A result the audio kit does not give (35).",                                // 35
    "The object is no longer valid (a channel that has ended, or a stale one).", // 36
    "A value handed to the call is out of range or not allowed now.",            // 37
    "A result the audio kit does not give (38).",                                // 38
    "A result the audio kit does not give (39).",                                // 39
    "A result the audio kit does not give (40).",                                // 40
    "A result the audio kit does not give (41).",                                // 41
    "A result the audio kit does not give (42).",                                // 42
    "The audio kit ran out of memory.",                                          // 43
    "A result the audio kit does not give (44).",                                // 44
    "A result the audio kit does not give (45).",                                // 45
    "A result the audio kit does not give (46).",                                // 46
    "A result the audio kit does not give (47).",                                // 47
    "A result the audio kit does not give (48).",                                // 48
    "A result the audio kit does not give (49).",                                // 49
    "A result the audio kit does not give (50).",                                // 50
    "The audio kit has no network profiler to open a socket for.",               // 51
    "A result the audio kit does not give (52).",                                // 52
    "A result the audio kit does not give (53).",                                // 53
    "The data is not ready yet; try again later.",                               // 54
    "A result the audio kit does not give (55).",                                // 55
    "A result the audio kit does not give (56).",                                // 56
    "A result the audio kit does not give (57).",                                // 57
    "A result the audio kit does not give (58).",                                // 58
    "A result the audio kit does not give (59).",                                // 59
    "The output could not be started.",                                          // 60
    "A result the audio kit does not give (61).",                                // 61
    "A result the audio kit does not give (62).",                                // 62
    "A result the audio kit does not give (63).",                                // 63
    "A result the audio kit does not give (64).",                                // 64
    "A result the audio kit does not give (65).",                                // 65
    "A result the audio kit does not give (66).",                                // 66
    "A result the audio kit does not give (67).",                                // 67
    "A result the audio kit does not give (68).",                                // 68
    "A result the audio kit does not give (69).",                                // 69
    "A result the audio kit does not give (70).",                                // 70
    "A result the audio kit does not give (71).",                                // 71
    "A result the audio kit does not give (72).",                                // 72
    "A result the audio kit does not give (73).",                                // 73
    "A result the audio kit does not give (74).",                                // 74
    "A result the audio kit does not give (75).",                                // 75
    "A result the audio kit does not give (76).",                                // 76
    "A result the audio kit does not give (77).",                                // 77
    "A result the audio kit does not give (78).",                                // 78
    "The system is not initialised.",                                            // 79
    "An effect's callback failed.",                                              // 80
    "A result the audio kit does not give (81).",                                // 81
    "A result the audio kit does not give (82).",                                // 82
    "A result the audio kit does not give (83).",                                // 83
    "A result the audio kit does not give (84).",                                // 84
    "A result the audio kit does not give (85).",                                // 85
    "A result the audio kit does not give (86).",                                // 86
    "A result the audio kit does not give (87).",                                // 87
    "A result the audio kit does not give (88).",                                // 88
    "A result the audio kit does not give (89).",                                // 89
    "A result the audio kit does not give (90).",                                // 90
    "A result the audio kit does not give (91).",                                // 91
    "A result the audio kit does not give (92).",                                // 92
    "A result the audio kit does not give (93).",                                // 93
    "A result the audio kit does not give (94).",                                // 94
    "A result the audio kit does not give (95).",                                // 95
};
} // namespace

// Looks the code up directly as an index into the table, so the place of each text there is its
// meaning: inserting or removing a line would shift all the texts after it. The strings are
// static; the caller must not free them and may keep the pointer.
const char* FMOD::ErrorText(FMOD_RESULT result)
{
    int code = static_cast<int>(result);
    // Guards the table's bounds, 0 to 95. Codes such as -1 or 96 get the general text instead of a
    // read outside the array. The upper limit has to move together with the table's size.
    if (code < 0 || code > 95)
        return "Unknown error.";
    return kResultTexts[code];
}

// Accepts any value and cannot fail. The level is kept whole, though Diagnose only tells zero from
// non-zero: 1 and 255 have the same effect on it.
FMOD_RESULT FMOD::SetDebugLevel(unsigned int level)
{
    s_DebugLevel.store(level, std::memory_order_relaxed);
    return FMOD_OK;
}

// Hands back exactly what was last set, or 0 if nothing was. A null pointer is refused before
// anything is read.
FMOD_RESULT FMOD::GetDebugLevel(unsigned int* level)
{
    if (!level)
        return kFMODInvalidParameter;
    *level = s_DebugLevel.load(std::memory_order_relaxed);
    return FMOD_OK;
}

namespace FMODKit
{
// False for NaN and for both infinities. Range comparisons alone would not do for this: every
// ordered comparison with NaN is false, so a test like "value < low" lets it through.
bool IsFinite(float value)
{
    return std::isfinite(value);
}

// A null vector counts as finite, so a caller with an optional vector can check it without a test
// of its own. A true answer therefore does not mean there is a vector to read; that has to be
// checked before using it. One bad component is enough for false.
bool IsFinite(const FMOD_VECTOR* vector)
{
    // The null test must stay first: the short circuit keeps the components from being read
    // through a null pointer.
    return !vector || (std::isfinite(vector->x) && std::isfinite(vector->y) && std::isfinite(vector->z));
}

// Takes a plain int, so a value that is no known mode can be passed in and is answered with 0
// rather than being undefined.
int SpeakerCount(int speakermode)
{
    switch (speakermode)
    {
    case kFMODSpeakerModeMono:
        return 1;
    case kFMODSpeakerModeStereo:
        return 2;
    case kFMODSpeakerModeQuad:
        return 4;
    // Surround is five speakers with no separate low-frequency one; the next mode adds that,
    // making 5 + 1 = 6.
    case kFMODSpeakerModeSurround:
        return 5;
    case kFMODSpeakerModeFivePointOne:
        return 6;
    // Seven speakers and the low-frequency one, 7 + 1 = 8.
    case kFMODSpeakerModeSevenPointOne:
        return 8;
    // 0 means there is no fixed count for the mode. Callers have to test for it before they divide
    // by the result or size a buffer with it.
    default:
        return 0;
    }
}

// Takes a printf format, so the arguments must match its conversions. The prefix and the line end
// are added here, and a message should carry neither: "driver %d" with 3 comes out as "FMODKit:
// driver 3" on a line of its own.
void Diagnose(const char* format, ...)
{
    // Leaves before any formatting, so a silent call costs little more than one atomic load. The
    // arguments themselves are still evaluated by the caller, whatever the level.
    if (s_DebugLevel.load(std::memory_order_relaxed) == 0)
        return;
    va_list args;
    // Must name the last fixed parameter, and needs its va_end before the function returns; the
    // early return above comes before it, so the pair stays matched on both paths.
    va_start(args, format);
    std::fputs("FMODKit: ", stderr);
    // Uses up args; printing the message a second time would need a va_copy taken beforehand.
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}
} // namespace FMODKit
