// What fuzz_audioclip and its seed writer share. The input is: the reader
// byte (FuzzRecordReader), three bytes left for later, the clip record's
// length (little-endian UInt32), the clip's record, then the bytes of the
// resource file the clip's range lies in.
#pragma once

#include <cstddef>
#include <cstdint>

const size_t kFuzzAudioClipHeaderSize = 8;
// The resource file's name in the target's data folder: every clip's range
// is read from it, whatever file its record names.
const char* const kFuzzAudioClipResourceName = "fuzz.resource";
// At most this many frames of a sound are read back.
const uint32_t kFuzzAudioClipMaxFrames = 1u << 18;
