// The player of one Ogg movie held in memory (a movie texture's bytes or a
// download's partial data): libogg splits the pages, libtheora decodes the
// video into the owning video texture's pixel buffer when the movie clock
// reaches each frame, libvorbis decodes the sound into 16-bit PCM handed in
// 16,384-byte chunks to the movie's audio clip. While that clip's channel
// plays, the clock follows the sound; otherwise the wall clock. Main thread.
#pragma once

#include <cstdint>

#include <ogg/ogg.h>
#include <theora/theora.h>
#include <vorbis/codec.h>

#include "Runtime/Audio/sound/SoundChannel.h"

class AudioClip;
class BaseVideoTexture;
class WWW;

namespace MovieComments
{
// The text after "tag=" in the index-th comment (from 0) that begins with
// "tag=" byte for byte (case-sensitive), or null.
const char* vorbis_comment_query(const vorbis_comment* comments, const char* tag, int index);
// The "DURATION" text as seconds; -1 when absent, not a number, infinite or
// negative.
float ParseDuration(const char* text);
} // namespace MovieComments

class MoviePlayback
{
public:
    MoviePlayback();
    ~MoviePlayback();
    MoviePlayback(const MoviePlayback&) = delete;
    MoviePlayback& operator=(const MoviePlayback&) = delete;

    bool LoadMovieData(const unsigned char* data, long size);
    bool LoadMovieData(WWW* download);
    // Replaces the data pointer and size without reloading.
    void ChangeMovieData(const unsigned char* data, long size);
    // One frame: true when a new frame reached a texture with a pixel buffer.
    bool Update();
    // One decode step: true when a frame was converted.
    bool MovieStreamImage();
    double GetMovieTime(bool useAudio);

    void Play();
    void Pause();
    void PauseAudio();
    void Stop();
    void Rewind();
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    bool IsPlaying() const { return m_IsPlaying; }
    void SetAudioChannel(SoundChannel channel);
    SoundChannel GetAudioChannel() const { return m_AudioChannel; }

    unsigned GetMovieWidth() const;
    unsigned GetMovieHeight() const;
    int GetMovieAudioRate() const;
    int GetMovieAudioChannelCount() const;
    int GetMovieBitrate() const;
    bool MovieHasAudio() const { return m_AudioInitialized; }
    bool MovieHasVideo() const { return m_VideoInitialized; }
    void Cleanup();

    float GetDuration() const { return m_Duration; }
    void SetDuration(float seconds) { m_Duration = seconds; }
    void SetMovieTexture(BaseVideoTexture* texture) { m_Texture = texture; }
    BaseVideoTexture* GetMovieTexture() const { return m_Texture; }
    void SetAudioClip(AudioClip* clip) { m_AudioClip = clip; }
    AudioClip* GetAudioClip() const { return m_AudioClip; }
    WWW* GetDownload() const { return m_Download; }

    // What the tests read.
    int64_t GetAudioGranulePosition() const { return m_AudioGranulePos; }
    double GetAudioTimeStamp() const { return m_AudioTimeStamp; }
    double GetFrameTime() const { return m_VideoBufferTime; }
    int GetPCMFill() const { return m_PCMFill; }
    bool IsPCMFull() const { return m_PCMFull; }
    const int16_t* GetPCMBuffer() const { return m_PCMBuffer; }
    int64_t GetReadPosition() const { return m_ReadPos; }
    bool IsEndOfData() const { return m_EndOfData; }
    const theora_info& GetTheoraInfo() const { return m_TheoraInfo; }
    const theora_comment& GetTheoraComments() const { return m_TheoraComment; }

    // One decoded sample as 16-bit PCM: rounded to nearest (halves away
    // from zero upward), held to the 16-bit range; not a number gives 0.
    static int16_t PCMFromFloat(float sample);

    static constexpr int kPCMBufferBytes = 16384;
    static constexpr int kFeedBytes = 4096;
    static constexpr int kFirstDownloadBytes = 16384;
    // The largest picture side a movie may declare.
    static constexpr unsigned kMaxPictureSide = 16384;

private:
    // Copies the next chunk into the sync state; the bytes copied.
    int FeedData();
    void QueuePage(ogg_page* page);
    bool InitStreams(int& theoraHeaders, int& vorbisHeaders);
    bool LoadFromMemory(const unsigned char* data, long size);
    bool IsChannelLive() const { return m_AudioChannel.Get() != nullptr; }
    double GetRealtime() const;
    double GetGameTime() const;

    ogg_sync_state m_OggSync;
    ogg_page m_OggPage;
    ogg_stream_state m_TheoraStream;
    theora_info m_TheoraInfo;
    theora_comment m_TheoraComment;
    theora_state m_TheoraState;
    ogg_stream_state m_VorbisStream;
    vorbis_info m_VorbisInfo;
    vorbis_comment m_VorbisComment;
    vorbis_dsp_state m_VorbisState;
    vorbis_block m_VorbisBlock;

    bool m_CanStartPlaying = false;
    bool m_VideoBufferReady = false;
    double m_VideoBufferTime = 0.0;
    int m_PCMFill = 0;
    bool m_PCMFull = false;
    int16_t* m_PCMBuffer = nullptr;
    int64_t m_AudioGranulePos = -1;
    double m_AudioTimeStamp = 0.0;
    bool m_EndOfData = false;
    const unsigned char* m_Data = nullptr;
    int64_t m_DataSize = 0;
    int64_t m_ReadPos = 0;
    double m_StartTime = 0.0;
    double m_LastMovieTime = 0.0;
    bool m_IsPlaying = false;
    bool m_Loop = false;
    bool m_InitializedInfo = false;
    bool m_AudioInitialized = false;
    bool m_VorbisStreamFound = false;
    bool m_VideoInitialized = false;
    bool m_TheoraStreamFound = false;
    float m_Duration = -1.0f;
    BaseVideoTexture* m_Texture = nullptr;
    AudioClip* m_AudioClip = nullptr;
    WWW* m_Download = nullptr;
    SoundChannel m_AudioChannel;
};
