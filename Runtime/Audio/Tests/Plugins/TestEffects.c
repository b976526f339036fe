/* Native audio effects for the tests, built as two libraries. The first
   reports a gain effect, a side-chain effect, an effect without a process
   callback, a failing effect and an effect named like one of the second's;
   the second reports that shared name, an effect its switch drops from later
   answers, records that announce too little and a name that fills its field. */
#include <stddef.h>
#include <string.h>

#include "Runtime/PluginInterface/AudioEffectPluginInterface.h"

/* Gives a symbol default visibility, so it stays exported even when the library is built with
   hidden visibility and a host can look it up by name. */
#define EXPORT __attribute__((visibility("default")))

/* Counts Release calls across the effects whose record names Release. Nothing here resets it, so a
   caller that wants the releases of one step has to compare two readings. */
static int s_Releases;
/* Holds -1 until SideChainProcess has run, and goes back to -1 after a block that came without a
   side-chain buffer. */
static float s_SideChainAtEntry = -1.0f;

EXPORT int TestEffectsReleaseCount(void)
{
    return s_Releases;
}

/* The first side-chain sample the side-chain effect found at its last block. */
EXPORT float TestEffectsSideChainAtEntry(void)
{
    return s_SideChainAtEntry;
}

static int Release(OrvikAudioEffectState* state)
{
    (void)state;
    ++s_Releases;
    return 0;
}

/* One parameter record serves several definitions. GainSet and GainGet know it as index 0. */
static AudioEffectParameterDefinition s_GainParameter = {"Gain", "x", "How much louder", 0.0f, 4.0f, 1.0f, 2.5f, 1.5f, 0};

#ifdef TEST_EFFECTS_FIRST
typedef struct GainData
{
    float gain;
} GainData;

static GainData s_GainData[64];
static int s_GainDataUsed;

static int GainCreate(OrvikAudioEffectState* state)
{
    /* The slot comes from a running count that Release never lowers: calls 1 to 64 take slots 0 to
       63, and call 65 takes slot 0 again. No memory is allocated, so Release has nothing to free. */
    GainData* data = &s_GainData[s_GainDataUsed++ % 64];
    data->gain = 1.0f;
    state->effectdata = data;
    return 0;
}

/* Relies on GainCreate having set effectdata. The gain is read once per block, so a value GainSet
   stores later applies from a following block. */
static int GainProcess(OrvikAudioEffectState* state, float* in, float* out, unsigned int length, int inchannels, int outchannels)
{
    const float gain = ((GainData*)state->effectdata)->gain;
    unsigned int i;
    (void)outchannels;
    /* Samples are interleaved, so the loop runs over frames times input channels: 512 frames of
       stereo are 1024 samples. The output receives that same count, whatever outchannels says. */
    for (i = 0; i < length * (unsigned int)inchannels; ++i)
        out[i] = in[i] * gain;
    return 0;
}

static int GainSet(OrvikAudioEffectState* state, int index, float value)
{
    /* The effect has one parameter, so any index but 0 answers 1 and leaves the gain as it was. */
    if (index != 0)
        return 1;
    ((GainData*)state->effectdata)->gain = value;
    return 0;
}

static int GainGet(OrvikAudioEffectState* state, int index, float* value, char* text)
{
    if (index != 0)
        return 1;
    /* Either output may be null, and a caller can ask for the value alone or the text alone. The
       text needs room for five bytes, the terminating zero included. */
    if (value != NULL)
        *value = ((GainData*)state->effectdata)->gain;
    if (text != NULL)
        strcpy(text, "gain");
    return 0;
}

/* Records what arrived and leaves the output buffer untouched. The side-chain buffer is read at
   its first sample alone, after the null check. */
static int SideChainProcess(OrvikAudioEffectState* state, float* in, float* out, unsigned int length, int inchannels, int outchannels)
{
    (void)in;
    (void)out;
    (void)length;
    (void)inchannels;
    (void)outchannels;
    s_SideChainAtEntry = state->sidechainbuffer != NULL ? state->sidechainbuffer[0] : -1.0f;
    return 0;
}

static int FailingProcess(OrvikAudioEffectState* state, float* in, float* out, unsigned int length, int inchannels, int outchannels)
{
    (void)state;
    (void)in;
    (void)out;
    (void)length;
    (void)inchannels;
    (void)outchannels;
    /* Any block ends with this non-zero result and with nothing written to the output. */
    return 3;
}

