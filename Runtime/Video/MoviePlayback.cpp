/*
 * Demuxes an Ogg movie held in memory or in a growing download, decodes its Theora picture and
 * Vorbis sound, and hands both out in time. Loading reads the headers and builds the decoders;
 * Update then runs a step of MovieStreamImage, which moves bytes from m_Data through the sync
 * state into the two streams, and from there into the PCM buffer and the waiting frame.
 * GetMovieTime decides when that frame is due, following the sound when it plays and a clock
 * otherwise. Rewind takes the decoders down and loads the same data from its start.
 */
#include "Runtime/Video/MoviePlayback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Misc/WWW.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Video/BaseVideoTexture.h"

namespace MovieComments
{
// Finds the index-th entry that starts with "tag=", letter case included. For "DURATION=12.5" the
// prefix is 9 bytes and the result points at "12.5", inside the comment's own memory, so it is
// gone once the comment is cleared.
const char* vorbis_comment_query(const vorbis_comment* comments, const char* tag, int index)
{
    if (comments == nullptr || tag == nullptr || index < 0)
        return nullptr;
    const std::string prefix = std::string(tag) + "=";
    int found = 0;
    for (int i = 0; i < comments->comments; ++i)
    {
        const char* text = comments->user_comments[i];
        const int length = comments->comment_lengths != nullptr ? comments->comment_lengths[i] : 0;
        if (text == nullptr || length < int(prefix.size()) || std::memcmp(text, prefix.data(), prefix.size()) != 0)
            continue;
        if (found++ == index)
            return text + prefix.size();
    }
    return nullptr;
}

// Gives -1 for no usable duration. The scan stops at the first character that does not fit, so
// "12.5s" gives 12.5; "nan" and "inf" scan as numbers and are turned down by the finite test.
float ParseDuration(const char* text)
{
    float value = -1.0f;
    if (text == nullptr || std::sscanf(text, "%f", &value) != 1)
        return -1.0f;
    return std::isfinite(value) && value >= 0.0f ? value : -1.0f;
}
} // namespace MovieComments

namespace
{
// The largest picture the device can hold as one texture.
unsigned MaxPictureSide()
{
    unsigned side = MoviePlayback::kMaxPictureSide;
    if (IsGfxDevice() && gGraphicsCaps.maxTextureSize > 0)
        side = std::min(side, unsigned(gGraphicsCaps.maxTextureSize));
    return side;
}
} // namespace

MoviePlayback::MoviePlayback()
{
    std::memset(&m_OggSync, 0, sizeof(m_OggSync));
    std::memset(&m_OggPage, 0, sizeof(m_OggPage));
    std::memset(&m_TheoraStream, 0, sizeof(m_TheoraStream));
    std::memset(&m_TheoraInfo, 0, sizeof(m_TheoraInfo));
    std::memset(&m_TheoraComment, 0, sizeof(m_TheoraComment));
    std::memset(&m_TheoraState, 0, sizeof(m_TheoraState));
    std::memset(&m_VorbisStream, 0, sizeof(m_VorbisStream));
    std::memset(&m_VorbisInfo, 0, sizeof(m_VorbisInfo));
    std::memset(&m_VorbisComment, 0, sizeof(m_VorbisComment));
    std::memset(&m_VorbisState, 0, sizeof(m_VorbisState));
    std::memset(&m_VorbisBlock, 0, sizeof(m_VorbisBlock));
    m_PCMBuffer = static_cast<int16_t*>(ORVIK_MALLOC_ALIGNED(kMemAudioData, kPCMBufferBytes, 16));
    ogg_sync_init(&m_OggSync);
}

MoviePlayback::~MoviePlayback()
{
    Cleanup();
    if (m_AudioClip != nullptr && m_AudioClip->GetMovie() == this)
        m_AudioClip->SetMoviePlayback(nullptr);
    ORVIK_FREE(kMemAudioData, m_PCMBuffer);
    ogg_sync_clear(&m_OggSync);
    if (m_Download != nullptr)
        m_Download->Release();
    m_AudioChannel = SoundChannel();
}

double MoviePlayback::GetRealtime() const
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetRealtime() : 0.0;
}

