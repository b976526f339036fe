// The movie asset (class 152): an Ogg Theora/Vorbis file held whole in
// m_MovieData (or streamed from a download), played by its MoviePlayback into
// the video texture's buffer, its sound through the clip m_AudioClip names.
#pragma once

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Runtime/Video/MoviePlayback.h"

class MovieTexture : public BaseVideoTexture
{
public:
    MovieTexture(MemLabelId label, ObjectCreationMode mode);
    ~MovieTexture() override;

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClass();
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    static constexpr int kClassID = 152;
    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return false; }
    void UnloadFromGfxDevice(bool forced) override;
    void UploadToGfxDevice() override;
    void Update() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    bool IsPlaying() const override;

    void InitStream(WWW* download);
    // Meant to be polled: while nothing is loaded, each call tries the load again, so a download
    // too short at first can succeed later.
    bool ReadyToPlay();
    void Rewind();
    void SetMovieData(const unsigned char* data, long size);
    void TryLoadMovie();
    void SetMovieAudioClip(AudioClip* clip);
    AudioClip* GetMovieAudioClip() const;
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    MoviePlayback& GetMoviePlayback() { return m_MoviePlayback; }
    const dynamic_array<uint8_t>& GetMovieData() const { return m_MovieData; }
    // Either stream is enough, so a movie with sound alone counts as loaded although its width and
    // height are 0.
    bool HasMedia() const { return m_MoviePlayback.MovieHasAudio() || m_MoviePlayback.MovieHasVideo(); }

private:
    bool LoadMovie();

    dynamic_array<uint8_t> m_MovieData;
    // Reads the movie through a raw pointer. Declared after m_MovieData, it is destroyed before
    // the bytes it may still point to.
    MoviePlayback m_MoviePlayback;
    PPtr<AudioClip> m_AudioClip;
    // A counted reference, null for a movie held in memory. While set, it is the source of every
    // load, even if m_MovieData has bytes.
    WWW* m_Download = nullptr;
    // The serialized copy; the player acts on its own, so changes go through SetLoop.
    bool m_Loop = false;
};

void RegisterClass_MovieTexture();