static OrvikAudioEffectDefinition s_Gain = {
    136, 64, 1, 1, 0, 1, 0, "Test Gain", GainCreate, Release, NULL, GainProcess, NULL, &s_GainParameter, GainSet, GainGet, NULL};
static OrvikAudioEffectDefinition s_SideChain = {
    136,  64,   1,    1,    0,   0, ORVIK_AUDIO_EFFECT_FLAG_SIDECHAIN_TARGET, "Test SideChain", NULL, Release, NULL, SideChainProcess,
    NULL, NULL, NULL, NULL, NULL};
/* The process callback is null here, and so are the create and parameter callbacks. Release is
   still set, so its end is counted. */
static OrvikAudioEffectDefinition s_Passing = {136,  64,   1,    1,    0,    0,    0,   "Test Passing", NULL, Release,
                                               NULL, NULL, NULL, NULL, NULL, NULL, NULL};
static OrvikAudioEffectDefinition s_Failing = {136,  64,   1,    1,    0,   0, 0, "Test Failing", NULL, Release, NULL, FailingProcess,
                                               NULL, NULL, NULL, NULL, NULL};
/* Carries the same name as s_SharedSecond in the other library, but with one parameter where that
   one has none, so the two can be told apart. */
static OrvikAudioEffectDefinition s_SharedFirst = {
    136, 64, 1, 1, 0, 1, 0, "Test Shared", NULL, Release, NULL, NULL, NULL, &s_GainParameter, NULL, NULL, NULL};

static OrvikAudioEffectDefinition* s_Definitions[] = {&s_Gain, &s_SideChain, &s_Passing, &s_Failing, &s_SharedFirst};

EXPORT int OrvikGetAudioEffectDefinitions(OrvikAudioEffectDefinition*** definitions)
{
    *definitions = s_Definitions;
    return (int)(sizeof(s_Definitions) / sizeof(s_Definitions[0]));
}
#else
static int s_DropSecond;

/* From now on the "Test Dropped" effect is no longer reported. */
EXPORT void TestEffectsDropSecond(int drop)
{
    s_DropSecond = drop;
}

static OrvikAudioEffectDefinition s_SharedSecond = {136,     64,   1,    2,    0,    0,    0,    "Test Shared", NULL,
                                                    Release, NULL, NULL, NULL, NULL, NULL, NULL, NULL};
static OrvikAudioEffectDefinition s_Dropped = {136,  64,   1,    1,    0,    0,    0,   "Test Dropped", NULL, Release,
                                               NULL, NULL, NULL, NULL, NULL, NULL, NULL};
/* The first number is 100 where the other records have 136. With no Release callback, this effect
   never adds to the release count. */
static OrvikAudioEffectDefinition s_ShortRecord = {100,  64,   1,    1,    0,    0,    0,   "Test Short Record", NULL, NULL,
                                                   NULL, NULL, NULL, NULL, NULL, NULL, NULL};
/* The second number is 40 where the other records have 64, while the parameter pointer itself is
   valid. */
static OrvikAudioEffectDefinition s_ShortParameters = {
    136, 40, 1, 1, 0, 1, 0, "Test Short Parameters", NULL, NULL, NULL, NULL, NULL, &s_GainParameter, NULL, NULL, NULL};
/* Announces three parameters but has a null pointer in the place where s_ShortParameters points to
   its record. */
static OrvikAudioEffectDefinition s_MissingParameters = {136,  64,   1,    1,    0,    3,    0,   "Test Missing Parameters", NULL, NULL,
                                                         NULL, NULL, NULL, NULL, NULL, NULL, NULL};
static OrvikAudioEffectDefinition s_LongName = {136, 64, 1, 1, 0, 0, 0, {0}, NULL, Release, NULL, NULL, NULL, NULL, NULL, NULL, NULL};

/* s_Dropped has to stay last: dropping shortens the reported count by one and leaves the array
   alone, so whichever entry is last disappears. The answer is six entries, or five after
   TestEffectsDropSecond(1). */
static OrvikAudioEffectDefinition* s_Definitions[] = {&s_SharedSecond,      &s_ShortRecord, &s_ShortParameters,
                                                      &s_MissingParameters, &s_LongName,    &s_Dropped};

EXPORT int OrvikGetAudioEffectDefinitions(OrvikAudioEffectDefinition*** definitions)
{
    /* Every byte of the name is a letter: no terminating zero. */
    memset(s_LongName.name, 'L', sizeof(s_LongName.name));
    *definitions = s_Definitions;
    return (int)(sizeof(s_Definitions) / sizeof(s_Definitions[0])) - (s_DropSecond ? 1 : 0);
}
#endif