double MoviePlayback::GetGameTime() const
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

int MoviePlayback::FeedData()
{
    // Taken in 64 bits: after a smaller block replaced the data, a read
    // position past its end copies nothing.
    const int64_t left = m_ReadPos < m_DataSize ? m_DataSize - m_ReadPos : 0;
    // One call moves at most kFeedBytes: with 10 bytes left n is 10, and at the end it is 0, which
    // callers take as out of data for now.
    const int n = static_cast<int>(std::min<int64_t>(left, kFeedBytes));
    char* buffer = ogg_sync_buffer(&m_OggSync, kFeedBytes);
    if (n > 0 && buffer != nullptr)
        std::memcpy(buffer, m_Data + m_ReadPos, size_t(n));
    ogg_sync_wrote(&m_OggSync, buffer != nullptr ? n : 0);
    m_ReadPos += n;
    return n;
}

// The page is offered to both streams; libogg turns down a page whose serial number is not the
// stream's, so it lands in the one it belongs to.
void MoviePlayback::QueuePage(ogg_page* page)
{
    if (m_TheoraStreamFound)
        ogg_stream_pagein(&m_TheoraStream, page);
    if (m_VorbisStreamFound)
        ogg_stream_pagein(&m_VorbisStream, page);
}

// Sorts the opening pages: the packet of a stream's first page is tried as a Theora header, then
// as a Vorbis one, until each kind has been found. That packet is the first of three headers,
// hence the counts of 1. Fails when the data ends before an ordinary page.
bool MoviePlayback::InitStreams(int& theoraHeaders, int& vorbisHeaders)
{
    m_ReadPos = 0;
    for (;;)
    {
        if (FeedData() == 0)
            return false;
        while (ogg_sync_pageout(&m_OggSync, &m_OggPage) > 0)
        {
            if (!ogg_page_bos(&m_OggPage))
            {
                // The first page that opens no stream ends the search. The sync state will not
                // give it out twice, so it is queued before the return.
                QueuePage(&m_OggPage);
                return true;
            }
            ogg_stream_state test;
            std::memset(&test, 0, sizeof(test));
            ogg_packet packet;
            if (ogg_stream_init(&test, ogg_page_serialno(&m_OggPage)) != 0)
                return false;
            if (ogg_stream_pagein(&test, &m_OggPage) != 0 || ogg_stream_packetout(&test, &packet) != 1)
            {
                ogg_stream_clear(&test);
                return false;
            }
            if (!m_TheoraStreamFound && theora_decode_header(&m_TheoraInfo, &m_TheoraComment, &packet) >= 0)
            {
                // The copy takes over the buffers test owns, so test is not cleared here; that
                // would free memory m_TheoraStream still uses.
                std::memcpy(&m_TheoraStream, &test, sizeof(test));
                theoraHeaders = 1;
                m_TheoraStreamFound = true;
            }
            else if (!m_VorbisStreamFound && vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &packet) >= 0)
            {
                std::memcpy(&m_VorbisStream, &test, sizeof(test));
                vorbisHeaders = 1;
                m_VorbisStreamFound = true;
            }
            else
                ogg_stream_clear(&test);
        }
    }
}

bool MoviePlayback::LoadMovieData(const unsigned char* data, long size)
{
    return LoadFromMemory(data, size);
}

