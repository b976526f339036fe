/*
 * Ties an Ogg movie to a texture: the bytes, held in m_MovieData or arriving through a download,
 * go to the player, which writes decoded frames into the base's pixel buffer, and Update uploads
 * that buffer when a frame has changed. The movie must be opened first, by AwakeFromLoad,
 * TryLoadMovie, ReadyToPlay or Play; until then HasMedia is false and Pause, Stop, Rewind and
 * Update do nothing. After a load InitVideoMemory gets the picture size the player read. The loop
 * flag is kept both here and in the player.
 */
#include "Runtime/Video/MovieTexture.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/WWW.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

MovieTexture::MovieTexture(MemLabelId label, ObjectCreationMode mode) : BaseVideoTexture(label, mode), m_MovieData(label)
{
    m_MoviePlayback.SetMovieTexture(this);
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

MovieTexture::~MovieTexture()
{
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = nullptr;
}

Object* MovieTexture::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(MovieTexture, label)(label, mode);
}

template <class TransferFunction> void MovieTexture::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    transfer.Transfer(m_Loop, "m_Loop");
    transfer.Align();
    transfer.Transfer(m_AudioClip, "m_AudioClip", static_cast<TransferMetaFlags>(16));
    transfer.Transfer(m_MovieData, "m_MovieData", kHideInEditorMask);
    transfer.Align();
    int colorSpace = static_cast<int>(m_ColorSpace);
    transfer.Transfer(colorSpace, "m_ColorSpace", kHideInEditorMask);
    // The player has its own loop flag, which is not serialized, so a value just read is passed on
    // to it.
    if (transfer.IsReading())
    {
        m_ColorSpace = static_cast<TextureColorSpace>(colorSpace);
        m_MoviePlayback.SetLoop(m_Loop);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(MovieTexture)

void MovieTexture::RegisterClass()
{
    if (Object::ClassIDToRTTI(BaseVideoTexture::kClassID) == nullptr)
        BaseVideoTexture::RegisterClass();
    Object::RegisterClass(kClassID, BaseVideoTexture::kClassID, "MovieTexture", sizeof(MovieTexture), PRODUCE, false, false);
}

void RegisterClass_MovieTexture()
{
    RegisterInitializeClassCallback(MovieTexture::kClassID, MovieTexture::RegisterClass, nullptr, nullptr, nullptr);
}

// A download takes precedence over the stored bytes. The callers ignore the result and ask
// HasMedia instead.
bool MovieTexture::LoadMovie()
{
    if (m_Download != nullptr)
        return m_MoviePlayback.LoadMovieData(m_Download);
    return m_MoviePlayback.LoadMovieData(m_MovieData.data(), static_cast<long>(m_MovieData.size()));
}

void MovieTexture::InitStream(WWW* download)
{
    // Passing the same download again leaves its count alone, so the texture holds one reference,
    // which the destructor gives back.
    if (download != m_Download)
    {
        if (download != nullptr)
            download->Retain();
        if (m_Download != nullptr)
            m_Download->Release();
        m_Download = download;
    }
    if (download == nullptr)
    {
        m_AudioClip = PPtr<AudioClip>();
        return;
    }
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
    clip->Reset();
    // The clip receives the address of a member of this texture, so it may use the player only
    // while the texture lives. The texture keeps just a PPtr to the clip and does not destroy it.
    clip->InitStream(nullptr, &m_MoviePlayback, false, false, 0);
    m_AudioClip = PPtr<AudioClip>(clip);
    m_MoviePlayback.SetAudioClip(clip);
}

bool MovieTexture::ReadyToPlay()
{
    if (!HasMedia())
    {
        LoadMovie();
        if (!HasMedia())
            return false;
        InitVideoMemory(int(m_MoviePlayback.GetMovieWidth()), int(m_MoviePlayback.GetMovieHeight()));
        if (!HasMedia())
            return false;
    }
    if (m_Download == nullptr)
        return true;
    if (m_MoviePlayback.GetDuration() <= 0.0f)
    {
        // The whole file over the bit rate. Without a progress or a bit rate
        // the duration stays unknown.
        m_Download->LockPartialData();
        const float progress = m_Download->GetProgress();
        const int bitrate = m_MoviePlayback.GetMovieBitrate();
        if (progress > 0.0f && bitrate > 0)
        {
            // Example: 500,000 bytes at a progress of 0.25 make 2,000,000 in all; at 500,000 bits,
            // or 62,500 bytes, a second that lasts 32 s. Sizes from 2^31 up are held to the
            // largest int, since converting such a float to int is undefined.
            const float bytes = float(m_Download->GetPartialSize()) / progress;
            const double whole = bytes < 2147483647.0f ? double(int(bytes)) : 2147483647.0;
            m_MoviePlayback.SetDuration(float(whole / (double(bitrate) * 0.125)));
        }
        m_Download->UnlockPartialData();
    }
    const float duration = m_MoviePlayback.GetDuration();
    // With no duration to compare against, the movie is ready only once the download is complete.
    if (duration <= 0.0f)
        return m_Download->IsDone();
    // Ready when the rest should arrive within the playing time plus a tenth: a 10 s movie may
    // start once less than 11 s of download remain.
    return double(duration) * 1.1 > m_Download->GetETA();
}

void MovieTexture::Play()
{
    if (!HasMedia())
    {
        LoadMovie();
        InitVideoMemory(int(m_MoviePlayback.GetMovieWidth()), int(m_MoviePlayback.GetMovieHeight()));
        if (!HasMedia())
            return;
    }
    m_MoviePlayback.Play();
    SetPlaying(true);
}

void MovieTexture::Pause()
{
    if (!HasMedia())
        return;
    m_MoviePlayback.Pause();
    SetPlaying(false);
}

void MovieTexture::Stop()
{
    if (!HasMedia())
        return;
    m_MoviePlayback.Stop();
    SetPlaying(false);
}

void MovieTexture::Rewind()
{
    if (HasMedia())
        m_MoviePlayback.Rewind();
}

// Asks the player, not the state given to SetPlaying, so a movie that ran to its end reports false
// without a call to Stop.
bool MovieTexture::IsPlaying() const
{
    return HasMedia() && m_MoviePlayback.IsPlaying();
}

void MovieTexture::Update()
{
    if (HasMedia() && m_MoviePlayback.Update())
        UploadTextureData();
}

void MovieTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    BaseVideoTexture::AwakeFromLoad(mode);
    if (AudioClip* clip = dynamic_pptr_cast<AudioClip*>(m_AudioClip))
    {
        clip->SetMoviePlayback(&m_MoviePlayback);
        m_MoviePlayback.SetAudioClip(clip);
    }
    LoadMovie();
    if (HasMedia())
        InitVideoMemory(int(m_MoviePlayback.GetMovieWidth()), int(m_MoviePlayback.GetMovieHeight()));
}

