// OpenAL Soft's loopback device, the audio benchmarks' peer: 32-bit float
// stereo at the given rate with room for the given mono sources and no HRTF,
// its context current while this lives. Error() names what failed (empty when
// the device renders); Render() mixes the next frames into an interleaved
// block.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

class BenchOpenALLoopback
{
public:
    BenchOpenALLoopback(ALCint rate, ALCint monoSources)
    {
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto isSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        m_Render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!openLoopback || !isSupported || !m_Render)
        {
            m_Error = "OpenAL Soft has no loopback device";
            return;
        }
        m_Device = openLoopback(nullptr);
        if (!m_Device || !isSupported(m_Device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
        {
            m_Error = "the loopback device does not render 48 kHz stereo floats";
            return;
        }
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY,
                                     rate,
                                     ALC_MONO_SOURCES,
                                     monoSources,
                                     ALC_HRTF_SOFT,
                                     ALC_FALSE,
                                     0};
        m_Context = alcCreateContext(m_Device, attributes);
        alcMakeContextCurrent(m_Context);
    }
    ~BenchOpenALLoopback()
    {
        if (m_Context)
        {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(m_Context);
        }
        if (m_Device)
            alcCloseDevice(m_Device);
    }
    BenchOpenALLoopback(const BenchOpenALLoopback&) = delete;
    BenchOpenALLoopback& operator=(const BenchOpenALLoopback&) = delete;

    const char* Error() const { return m_Error; }
    void Render(float* block, ALCsizei frames) { m_Render(m_Device, block, frames); }

private:
    LPALCRENDERSAMPLESSOFT m_Render = nullptr;
    ALCdevice* m_Device = nullptr;
    ALCcontext* m_Context = nullptr;
    const char* m_Error = "";
};