// Replaces the current movie; a failure while reading the headers or building the Theora decoder
// ends in Cleanup and false. The block is not copied, so it must stay valid while the movie plays
// and for a later Rewind.
bool MoviePlayback::LoadFromMemory(const unsigned char* data, long size)
{
    Cleanup();
    if (data == nullptr)
    {
        ErrorString("LoadMoveData got NULL!");
        return false;
    }
    theora_info_init(&m_TheoraInfo);
    theora_comment_init(&m_TheoraComment);
    vorbis_info_init(&m_VorbisInfo);
    vorbis_comment_init(&m_VorbisComment);
    // Set before the first step that can fail, since Cleanup returns at once without it and would
    // leave the four structures uncleared.
    m_InitializedInfo = true;
    m_Data = data;
    m_DataSize = size > 0 ? size : 0;

    int theoraHeaders = 0;
    int vorbisHeaders = 0;
    if (!InitStreams(theoraHeaders, vorbisHeaders))
    {
        Cleanup();
        return false;
    }
    ogg_packet packet;
    while ((m_TheoraStreamFound && theoraHeaders < 3) || (m_VorbisStreamFound && vorbisHeaders < 3))
    {
        while (m_TheoraStreamFound && theoraHeaders <= 2)
        {
            // 0 means the stream needs another page, which the outer loop fetches; a negative
            // result is a gap, and a gap in the headers is refused.
            const int got = ogg_stream_packetout(&m_TheoraStream, &packet);
            if (got == 0)
                break;
            if (got < 0 || theora_decode_header(&m_TheoraInfo, &m_TheoraComment, &packet) != 0)
            {
                printf_console("Error parsing Theora stream headers; corrupt stream?\n");
                Cleanup();
                return false;
            }
            ++theoraHeaders;
        }
        while (m_VorbisStreamFound && vorbisHeaders <= 2)
        {
            const int got = ogg_stream_packetout(&m_VorbisStream, &packet);
            if (got == 0)
                break;
            if (got < 0 || vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &packet) != 0)
            {
                printf_console("Error parsing Vorbis stream headers; corrupt stream?\n");
                Cleanup();
                return false;
            }
            ++vorbisHeaders;
        }
        if (ogg_sync_pageout(&m_OggSync, &m_OggPage) > 0)
            QueuePage(&m_OggPage);
        else if (FeedData() == 0)
        {
            std::fputs("End of file while searching for codec headers.\n", stderr);
            Cleanup();
            return false;
        }
    }

    if (m_TheoraStreamFound)
    {
        // Sizes come from the file: a picture no texture can hold is refused
        // before the decoder allocates for it.
        const unsigned maxSide = MaxPictureSide();
        if (m_TheoraInfo.width > maxSide || m_TheoraInfo.height > maxSide || m_TheoraInfo.frame_width > maxSide ||
            m_TheoraInfo.frame_height > maxSide || m_TheoraInfo.frame_width == 0 || m_TheoraInfo.frame_height == 0)
        {
            printf_console("Error parsing Theora stream headers; corrupt stream?\n");
            Cleanup();
            return false;
        }
        if (theora_decode_init(&m_TheoraState, &m_TheoraInfo) != 0)
        {
            printf_console("Error parsing Theora stream headers; corrupt stream?\n");
            Cleanup();
            return false;
        }
        char tag[] = "DURATION";
        if (const char* duration = theora_comment_query(&m_TheoraComment, tag, 0))
            m_Duration = MovieComments::ParseDuration(duration);
        m_VideoInitialized = true;
    }
    else
    {
        // The structures are initialised again after the clear, because Cleanup will clear them
        // once more.
        theora_comment_clear(&m_TheoraComment);
        theora_info_clear(&m_TheoraInfo);
        theora_info_init(&m_TheoraInfo);
        theora_comment_init(&m_TheoraComment);
    }
    if (m_VorbisStreamFound)
    {
        vorbis_synthesis_init(&m_VorbisState, &m_VorbisInfo);
        vorbis_block_init(&m_VorbisState, &m_VorbisBlock);
        if (const char* duration = MovieComments::vorbis_comment_query(&m_VorbisComment, "DURATION", 0))
            m_Duration = MovieComments::ParseDuration(duration);
        m_AudioInitialized = true;
    }
    else
    {
        vorbis_comment_clear(&m_VorbisComment);
        vorbis_info_clear(&m_VorbisInfo);
        vorbis_info_init(&m_VorbisInfo);
        vorbis_comment_init(&m_VorbisComment);
    }

    m_CanStartPlaying = false;
    m_VideoBufferReady = false;
    m_PCMFull = false;
    m_PCMFill = 0;
    m_AudioGranulePos = -1;
    m_VideoBufferTime = 0.0;
    m_EndOfData = false;
    m_LastMovieTime = 0.0;
    m_AudioTimeStamp = 0.0;

    if (m_AudioClip != nullptr && IsChannelLive())
    {
        m_AudioClip->SetMoviePlayback(this);
        return m_AudioClip->ReadyToPlay();
    }
    return true;
}

