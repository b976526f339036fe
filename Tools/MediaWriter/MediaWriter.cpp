/*
 * Encodes interleaved float samples as WAV or Ogg Vorbis bytes in memory, and generates the
 * signals to encode. The WAV path writes little-endian fields through small append helpers and
 * patches the total size at the end. WriteWAV and QuantizedSample share one rounding function, so
 * a test can predict the exact value a reader should return. The Vorbis path feeds libvorbis in
 * blocks, moves its packets through a libogg stream and collects the finished pages.
 */
#include "Tools/MediaWriter/MediaWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Low byte first, as RIFF needs. Bits above the sixteenth are dropped, which lets Put32 and the
// sample code pass wider values.
void Put16(std::vector<unsigned char>& out, uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(std::vector<unsigned char>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Copies four characters and no terminator, so the tag must have at least four.
void PutTag(std::vector<unsigned char>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(tag[i]));
}
int BytesOf(MediaWriter::WAVSample sample)
{
    switch (sample)
    {
    case MediaWriter::WAVSample::PCM8:
        return 1;
    case MediaWriter::WAVSample::PCM16:
        return 2;
    case MediaWriter::WAVSample::PCM24:
        return 3;
    // PCM32 and Float both take four bytes.
    default:
        return 4;
    }
}
// Clamps twice: first the value, then the rounded step, because full scale has no positive step of
// its own. For PCM16, 1.0 scales to 32768 and is held at 32767, while -1.0 reaches -32768.
int64_t Step(float value, double scale, int64_t low, int64_t high)
{
    double v = std::clamp(static_cast<double>(value), -1.0, 1.0) * scale;
    return std::clamp(static_cast<int64_t>(std::llround(v)), low, high);
}
} // namespace

float MediaWriter::QuantizedSample(float value, WAVSample sample)
{
    switch (sample)
    {
    case WAVSample::PCM8:
        return static_cast<float>(Step(value, 128.0, -128, 127)) / 128.0f;
    case WAVSample::PCM16:
        return static_cast<float>(Step(value, 32768.0, -32768, 32767)) / 32768.0f;
    case WAVSample::PCM24:
        return static_cast<float>(Step(value, 8388608.0, -8388608, 8388607)) / 8388608.0f;
    case WAVSample::PCM32:
        // Divided in double, since a float can't hold a 32-bit step exactly. The final narrowing
        // rounds 2147483647 / 2147483648 up to 1.0.
        return static_cast<float>(static_cast<double>(Step(value, 2147483648.0, INT32_MIN, INT32_MAX)) / 2147483648.0);
    case WAVSample::Float:
        return std::clamp(value, -1.0f, 1.0f);
    }
    return 0.0f;
}

std::vector<unsigned char> MediaWriter::WriteWAV(const std::vector<float>& interleaved, int channels, int rate, const WAVOptions& options)
{
    const int bytes = BytesOf(options.sample);
    const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * bytes);
    std::vector<unsigned char> out;
    PutTag(out, "RIFF");
    Put32(out, 0); // filled below
    PutTag(out, "WAVE");
    if (options.extraChunks)
    {
        PutTag(out, "LIST");
        // Four bytes of "INFO" and the 'x'. The zero that follows is padding to an even offset and
        // is not part of the size, so a reader must skip it by itself.
        Put32(out, 5);
        PutTag(out, "INFO");
        out.push_back('x'); // an odd size, padded
        out.push_back(0);
    }
    PutTag(out, "fmt ");
    Put32(out, 16);
    // Format code 3 is IEEE float and 1 is integer PCM.
    Put16(out, options.sample == WAVSample::Float ? 3 : 1);
    Put16(out, static_cast<uint32_t>(channels));
    Put32(out, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo PCM16 gives 176400 and 4.
    Put32(out, static_cast<uint32_t>(rate * channels * bytes));
    Put16(out, static_cast<uint32_t>(channels * bytes));
    Put16(out, static_cast<uint32_t>(bytes * 8));
    if (options.extraChunks)
    {
        PutTag(out, "junk");
        Put32(out, 4);
        Put32(out, 0xDEADBEEF);
    }
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float value : interleaved)
    {
        switch (options.sample)
        {
        case WAVSample::PCM8:
            // WAV stores 8-bit samples unsigned, unlike the wider formats: -1.0 becomes 0, silence
            // 128 and 1.0 becomes 255.
            out.push_back(static_cast<unsigned char>(Step(value, 128.0, -128, 127) + 128));
            break;
        case WAVSample::PCM16:
            Put16(out, static_cast<uint32_t>(Step(value, 32768.0, -32768, 32767)) & 0xFFFF);
            break;
        case WAVSample::PCM24:
        {
            // The low three bytes of the two's complement value are the 24-bit sample: step -1 is
            // stored as FF FF FF.
            uint32_t v = static_cast<uint32_t>(Step(value, 8388608.0, -8388608, 8388607));
            out.push_back(static_cast<unsigned char>(v));
            out.push_back(static_cast<unsigned char>(v >> 8));
            out.push_back(static_cast<unsigned char>(v >> 16));
            break;
        }
        case WAVSample::PCM32:
            Put32(out, static_cast<uint32_t>(Step(value, 2147483648.0, INT32_MIN, INT32_MAX)));
            break;
        case WAVSample::Float:
        {
            float v = std::clamp(value, -1.0f, 1.0f);
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            Put32(out, bits);
            break;
        }
        }
    }
    // The pad byte counts in the RIFF size but not in the data size. Three mono PCM8 samples
    // without extra chunks give a data size of 3, a 48-byte file and a RIFF size of 40.
    if (dataBytes & 1)
        out.push_back(0);
    uint32_t riff = static_cast<uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &riff, 4);
    return out;
}

