/* The records a native audio effect plug-in exchanges with the engine: the
 * effect's definition (returned by "OrvikGetAudioEffectDefinitions"), its
 * parameters, and the state each instance's callbacks receive. Plain C, so
 * that plug-ins written in C include it as well; the layouts are fixed. */
#ifndef ORVIK_AUDIO_EFFECT_PLUGIN_INTERFACE_H
#define ORVIK_AUDIO_EFFECT_PLUGIN_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

/* The effect reads a side-chain buffer. */
#define ORVIK_AUDIO_EFFECT_FLAG_SIDECHAIN_TARGET 1u

/* Flags of the state: the audio update is running, the player is paused, the
 * effect reads a side-chain buffer. */
#define ORVIK_AUDIO_EFFECT_STATE_UPDATE_RUNNING 1u
#define ORVIK_AUDIO_EFFECT_STATE_PLAYER_PAUSED 2u
#define ORVIK_AUDIO_EFFECT_STATE_SIDECHAIN_TARGET 8u

    typedef struct OrvikAudioEffectState
    {
        uint32_t structsize;    /* 64: the part an effect sees */
        uint32_t samplerate;    /* output rate in Hz */
        uint64_t currdsptick;   /* the engine's tick counter as of this callback */
        uint64_t prevdsptick;   /* the tick of the previous processed block */
        float* sidechainbuffer; /* interleaved floats, or null */
        void* effectdata;       /* the instance's data, the create callback may replace it */
        uint32_t flags;         /* ORVIK_AUDIO_EFFECT_STATE_* */
        uint32_t padding;
        void* internal;    /* the engine's master clock record */
        uint64_t reserved; /* zero */
    } OrvikAudioEffectState;

    typedef int (*OrvikAudioEffect_CreateCallback)(OrvikAudioEffectState* state);
    typedef int (*OrvikAudioEffect_ReleaseCallback)(OrvikAudioEffectState* state);
    typedef int (*OrvikAudioEffect_ResetCallback)(OrvikAudioEffectState* state);
    /* One block: length frames of interleaved floats in and out. */
    typedef int (*OrvikAudioEffect_ProcessCallback)(OrvikAudioEffectState* state, float* inbuffer, float* outbuffer, unsigned int length,
                                                    int inchannels, int outchannels);
    typedef int (*OrvikAudioEffect_SetPositionCallback)(OrvikAudioEffectState* state, unsigned int pos);
    typedef int (*OrvikAudioEffect_SetFloatParameterCallback)(OrvikAudioEffectState* state, int index, float value);
    /* valuestr, when not null, holds 32 characters. */
    typedef int (*OrvikAudioEffect_GetFloatParameterCallback)(OrvikAudioEffectState* state, int index, float* value, char* valuestr);
    typedef int (*OrvikAudioEffect_GetFloatBufferCallback)(OrvikAudioEffectState* state, const char* name, float* buffer, int numsamples);

    typedef struct AudioEffectParameterDefinition
    {
        char name[16];
        char unit[16];
        const char* description;
        float min;
        float max;
        float defaultval;
        float displayscale;
        float displayexponent;
        uint32_t padding;
    } AudioEffectParameterDefinition;

    typedef struct OrvikAudioEffectDefinition
    {
        uint32_t structsize;      /* 136 */
        uint32_t paramstructsize; /* 64 */
        uint32_t apiversion;
        uint32_t pluginversion;
        uint32_t channels;
        uint32_t numparameters;
        uint64_t flags; /* ORVIK_AUDIO_EFFECT_FLAG_* */
        char name[32];
        OrvikAudioEffect_CreateCallback create;
        OrvikAudioEffect_ReleaseCallback release;
        OrvikAudioEffect_ResetCallback reset;
        OrvikAudioEffect_ProcessCallback process;
        OrvikAudioEffect_SetPositionCallback setposition;
        AudioEffectParameterDefinition* paramdefs;
        OrvikAudioEffect_SetFloatParameterCallback setfloatparameter;
        OrvikAudioEffect_GetFloatParameterCallback getfloatparameter;
        OrvikAudioEffect_GetFloatBufferCallback getfloatbuffer;
    } OrvikAudioEffectDefinition;

#ifdef __cplusplus
}
#define ORVIK_AUDIO_STATIC_ASSERT static_assert
#else
#define ORVIK_AUDIO_STATIC_ASSERT _Static_assert
#endif

ORVIK_AUDIO_STATIC_ASSERT(sizeof(OrvikAudioEffectState) == 64, "the visible state is 64 bytes");
ORVIK_AUDIO_STATIC_ASSERT(offsetof(OrvikAudioEffectState, flags) == 40, "the state's flags are at 40");
ORVIK_AUDIO_STATIC_ASSERT(offsetof(OrvikAudioEffectState, internal) == 48, "the state's clock record is at 48");
ORVIK_AUDIO_STATIC_ASSERT(sizeof(AudioEffectParameterDefinition) == 64, "a parameter record is 64 bytes");
ORVIK_AUDIO_STATIC_ASSERT(offsetof(AudioEffectParameterDefinition, min) == 40, "the parameter's minimum is at 40");
ORVIK_AUDIO_STATIC_ASSERT(sizeof(OrvikAudioEffectDefinition) == 136, "a definition record is 136 bytes");
ORVIK_AUDIO_STATIC_ASSERT(offsetof(OrvikAudioEffectDefinition, flags) == 24, "the definition's flags are at 24");
ORVIK_AUDIO_STATIC_ASSERT(offsetof(OrvikAudioEffectDefinition, name) == 32, "the definition's name is at 32");
ORVIK_AUDIO_STATIC_ASSERT(offsetof(OrvikAudioEffectDefinition, create) == 64, "the definition's callbacks start at 64");
ORVIK_AUDIO_STATIC_ASSERT(offsetof(OrvikAudioEffectDefinition, paramdefs) == 104, "the parameter array is at 104");
ORVIK_AUDIO_STATIC_ASSERT(offsetof(OrvikAudioEffectDefinition, getfloatbuffer) == 128, "the last callback is at 128");
#undef ORVIK_AUDIO_STATIC_ASSERT

#endif