bool MoviePlayback::LoadMovieData(WWW* download)
{
    if (download != m_Download)
    {
        if (download != nullptr)
            download->Retain();
        if (m_Download != nullptr)
            m_Download->Release();
        m_Download = download;
    }
    if (download == nullptr)
        return LoadFromMemory(nullptr, 0);
    download->LockPartialData();
    const size_t size = download->GetPartialSize();
    if (size < size_t(kFirstDownloadBytes))
    {
        download->UnlockPartialData();
        return false;
    }
    // m_Data keeps this pointer after the unlock, so Update fetches it again under the lock before
    // any decoding.
    const bool loaded = LoadFromMemory(download->GetPartialData(), static_cast<long>(size));
    download->UnlockPartialData();
    return loaded;
}

// m_ReadPos is left where it is, so the new block has to hold the same movie from its first byte.
void MoviePlayback::ChangeMovieData(const unsigned char* data, long size)
{
    m_Data = data;
    m_DataSize = size > 0 ? size : 0;
}

double MoviePlayback::GetMovieTime(bool useAudio)
{
    double now;
    if (m_AudioInitialized && useAudio)
    {
        const double rate = m_VorbisInfo.rate > 0 ? double(m_VorbisInfo.rate) : 1.0;
        const double channels = m_VorbisInfo.channels > 0 ? double(m_VorbisInfo.channels) : 1.0;
        // The position of the sound last put in the PCM buffer, less the time 65536 bytes of
        // 16-bit samples last, plus the time since. At 44100 Hz in stereo, position 88200 gives
        // 2.0 - 0.372 = 1.628 seconds at the moment of the stamp.
        now = std::max(0.0, double(m_AudioGranulePos) / rate) - 65536.0 / (2.0 * rate * channels) + (GetRealtime() - m_AudioTimeStamp);
    }
    else
    {
        TimeManager* time = GetTimeManagerPtr();
        const double clock = time != nullptr && time->GetCaptureFramerate() > 0 ? time->GetCurTime() : GetRealtime();
        now = clock - m_StartTime;
        if (now > m_LastMovieTime + 0.1 || now < m_LastMovieTime)
        {
            // A step back, or one of more than 0.1 seconds, becomes a step of 0.1. With 2.0 last
            // and 5.0 now, d is 2.9, so now becomes 2.1 and m_StartTime moves on by 2.9; with 1.5
            // now, d is -0.6 and the result is 2.1 again. A long stall thus delays the movie
            // instead of skipping part of it.
            const double d = now - m_LastMovieTime - 0.1;
            m_StartTime += d;
            now -= d;
        }
    }
    m_LastMovieTime = now;
    return now;
}

int16_t MoviePlayback::PCMFromFloat(float sample)
{
    // Rounds to the nearest integer: 0.5 gives 16384 and -0.5 gives -16384. The cast cuts toward
    // zero, and the step below makes up for that on negative values.
    float x = sample * 32767.0f + 0.5f;
    if (x < 0.0f)
        x -= 0.99999994f;
    // True for NaN alone. It is tested before the clamp, which would turn NaN into -32768, the
    // lowest sample.
    if (!(x == x))
        return 0;
    // Held in range before the conversion, which then is defined.
    x = std::min(32767.0f, std::max(-32768.0f, x));
    return static_cast<int16_t>(static_cast<int>(x));
}