std::vector<unsigned char> MediaWriter::WriteOggVorbis(const std::vector<float>& interleaved, int channels, int rate, float quality)
{
    std::vector<unsigned char> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0)
    {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The serial number is fixed, so it does not vary from run to run.
    ogg_stream_init(&stream, 0x4F72766B);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    auto append = [&out](const ogg_page& p)
    {
        size_t at = out.size();
        out.resize(at + static_cast<size_t>(p.header_len) + static_cast<size_t>(p.body_len));
        std::memcpy(out.data() + at, p.header, static_cast<size_t>(p.header_len));
        std::memcpy(out.data() + at + p.header_len, p.body, static_cast<size_t>(p.body_len));
    };
    // Flushing forces the headers out even though they don't fill a page, so that audio packets
    // start on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        append(page);
    // A trailing partial frame is dropped: five stereo samples make two frames.
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    size_t at = 0;
    bool done = false;
    while (!done)
    {
        // The pass with a count of zero tells the encoder that the input has ended. 2500 frames go
        // in as 1024, 1024, 452 and 0.
        size_t count = std::min<size_t>(1024, frames - at);
        if (count == 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = interleaved[(at + i) * channels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            at += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            // No packet is asked for here because packets come from the bitrate manager, through
            // addblock and flushpacket.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    append(page);
                    if (ogg_page_eos(&page))
                        done = true;
                }
            }
        }
        // Ends the loop after the closing pass even if no page carried the end-of-stream flag;
        // otherwise it would signal the end again.
        if (count == 0)
            done = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        append(page);
    ogg_stream_clear(&stream);
    // The block and the encoder state refer to the info, so the info is cleared last.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<float> MediaWriter::Sine(int frames, int channels, int rate, double frequency, float amplitude)
{
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    // The phase is computed from the frame index rather than summed, so rounding does not build up
    // over long signals.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(i) * channels + c] =
                amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * (c + 1) * i / rate));
    return out;
}

std::vector<float> MediaWriter::Sweep(int frames, int channels, int rate, double from, double to, float amplitude)
{
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    double phase = 0.0;
    for (int i = 0; i < frames; ++i)
    {
        // The last frame lands exactly on the end frequency; the lower bound of 1 keeps a
        // one-frame signal from dividing by zero. From 100 to 200 Hz over 101 frames, frame 50 is
        // at 150 Hz.
        double f = from + (to - from) * i / std::max(1, frames - 1);
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(i) * channels + c] = amplitude * static_cast<float>(std::sin(phase));
        // Summing the phase keeps the wave continuous while the frequency moves. All channels
        // carry the same wave.
        phase += 2.0 * M_PI * f / rate;
    }
    return out;
}

std::vector<float> MediaWriter::Noise(int frames, int channels, uint32_t seed, float amplitude)
{
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    // The xorshift steps below would stay at zero forever from a zero state, so seed 0 gives the
    // same noise as seed 1.
    uint32_t state = seed ? seed : 1;
    for (float& value : out)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state to -1..1 before scaling: 2147483648 becomes 0.
        value = amplitude * (static_cast<float>(state) / 2147483648.0f - 1.0f);
    }
    return out;
}

std::vector<float> MediaWriter::Clicks(int frames, int channels, const std::vector<int>& at)
{
    std::vector<float> out(static_cast<size_t>(frames) * channels, 0.0f);
    // Frames outside the signal are skipped, and a repeated frame changes nothing because the
    // sample is set, not added.
    for (int frame : at)
        if (frame >= 0 && frame < frames)
            for (int c = 0; c < channels; ++c)
                out[static_cast<size_t>(frame) * channels + c] = 1.0f;
    return out;
}