void MovieTexture::UnloadFromGfxDevice(bool)
{
    if (HasMedia() && IsGfxDevice())
        GetGfxDevice().DeleteTexture(GetTextureID());
}

void MovieTexture::UploadToGfxDevice()
{
    if (!HasMedia())
        return;
    // A buffer that still fits the movie is reused and only the device texture is made anew;
    // otherwise both are rebuilt at the movie's size. The pixels are uploaded either way.
    if (GetImageBuffer() != nullptr && int(m_MoviePlayback.GetMovieWidth()) == m_VideoWidth &&
        int(m_MoviePlayback.GetMovieHeight()) == m_VideoHeight)
        CreateGfxTextureAndUploadData(false);
    else
    {
        ReleaseVideoMemory();
        InitVideoMemory(int(m_MoviePlayback.GetMovieWidth()), int(m_MoviePlayback.GetMovieHeight()));
    }
    UploadTextureData();
}

// Copies the bytes, and null or an empty size leaves none. Nothing is opened here; TryLoadMovie
// does that afterwards.
void MovieTexture::SetMovieData(const unsigned char* data, long size)
{
    m_MovieData.clear();
    if (data != nullptr && size > 0)
        m_MovieData.insert(m_MovieData.end(), data, data + size);
}

void MovieTexture::TryLoadMovie()
{
    LoadMovie();
    if (HasMedia())
        InitVideoMemory(int(m_MoviePlayback.GetMovieWidth()), int(m_MoviePlayback.GetMovieHeight()));
}

void MovieTexture::SetMovieAudioClip(AudioClip* clip)
{
    m_AudioClip = PPtr<AudioClip>(clip);
    if (clip != nullptr)
        clip->SetMoviePlayback(&m_MoviePlayback);
    m_MoviePlayback.SetAudioClip(clip);
}

AudioClip* MovieTexture::GetMovieAudioClip() const
{
    return dynamic_pptr_cast<AudioClip*>(m_AudioClip);
}

void MovieTexture::SetLoop(bool loop)
{
    m_Loop = loop;
    m_MoviePlayback.SetLoop(loop);
}