// Runs passes until a frame is shown, the data runs out or nothing more can be done, so a call
// hands out at most one frame. Between calls m_PCMFull and m_VideoBufferReady tell what is
// waiting, and m_CanStartPlaying that the first fill is over.
bool MoviePlayback::MovieStreamImage()
{
    if (m_Data == nullptr && !m_VideoInitialized && !m_AudioInitialized)
        return false;
    // Stays false without a live channel; the sound is then left undecoded and the frames follow
    // the clock.
    bool audioPlaying = false;
    if (m_AudioClip != nullptr && IsChannelLive())
        m_AudioChannel->isPlaying(&audioPlaying);
    bool frameShown = false;
    const int channels = m_AudioInitialized ? std::max(1, m_VorbisInfo.channels) : 1;
    ogg_packet packet;
    for (;;)
    {
        // A pass that changes nothing ends the step: it would only repeat
        // (the clock is read, not waited for).
        bool progress = false;
        // 3. Sound into the PCM buffer.
        while (m_AudioInitialized && audioPlaying && !m_PCMFull)
        {
            float** pcm = nullptr;
            const int n = vorbis_synthesis_pcmout(&m_VorbisState, &pcm);
            if (n > 0)
            {
                // Samples per channel that still fit: 4096 free bytes in stereo are 2048 samples,
                // so 1024 for each channel. It is at least 1, because m_PCMFull is set as soon as
                // one sample per channel no longer fits.
                const int k = std::min(n, ((kPCMBufferBytes - m_PCMFill) / 2) / channels);
                int16_t* out = m_PCMBuffer + m_PCMFill / 2;
                for (int i = 0; i < k; ++i)
                    for (int c = 0; c < channels; ++c)
                        *out++ = PCMFromFloat(pcm[c][i]);
                vorbis_synthesis_read(&m_VorbisState, k);
                m_PCMFill += k * channels * 2;
                m_PCMFull = kPCMBufferBytes - m_PCMFill < 2 * channels;
                // granulepos counts to the end of the n samples on offer, of which k were taken:
                // 10000 with n 1024 and k 1000 gives 9976. When it is negative, the count goes on
                // from its last value.
                if (m_VorbisState.granulepos >= 0)
                    m_AudioGranulePos = m_VorbisState.granulepos - n + k;
                else
                    m_AudioGranulePos += k;
                m_AudioTimeStamp = GetRealtime();
                progress = true;
            }
            else if (ogg_stream_packetout(&m_VorbisStream, &packet) > 0)
            {
                progress = true;
                if (vorbis_synthesis(&m_VorbisBlock, &packet) == 0)
                    vorbis_synthesis_blockin(&m_VorbisState, &m_VorbisBlock);
            }
            else
                break;
        }
        // 4. Video: decode up to the next frame that is not late.
        while (m_VideoInitialized && !m_VideoBufferReady)
        {
            if (ogg_stream_packetout(&m_TheoraStream, &packet) <= 0)
                break;
            progress = true;
            const bool decoded = theora_decode_packetin(&m_TheoraState, &packet) == 0;
            m_VideoBufferTime = theora_granule_time(&m_TheoraState, m_TheoraState.granulepos);
            if (!decoded)
                continue;
            // A late frame is decoded but not kept for showing, as later frames are built on it.
            // Once a frame is ready decoding stops, because the next packet would replace the
            // picture in the decoder.
            if (m_VideoBufferTime >= GetMovieTime(audioPlaying))
                m_VideoBufferReady = true;
        }
        // 5. Out of data. Pages the header search read ahead still wait in
        // the sync state (a short movie is read whole by it): they are moved
        // into the streams before the movie counts as ended.
        if (!m_VideoBufferReady && !(m_PCMFull && audioPlaying) && m_ReadPos >= m_DataSize)
        {
            bool moved = false;
            while (ogg_sync_pageout(&m_OggSync, &m_OggPage) > 0)
            {
                QueuePage(&m_OggPage);
                moved = true;
            }
            if (!moved)
            {
                // Update reads this flag; a download still under way may bring more, and a later
                // step then feeds again.
                m_EndOfData = true;
                return false;
            }
            m_EndOfData = false;
            continue;
        }
        const bool audioNeedsData = m_AudioInitialized && audioPlaying && !m_PCMFull;
        // 6. Feed.
        if ((m_VideoInitialized && !m_VideoBufferReady) || audioNeedsData)
        {
            if (FeedData() > 0)
                progress = true;
            while (ogg_sync_pageout(&m_OggSync, &m_OggPage) > 0)
            {
                QueuePage(&m_OggPage);
                m_EndOfData = false;
                progress = true;
            }
        }
        // 7. Hand out sound and the frame.
        bool skipToNine = false;
        // Nothing is handed out before the sound and picture in use have both filled once or the
        // data has all been read.
        if (m_CanStartPlaying)
        {
            if (m_AudioInitialized && audioPlaying && m_PCMFull && m_AudioClip != nullptr)
            {
                // When the clip does not take the data, the buffer stays full, which stops step 3
                // until a later try succeeds.
                if (m_AudioClip->QueueAudioData(m_PCMBuffer, unsigned(m_PCMFill)))
                {
                    m_PCMFill = 0;
                    m_PCMFull = false;
                    progress = true;
                }
            }
            if (m_VideoBufferReady && GetMovieTime(audioPlaying) >= m_VideoBufferTime)
            {
                yuv_buffer yuv;
                if (m_Texture != nullptr && m_Texture->GetImageBuffer() != nullptr && theora_decode_YUVout(&m_TheoraState, &yuv) == 0)
                {
                    // The pointers lead into the decoder's own planes, good until the next packet
                    // goes in, so the conversion is done here and now.
                    YuvFrame frame;
                    frame.y = yuv.y;
                    frame.u = yuv.u;
                    frame.v = yuv.v;
                    frame.width = int(m_TheoraInfo.frame_width);
                    frame.height = int(m_TheoraInfo.frame_height);
                    frame.y_stride = yuv.y_stride;
                    frame.uv_stride = yuv.uv_stride;
                    frame.offset_x = int(m_TheoraInfo.offset_x);
                    frame.offset_y = int(m_TheoraInfo.offset_y);
                    frame.uv_step = 1;
                    m_Texture->YuvToRgb(&frame);
                }
                m_VideoBufferReady = false;
                frameShown = true;
            }
            if (!(m_AudioInitialized && audioPlaying && !m_PCMFull))
            {
                if (m_VideoBufferReady || !m_VideoInitialized)
                    return frameShown;
                skipToNine = true;
            }
        }
        // 8.
        const bool wasStarted = m_CanStartPlaying;
        if (!skipToNine && !((m_VideoInitialized && !m_VideoBufferReady) || (m_AudioInitialized && audioPlaying && !m_PCMFull)))
            m_CanStartPlaying = true;
        // 9.
        if (m_ReadPos >= m_DataSize)
            m_CanStartPlaying = true;
        if (frameShown)
            return true;
        // A change of m_CanStartPlaying counts as progress too: the next pass can then hand out
        // what is waiting.
        if (!progress && wasStarted == m_CanStartPlaying)
            return false;
    }
}

bool MoviePlayback::Update()
{
    if (!(m_VideoInitialized || m_AudioInitialized) || !m_IsPlaying)
        return false;
    if (m_Download != nullptr)
    {
        m_Download->LockPartialData();
        // The block can have moved or grown since the last call. The lock is held through the
        // whole step because FeedData reads straight from the block.
        ChangeMovieData(m_Download->GetPartialData(), static_cast<long>(m_Download->GetPartialSize()));
    }
    const bool shown = MovieStreamImage() && m_Texture != nullptr && m_Texture->GetImageBuffer() != nullptr;
    bool ended = m_EndOfData;
    if (m_Download != nullptr)
    {
        m_Download->UnlockPartialData();
        // Running out of bytes is the end of the movie only when no more can arrive.
        ended = ended && m_Download->IsDone();
    }
    if (ended)
    {
        // Rewind takes the download's lock itself, so it comes after the unlock above.
        if (m_Loop)
            Rewind();
        else
        {
            m_IsPlaying = false;
            if (IsChannelLive())
            {
                m_AudioChannel->setPaused(true);
                if (m_AudioClip != nullptr)
                    m_AudioClip->ClearQueue();
            }
        }
    }
    return shown;
}

void MoviePlayback::Play()
{
    m_IsPlaying = true;
    if (m_AudioClip != nullptr && IsChannelLive())
        m_AudioChannel->setPaused(false);
}

void MoviePlayback::Pause()
{
    m_IsPlaying = false;
    if (IsChannelLive())
        m_AudioChannel->setPaused(true);
}

void MoviePlayback::PauseAudio()
{
    if (IsChannelLive())
        m_AudioChannel->setPaused(true);
}

void MoviePlayback::Stop()
{
    m_IsPlaying = false;
    if (SoundChannelInstance* channel = m_AudioChannel.Get())
    {
        // Stopped and gone at once: every holder of the handle (the audio
        // source too) reads it as dead from now on.
        channel->Stop();
        // The handle is let go before the instance is deleted, so the Rewind below finds no
        // channel through it.
        m_AudioChannel = SoundChannel();
        ORVIK_DELETE(channel, kMemAudio);
    }
    if (m_AudioClip != nullptr)
        m_AudioClip->ClearQueue();
    Rewind();
}

void MoviePlayback::Rewind()
{
    Cleanup();
    // Loading starts again at byte 0; bytes left from the old position would otherwise come out
    // ahead of the first page.
    ogg_sync_reset(&m_OggSync);
    if (m_Download != nullptr)
    {
        m_Download->LockPartialData();
        LoadFromMemory(m_Download->GetPartialData(), static_cast<long>(m_Download->GetPartialSize()));
        m_Download->UnlockPartialData();
    }
    else
        LoadFromMemory(m_Data, static_cast<long>(m_DataSize));
    m_StartTime = GetGameTime();
}

void MoviePlayback::SetLoop(bool loop)
{
    m_Loop = loop;
    if (IsChannelLive())
        m_AudioChannel->SetLoop(loop);
}

void MoviePlayback::SetAudioChannel(SoundChannel channel)
{
    m_AudioChannel = channel;
    if (IsChannelLive())
        m_AudioChannel->SetLoop(m_Loop);
}

unsigned MoviePlayback::GetMovieWidth() const
{
    return m_VideoInitialized ? m_TheoraInfo.frame_width : 0;
}

unsigned MoviePlayback::GetMovieHeight() const
{
    return m_VideoInitialized ? m_TheoraInfo.frame_height : 0;
}

int MoviePlayback::GetMovieAudioRate() const
{
    return m_AudioInitialized ? int(m_VorbisInfo.rate) : 0;
}

int MoviePlayback::GetMovieAudioChannelCount() const
{
    return m_AudioInitialized ? m_VorbisInfo.channels : 0;
}

int MoviePlayback::GetMovieBitrate() const
{
    // A Theora target of 0 counts as 500000, so with a nominal Vorbis rate of 128000 the sum is
    // 628000. The upper bound is used just when there is no nominal rate, and a negative one adds
    // nothing.
    int bitrate = 0;
    if (m_VideoInitialized)
        bitrate += m_TheoraInfo.target_bitrate != 0 ? m_TheoraInfo.target_bitrate : 500000;
    if (m_AudioInitialized)
    {
        if (m_VorbisInfo.bitrate_nominal > 0)
            bitrate += int(m_VorbisInfo.bitrate_nominal);
        else if (m_VorbisInfo.bitrate_upper >= 0)
            bitrate += int(m_VorbisInfo.bitrate_upper);
    }
    return bitrate;
}

// A second call in a row does nothing. m_Data and m_DataSize are kept, and Rewind relies on that
// to load the same block again.
void MoviePlayback::Cleanup()
{
    if (!m_InitializedInfo)
        return;
    // The decoder goes before the info structure it points to, and the block before its decoder;
    // the flags tell which were built.
    if (m_AudioInitialized)
    {
        vorbis_block_clear(&m_VorbisBlock);
        vorbis_dsp_clear(&m_VorbisState);
    }
    if (m_VorbisStreamFound)
        ogg_stream_clear(&m_VorbisStream);
    if (m_VideoInitialized)
        theora_clear(&m_TheoraState);
    if (m_TheoraStreamFound)
        ogg_stream_clear(&m_TheoraStream);
    vorbis_comment_clear(&m_VorbisComment);
    vorbis_info_clear(&m_VorbisInfo);
    theora_comment_clear(&m_TheoraComment);
    theora_info_clear(&m_TheoraInfo);
    m_InitializedInfo = false;
    m_AudioInitialized = false;
    m_VorbisStreamFound = false;
    m_VideoInitialized = false;
    m_TheoraStreamFound = false;
}
