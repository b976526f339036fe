// "OrvikEngine.WWW", "OrvikEngine.Caching", "OrvikEngine.Hash128",
// "OrvikEngine.OrvikLogWriter", "OrvikEngine.OrvikEventQueueSystem" and
// "OrvikEngine.PlayerPrefs": downloads, the bundle cache, content hashes as
// text, the raw log writer, the global event queue and the preferences.
#include "Runtime/Export/BindingsRegistration.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Settings/PlayerPrefs.h"
#include "Runtime/Misc/WWWCached.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Turns a binding into the untyped address that the call tables hold. The cast discards the
// signature, so parameters and return type must be kept in step with the script declaration by
// hand. Macros ignore namespaces: this one serves both tables below, until the #undef at the end.
#define ICALL(name) reinterpret_cast<const void*>(&name)

// Raised as a null-reference exception by RaiseDisposed, while the cached-data text below is only
// logged and the calls that use it return without a result.
const char* const kWWWDisposed = "WWW class has already been disposed.";
const char* const kWWWCachedDataOnlyAsBundle = "WWWCached data can only be accessed using the assetBundle property!";
const char* const kNoCrossDomainPolicy = "No valid crossdomain policy available to allow access";

// The download behind a managed WWW; null for a managed null or a disposed one.
WWW* DownloadOf(MonoObject* self)
{
    return ScriptingObjectWithIntPtrField<WWW>(self).GetPtr();
}

// Raises the exception of a disposed download (the value is for the runtime's
// absence only: a raise does not return).
template <class T> T RaiseDisposed()
{
    // The text goes in as an argument of "%s" and not as the format itself, so a percent sign in a
    // message would stay plain text.
    Scripting::RaiseNullException("%s", kWWWDisposed);
    // T() also compiles for void, which lets the bindings without a result use the same "return
    // RaiseDisposed<void>()" form.
    return T();
}

// Tells the downloads made by WWW_CUSTOM_INTERNAL_CALL_WWW from those of WWW::Create by their type
// tag. The bytes, texture, audio, movie and load-into-texture calls use it to refuse cached
// downloads.
bool IsCachedDownload(WWW& download)
{
    return download.GetType() == WWW::kWWWTypeCached;
}

// Managed arrays and strings count their length in 32 bits.
bool FitsManagedLength(size_t size)
{
    // The limit itself still fits: 2147483647 passes, 2147483648 is logged and refused.
    if (size <= size_t(INT_MAX))
        return true;
    ErrorString("WWW: out of memory");
    return false;
}

// Gives an empty array, not null, when there is no data or the size is too large, so scripts can
// read its length without a null check.
MonoArray* NewByteArray(const uint8_t* data, size_t size)
{
    // A null data pointer is tested first, so that case gives an empty array without logging the
    // memory error.
    if (data == nullptr || !FitsManagedLength(size))
        size = 0;
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().byte, 1, size);
    // The copy is skipped when the allocation gave no array, and also for size 0, where data may
    // be null and there is no element to point at.
    if (array != nullptr && size != 0)
        std::memcpy(scripting_array_element_ptr(array, 0, 1), data, size);
    return array;
}

// A new 2D texture made from code: a new instance ID, reset and woken.
Texture2D* NewTexture()
{
    Texture2D* texture = ORVIK_NEW(Texture2D, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    // The ID is assigned before Reset and AwakeFromLoad, so both already run on an object with its
    // identity in place.
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->AwakeFromLoad(kAwakeCreatedFromCode);
    return texture;
}

// Stores a new download in the managed object's pointer field; a download
// the object already held (initialised twice) is released.
void SetDownload(MonoObject* self, WWW* download)
{
    // The new pointer is stored before the old download is released, so the managed object doesn't
    // refer to a released download at any moment. The field takes over the caller's reference,
    // which WWW_CUSTOM_DestroyWWW later gives back.
    ScriptingObjectWithIntPtrField<WWW> field(self);
    WWW* previous = field.GetPtr();
    field.SetPtr(download);
    if (previous != nullptr)
        previous->Release();
}

// Element pairs of the string array: key, value, key, value ... (an odd last
// element is ignored; a later equal key replaces an earlier one).
WWW::WWWHeaders HeadersFromPairs(MonoArray* pairs)
{
    WWW::WWWHeaders headers;
    const int count = scripting_array_length_safe(pairs);
    // The test on i + 1 keeps the value's index in range. With 5 elements the loop runs for i = 0
    // and i = 2, then stops at i = 4 because 5 < 5 is false, so the fifth element isn't read.
    for (int i = 0; i + 1 < count; i += 2)
    {
        // The key is copied into a std::string before the value is converted, so it no longer
        // depends on the managed string.
        const std::string key =
            ICallString(reinterpret_cast<MonoString*>(Scripting::GetScriptingArrayObjectElementNoRefImpl(pairs, i))).AsUTF8();
        headers[key] =
            ICallString(reinterpret_cast<MonoString*>(Scripting::GetScriptingArrayObjectElementNoRefImpl(pairs, i + 1))).AsUTF8();
    }
    return headers;
}

// Scripts pass a plain int, so any number can arrive. The switch lets only the listed priorities
// through and folds the rest into kLowPriority, so SetThreadPriority gets a known enumerator.
ThreadPriority ThreadPriorityFromScript(int priority)
{
    switch (priority)
    {
    case kBelowNormalPriority:
        return kBelowNormalPriority;
    case kNormalPriority:
        return kNormalPriority;
    case kHighPriority:
        return kHighPriority;
    default:
        // Any other value runs as the lowest, as the platform maps it.
        return kLowPriority;
    }
}

// ---------------------------------------------------------------------------
// Hash128

MonoString* Hash128_CUSTOM_ToString(Hash128 hash)
{
    return scripting_string_new(Hash128ToString(hash));
}

// The text is converted to UTF-8 first and then handed to StringToHash128, which alone decides
// what malformed text gives.
Hash128 Hash128_CUSTOM_Parse(MonoString* text)
{
    return StringToHash128(ICallString(text).AsUTF8());
}

// ---------------------------------------------------------------------------
// WWW

void WWW_CUSTOM_DestroyWWW(MonoObject* self, bool cancel)
{
    // The field is cleared before anything else, so a second call finds null and returns quietly.
    // After this, the other calls on the same object see it as disposed and raise.
    ScriptingObjectWithIntPtrField<WWW> field(self);
    WWW* download = field.GetPtr();
    field.SetPtr(nullptr);
    if (download == nullptr)
        return;
    // Cancelling has to come before Release, because the pointer may not be used once this
    // reference is given up. Without cancel, only the reference is dropped.
    if (cancel)
        download->Cancel();
    download->Release();
}

void WWW_CUSTOM_InitWWW(MonoObject* self, MonoString* url, MonoArray* postData, MonoArray* headerPairs)
{
    // Headers and address are turned into native strings before the raw body pointer is taken from
    // the managed array, so no conversion runs between taking that pointer and using it.
    const WWW::WWWHeaders headers = HeadersFromPairs(headerPairs);
    const std::string text = ICallString(url).AsUTF8();
    // No body: a GET. The download copies the body before Create returns.
    const char* body = nullptr;
    // A length of -1 with a null body means that there is no body. An empty but non-null array is
    // a different case: it passes length 0 along with a pointer.
    int length = -1;
    if (postData != nullptr)
    {
        body = static_cast<const char*>(scripting_array_element_ptr(postData, 0, 1));
        length = scripting_array_length_safe(postData);
    }
    // Create comes first and the field is updated afterwards, so an object that is initialised
    // twice keeps its old download until the new one exists.
    SetDownload(self, WWW::Create(text.c_str(), body, length, headers));
}

// A constant answer to scripts. It doesn't switch off the policy tests in get_bytes and GetURL,
// which look at the download itself.
bool WWW_CUSTOM_enforceWebSecurityRestrictions()
{
    return false;
}

MonoString* WWW_Get_Custom_PropResponseHeadersString(MonoObject* self)
{
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return RaiseDisposed<MonoString*>();
    return scripting_string_new(download->GetResponseHeaders());
}

// The tests run in a fixed order: disposed, cached, policy, readiness. Disposal and a refused
// policy raise an exception, a cached download logs and gives null, and a download that isn't
// ready gives an empty array.
MonoArray* WWW_Get_Custom_PropBytes(MonoObject* self)
{
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return RaiseDisposed<MonoArray*>();
    if (IsCachedDownload(*download))
    {
        ErrorString(kWWWCachedDataOnlyAsBundle);
        return nullptr;
    }
    // Any policy value other than 1 raises here, before a single byte is read. The raise doesn't
    // return, so the code below runs only for a permitted download.
    if (download->GetSecurityPolicy() != 1)
        Scripting::RaiseSecurityException("%s", kNoCrossDomainPolicy);
    // Not readable yet: nothing, at once (the reason is logged). With an
    // error the bytes that came are read once the transfer has ended.
    if (!download->HasDownloadedOrMayBlock() && download->GetError().empty())
        return NewByteArray(nullptr, 0);
    const uint8_t* data = download->GetData();
    // The size is asked for only when there is data, so a null pointer is paired with length 0.
    return NewByteArray(data, data != nullptr ? download->GetSize() : 0);
}

int WWW_Get_Custom_PropSize(MonoObject* self)
{
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return RaiseDisposed<int>();
    // A download that isn't readable yet reports 0, the same answer as for an empty one. Scripts
    // tell the two apart with isDone.
    if (!download->HasDownloadedOrMayBlock())
        return 0;
    const size_t size = download->GetSize();
    // Larger sizes are clamped instead of wrapping negative: 3000000000 bytes read as 2147483647.
    // For the same download get_bytes gives an empty array, because FitsManagedLength refuses it.
    return size <= size_t(INT_MAX) ? int(size) : INT_MAX;
}

MonoString* WWW_Get_Custom_PropError(MonoObject* self)
{
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return RaiseDisposed<MonoString*>();
    const std::string error = download->GetError();
    // No error reaches scripts as null rather than as empty text, so a null test on the script
    // side is enough.
    return error.empty() ? nullptr : scripting_string_new(error);
}

MonoObject* WWW_CUSTOM_GetTexture(MonoObject* self, bool markNonReadable)
{
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return RaiseDisposed<MonoObject*>();
    if (IsCachedDownload(*download))
    {
        ErrorString(kWWWCachedDataOnlyAsBundle);
        return nullptr;
    }
    // The texture is made before readiness is known, so scripts get a texture object even when the
    // download isn't readable. In that case the loader below is called with no data.
    Texture2D* texture = NewTexture();
    if (download->HasDownloadedOrMayBlock())
    {
        const uint8_t* data = download->GetData();
        LoadMemoryBufferIntoTexture(*texture, data, data != nullptr ? download->GetSize() : 0, kLoadImageUncompressed, markNonReadable);
        // A picture from a download without cross-domain authorisation
        // takes away the screen read-back from scripts.
        if (download->GetSecurityPolicy() != 1)
            Texture2D::s_ScreenReadAllowed = false;
    }
    else
        LoadMemoryBufferIntoTexture(*texture, nullptr, 0, kLoadImageUncompressed, markNonReadable);
    return Scripting::ScriptingWrapperFor(texture);
}

// Audio support is tested before the download. Without it the call gives null even for a disposed
// object, whereas get_movie tests the download first and would raise.
MonoObject* WWW_CUSTOM_GetAudioClipInternal(MonoObject* self, bool threeD, bool stream, int audioType)
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return RaiseDisposed<MonoObject*>();
    if (IsCachedDownload(*download))
    {
        ErrorString(kWWWCachedDataOnlyAsBundle);
        return nullptr;
    }
    // Readiness isn't tested here: the download itself is handed to the audio side, along with the
    // stream flag, instead of a finished buffer.
    return Scripting::ScriptingWrapperFor(audio->CreateAudioClipFromWWW(*download, threeD, stream, audioType));
}

MonoObject* WWW_Get_Custom_PropMovie(MonoObject* self)
{
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return RaiseDisposed<MonoObject*>();
    if (IsCachedDownload(*download))
    {
        ErrorString(kWWWCachedDataOnlyAsBundle);
        return nullptr;
    }
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    return Scripting::ScriptingWrapperFor(audio->CreateMovieTextureFromWWW(*download));
}

// Fills a texture that the script already owns, where WWW_CUSTOM_GetTexture makes a new one. If
// the download isn't readable yet, the texture is left untouched.
void WWW_CUSTOM_LoadImageIntoTexture(MonoObject* self, MonoObject* textureObject)
{
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return RaiseDisposed<void>();
    if (IsCachedDownload(*download))
    {
        ErrorString(kWWWCachedDataOnlyAsBundle);
        return;
    }
    if (!download->HasDownloadedOrMayBlock())
        return;
    Texture2D& texture = ReadOnlyScriptingObjectOfType<Texture2D>(textureObject).GetReference();
    // The format is read before loading, because it decides how the picture is stored: a texture
    // that is DXT1, DXT3 or DXT5 now has the new picture compressed to DXT as well, and any other
    // format takes it uncompressed. The last argument keeps the texture readable by scripts.
    const TextureFormat format = texture.GetTextureFormat();
    const bool compressed = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    const uint8_t* data = download->GetData();
    LoadMemoryBufferIntoTexture(texture, data, data != nullptr ? download->GetSize() : 0,
                                compressed ? kLoadImageDXTCompressDithered : kLoadImageUncompressed, false);
}

bool WWW_Get_Custom_PropIsDone(MonoObject* self)
{
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return RaiseDisposed<bool>();
    return download->IsDone();
}

// Fetches an address in one call with no managed WWW object behind it. The download belongs to
// this function alone, so each way out has to release it.
MonoString* WWW_CUSTOM_GetURL(MonoString* url)
{
    // The inner block ends the life of the address text before the policy test. The raise below
    // doesn't return, so nothing that needs cleaning up should still be alive by then.
    WWW* download = nullptr;
    {
        const std::string text = ICallString(url).AsUTF8();
        download = WWW::Create(text.c_str(), nullptr, -1, WWW::WWWHeaders());
    }
    if (download->GetSecurityPolicy() != 1)
    {
        // Released before the raise, since nothing after the raise would run and the download
        // would be leaked.
        download->Release();
        Scripting::RaiseSecurityException("%s", kNoCrossDomainPolicy);
    }
    MonoString* result = nullptr;
    if (download->HasDownloadedOrMayBlock())
    {
        const uint8_t* data = download->GetData();
        const size_t size = data != nullptr ? download->GetSize() : 0;
        // The condition groups as (size != 0 && fits) ? data : empty. Size 0 therefore skips the
        // length check and logs nothing, while an oversized result is logged and comes back as
        // empty text. The length is passed explicitly, so the data needs no terminator.
        result = size != 0 && FitsManagedLength(size) ? scripting_string_new(reinterpret_cast<const char*>(data), int(size))
                                                      : scripting_string_new("");
    }
    else
        result = scripting_string_new("");
    // The data belongs to the download, so the release waits until the managed string has been
    // built from it.
    download->Release();
    return result;
}

float WWW_Get_Custom_PropProgress(MonoObject* self)
{
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return RaiseDisposed<float>();
    return download->GetProgress();
}

float WWW_Get_Custom_PropUploadProgress(MonoObject* self)
{
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return RaiseDisposed<float>();
    return download->GetUploadProgress();
}

int WWW_Get_Custom_PropBytesDownloaded(MonoObject* self)
{
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return RaiseDisposed<int>();
    // What has arrived so far: no wait for the rest.
    const size_t size = download->GetPartialSize();
    // Clamped in the same way as get_size. Unlike there, readiness isn't tested first, so the
    // number can be read while the transfer is still running.
    return size <= size_t(INT_MAX) ? int(size) : INT_MAX;
}

MonoString* WWW_Get_Custom_PropUrl(MonoObject* self)
{
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return RaiseDisposed<MonoString*>();
    return scripting_string_new(download->GetUrl());
}

// The one data call that doesn't refuse cached downloads, in line with the message the others log
// for them.
MonoObject* WWW_Get_Custom_PropAssetBundle(MonoObject* self)
{
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return RaiseDisposed<MonoObject*>();
    return Scripting::ScriptingWrapperFor(ExtractAssetBundle(*download));
}

int WWW_Get_Custom_PropThreadPriority(MonoObject* self)
{
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return RaiseDisposed<int>();
    return int(download->GetThreadPriority());
}

void WWW_Set_Custom_PropThreadPriority(MonoObject* self, int priority)
{
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return RaiseDisposed<void>();
    // Out-of-range numbers are mapped before they reach the download, so reading the property back
    // may give another number than the script set.
    download->SetThreadPriority(ThreadPriorityFromScript(priority));
}

// Starts a download that goes through the bundle cache. It lands in the same pointer field as one
// from WWW_CUSTOM_InitWWW, so progress, error and disposal work on both kinds without a separate
// path.
void WWW_CUSTOM_INTERNAL_CALL_WWW(MonoObject* self, MonoString* url, const Hash128& hash, uint32_t crc)
{
    const std::string text = ICallString(url).AsUTF8();
    SetDownload(self, ORVIK_NEW(WWWCached, kMemNetwork)(text.c_str(), hash, crc));
}

// ---------------------------------------------------------------------------
// Caching

bool Caching_CUSTOM_CleanCache()
{
    // Cleans the current cache only. The named variant below goes to the manager, which finds the
    // cache by its name.
    return GetCachingManager().GetCurrentCache().CleanCache();
}

bool Caching_CUSTOM_CleanNamedCache(MonoString* name)
{
    return GetCachingManager().CleanCache(ICallString(name).AsUTF8());
}

// A constant answer: the argument isn't read and no cache is touched, so scripts are told that
// nothing was deleted.
bool Caching_CUSTOM_DeleteFromCache(MonoString*)
{
    return false;
}

int Caching_CUSTOM_GetVersionFromCache(MonoString*)
{
    return -1;
}

// An entry is looked up by address and content hash together, so the same address with another
// hash is a separate question. MarkAsUsed takes the same pair.
bool Caching_CUSTOM_INTERNAL_CALL_IsVersionCached(MonoString* url, const Hash128& hash)
{
    return GetCachingManager().IsCached(ICallString(url).AsUTF8(), hash);
}

bool Caching_CUSTOM_INTERNAL_CALL_MarkAsUsed(MonoString* url, const Hash128& hash)
{
    return GetCachingManager().MarkAsUsed(ICallString(url).AsUTF8(), hash);
}

// One element of the array "index" answers (16 bytes).
struct ScriptingCacheIndex
{
    // A managed reference, so it may be written only through the collector's write barrier. The
    // two numbers after it are plain values and are assigned directly.
    MonoString* name;
    int32_t bytesUsed;
    int32_t expires;
};
// An 8-byte pointer and two 4-byte integers make 16. With 4-byte pointers the size would be 12 and
// the build would stop, instead of the array elements being read at the wrong offsets.
static_assert(sizeof(ScriptingCacheIndex) == 16, "the managed cache-index layout");

// Builds one element per cache, in the manager's order. The list is held by reference, not copied,
// and no caches give an empty array.
MonoArray* Caching_Get_Custom_PropIndex()
{
    const std::vector<Cache*>& caches = GetGlobalCachingManager().GetCacheIndices();
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().cacheIndex, sizeof(ScriptingCacheIndex), caches.size());
    for (size_t i = 0; i < caches.size(); ++i)
    {
        Cache& cache = *caches[i];
        ScriptingCacheIndex* element =
            static_cast<ScriptingCacheIndex*>(scripting_array_element_ptr(array, int(i), sizeof(ScriptingCacheIndex)));
        // The numbers are written before the name is allocated. They are part of the array's
        // contents, so they go with it if the collector moves it.
        element->bytesUsed = int32_t(uint32_t(cache.GetBytesUsed()));
        element->expires = int32_t(cache.GetExpires());
        MonoString* name = scripting_string_new(cache.GetPath());
        // The element moves with the array: its address is taken again after the allocation.
        element = static_cast<ScriptingCacheIndex*>(scripting_array_element_ptr(array, int(i), sizeof(ScriptingCacheIndex)));
        // A plain store through the raw pointer would hide the new reference from the garbage
        // collector, which could then miss that the array keeps the string alive. The array is
        // passed as the object that owns the field.
        scripting_gc_wbarrier_set_field(reinterpret_cast<MonoObject*>(array), &element->name, reinterpret_cast<MonoObject*>(name));
    }
    return array;
}

// Registered under two script names, spaceFree and spaceAvailable, so a change here shows in both.
// The occupied-space getter below likewise serves spaceOccupied and spaceUsed.
int64_t Caching_Get_Custom_PropSpaceFree()
{
    return GetCachingManager().GetCachingDiskSpaceFree();
}

int64_t Caching_Get_Custom_PropSpaceOccupied()
{
    return GetCachingManager().GetCachingDiskSpaceUsed();
}

int64_t Caching_Get_Custom_PropMaximumAvailableDiskSpace()
{
    return GetCachingManager().GetMaximumDiskSpaceAvailable();
}

void Caching_Set_Custom_PropMaximumAvailableDiskSpace(int64_t bytes)
{
    GetCachingManager().SetMaximumDiskSpaceAvailable(bytes);
}

int Caching_Get_Custom_PropExpirationDelay()
{
    return GetCachingManager().GetExpirationDelay();
}

void Caching_Set_Custom_PropExpirationDelay(int seconds)
{
    // The delay is set on the current cache, not on the manager as a whole, so which cache is
    // current at the time of the call matters.
    GetCachingManager().GetCurrentCache().SetExpirationDelay(seconds);
}

bool Caching_Get_Custom_PropEnabled()
{
    return GetCachingManager().GetEnabled();
}

void Caching_Set_Custom_PropEnabled(bool enabled)
{
    GetCachingManager().SetEnabled(enabled);
}

bool Caching_Get_Custom_PropReady()
{
    return GetCachingManager().GetIsReady();
}

// ---------------------------------------------------------------------------
// The log writer and the global event queue

void OrvikLogWriter_CUSTOM_WriteStringToOrvikLog(MonoString* text)
{
    // Null writes nothing at all, which sets it apart from the PlayerPrefs calls, where a null
    // text counts as empty.
    if (text == nullptr)
        return;
    const std::string utf8 = ICallString(text).AsUTF8();
    // Script text is printed as an argument, so a percent sign in it, as in "50% done", isn't
    // taken for a format directive.
    printf_console("%s", utf8.c_str());
}

// Scripts receive a null pointer every time, so the result has to be compared with null before
// use.
void* OrvikEventQueueSystem_CUSTOM_GetGlobalEventQueue()
{
    return nullptr;
}

} // namespace

void ExportUtils()
{
    // The names must match the script declarations letter for letter, since they are the only link
    // between the two sides. A new binding needs its row here as well as its function above, or
    // scripts can't reach it.
    static const Scripting::InternalCall s_Utils_InternalCalls[] = {
        {"OrvikEngine.Hash128::ToString", ICALL(Hash128_CUSTOM_ToString)},
        {"OrvikEngine.Hash128::Parse", ICALL(Hash128_CUSTOM_Parse)},
        {"OrvikEngine.WWW::DestroyWWW", ICALL(WWW_CUSTOM_DestroyWWW)},
        {"OrvikEngine.WWW::InitWWW", ICALL(WWW_CUSTOM_InitWWW)},
        {"OrvikEngine.WWW::enforceWebSecurityRestrictions", ICALL(WWW_CUSTOM_enforceWebSecurityRestrictions)},
        {"OrvikEngine.WWW::get_responseHeadersString", ICALL(WWW_Get_Custom_PropResponseHeadersString)},
        {"OrvikEngine.WWW::get_bytes", ICALL(WWW_Get_Custom_PropBytes)},
        {"OrvikEngine.WWW::get_size", ICALL(WWW_Get_Custom_PropSize)},
        {"OrvikEngine.WWW::get_error", ICALL(WWW_Get_Custom_PropError)},
        {"OrvikEngine.WWW::GetTexture", ICALL(WWW_CUSTOM_GetTexture)},
        {"OrvikEngine.WWW::GetAudioClipInternal", ICALL(WWW_CUSTOM_GetAudioClipInternal)},
        {"OrvikEngine.WWW::get_movie", ICALL(WWW_Get_Custom_PropMovie)},
        {"OrvikEngine.WWW::LoadImageIntoTexture", ICALL(WWW_CUSTOM_LoadImageIntoTexture)},
        {"OrvikEngine.WWW::get_isDone", ICALL(WWW_Get_Custom_PropIsDone)},
        {"OrvikEngine.WWW::GetURL", ICALL(WWW_CUSTOM_GetURL)},
        {"OrvikEngine.WWW::get_progress", ICALL(WWW_Get_Custom_PropProgress)},
        {"OrvikEngine.WWW::get_uploadProgress", ICALL(WWW_Get_Custom_PropUploadProgress)},
        {"OrvikEngine.WWW::get_bytesDownloaded", ICALL(WWW_Get_Custom_PropBytesDownloaded)},
        {"OrvikEngine.WWW::get_url", ICALL(WWW_Get_Custom_PropUrl)},
        {"OrvikEngine.WWW::get_assetBundle", ICALL(WWW_Get_Custom_PropAssetBundle)},
        {"OrvikEngine.WWW::get_threadPriority", ICALL(WWW_Get_Custom_PropThreadPriority)},
        {"OrvikEngine.WWW::set_threadPriority", ICALL(WWW_Set_Custom_PropThreadPriority)},
        {"OrvikEngine.WWW::INTERNAL_CALL_WWW", ICALL(WWW_CUSTOM_INTERNAL_CALL_WWW)},
        {"OrvikEngine.Caching::CleanCache", ICALL(Caching_CUSTOM_CleanCache)},
        {"OrvikEngine.Caching::CleanNamedCache", ICALL(Caching_CUSTOM_CleanNamedCache)},
        {"OrvikEngine.Caching::DeleteFromCache", ICALL(Caching_CUSTOM_DeleteFromCache)},
        {"OrvikEngine.Caching::GetVersionFromCache", ICALL(Caching_CUSTOM_GetVersionFromCache)},
        {"OrvikEngine.Caching::INTERNAL_CALL_IsVersionCached", ICALL(Caching_CUSTOM_INTERNAL_CALL_IsVersionCached)},
        {"OrvikEngine.Caching::INTERNAL_CALL_MarkAsUsed", ICALL(Caching_CUSTOM_INTERNAL_CALL_MarkAsUsed)},
        {"OrvikEngine.Caching::get_index", ICALL(Caching_Get_Custom_PropIndex)},
        {"OrvikEngine.Caching::get_spaceFree", ICALL(Caching_Get_Custom_PropSpaceFree)},
        {"OrvikEngine.Caching::get_spaceAvailable", ICALL(Caching_Get_Custom_PropSpaceFree)},
        {"OrvikEngine.Caching::get_spaceOccupied", ICALL(Caching_Get_Custom_PropSpaceOccupied)},
        {"OrvikEngine.Caching::get_spaceUsed", ICALL(Caching_Get_Custom_PropSpaceOccupied)},
        {"OrvikEngine.Caching::get_maximumAvailableDiskSpace", ICALL(Caching_Get_Custom_PropMaximumAvailableDiskSpace)},
        {"OrvikEngine.Caching::set_maximumAvailableDiskSpace", ICALL(Caching_Set_Custom_PropMaximumAvailableDiskSpace)},
        {"OrvikEngine.Caching::get_expirationDelay", ICALL(Caching_Get_Custom_PropExpirationDelay)},
        {"OrvikEngine.Caching::set_expirationDelay", ICALL(Caching_Set_Custom_PropExpirationDelay)},
        {"OrvikEngine.Caching::get_enabled", ICALL(Caching_Get_Custom_PropEnabled)},
        {"OrvikEngine.Caching::set_enabled", ICALL(Caching_Set_Custom_PropEnabled)},
        {"OrvikEngine.Caching::get_ready", ICALL(Caching_Get_Custom_PropReady)},
        {"OrvikEngine.OrvikLogWriter::WriteStringToOrvikLog", ICALL(OrvikLogWriter_CUSTOM_WriteStringToOrvikLog)},
        {"OrvikEngine.OrvikEventQueueSystem::GetGlobalEventQueue", ICALL(OrvikEventQueueSystem_CUSTOM_GetGlobalEventQueue)},
    };
    Scripting::RegisterInternalCalls(s_Utils_InternalCalls);
}

namespace
{

// ---------------------------------------------------------------------------
// PlayerPrefs (every key and text in UTF-8; a null key reads as empty text)

bool PlayerPrefs_CUSTOM_TrySetInt(MonoString* key, int value)
{
    // The result of the store goes straight back to the script, so a refused write shows up as
    // false rather than as an exception. The temporary UTF-8 key lives until the call has
    // finished.
    return PlayerPrefs::SetInt(ICallString(key).AsUTF8(), value);
}

bool PlayerPrefs_CUSTOM_TrySetFloat(MonoString* key, float value)
{
    return PlayerPrefs::SetFloat(ICallString(key).AsUTF8(), value);
}

// The doubled "SetSet" is part of the registered script name as well, so it has to be renamed on
// both sides or not at all.
bool PlayerPrefs_CUSTOM_TrySetSetString(MonoString* key, MonoString* value)
{
    return PlayerPrefs::SetString(ICallString(key).AsUTF8(), ICallString(value).AsUTF8());
}

int PlayerPrefs_CUSTOM_GetInt(MonoString* key, int defaultValue)
{
    return PlayerPrefs::GetInt(ICallString(key).AsUTF8(), defaultValue);
}

float PlayerPrefs_CUSTOM_GetFloat(MonoString* key, float defaultValue)
{
    return PlayerPrefs::GetFloat(ICallString(key).AsUTF8(), defaultValue);
}

MonoString* PlayerPrefs_CUSTOM_GetString(MonoString* key, MonoString* defaultValue)
{
    // The default is converted to UTF-8 and back even when it is the answer, so a null default
    // comes back as empty text and not as null.
    return scripting_string_new(PlayerPrefs::GetString(ICallString(key).AsUTF8(), ICallString(defaultValue).AsUTF8()));
}

bool PlayerPrefs_CUSTOM_HasKey(MonoString* key)
{
    return PlayerPrefs::HasKey(ICallString(key).AsUTF8());
}

void PlayerPrefs_CUSTOM_DeleteKey(MonoString* key)
{
    PlayerPrefs::DeleteKey(ICallString(key).AsUTF8());
}

void PlayerPrefs_CUSTOM_DeleteAll()
{
    PlayerPrefs::DeleteAll();
}

void PlayerPrefs_CUSTOM_Save()
{
    // Writing out the preferences is a separate step that scripts ask for. The setters and deletes
    // above don't call Sync themselves.
    PlayerPrefs::Sync();
}

} // namespace

void ExportPlayerPrefsBindings()
{
    // Registered apart from the larger table above, so the preferences are reachable only once
    // this function has run too.
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.PlayerPrefs::TrySetInt", ICALL(PlayerPrefs_CUSTOM_TrySetInt)},
        {"OrvikEngine.PlayerPrefs::TrySetFloat", ICALL(PlayerPrefs_CUSTOM_TrySetFloat)},
        {"OrvikEngine.PlayerPrefs::TrySetSetString", ICALL(PlayerPrefs_CUSTOM_TrySetSetString)},
        {"OrvikEngine.PlayerPrefs::GetInt", ICALL(PlayerPrefs_CUSTOM_GetInt)},
        {"OrvikEngine.PlayerPrefs::GetFloat", ICALL(PlayerPrefs_CUSTOM_GetFloat)},
        {"OrvikEngine.PlayerPrefs::GetString", ICALL(PlayerPrefs_CUSTOM_GetString)},
        {"OrvikEngine.PlayerPrefs::HasKey", ICALL(PlayerPrefs_CUSTOM_HasKey)},
        {"OrvikEngine.PlayerPrefs::DeleteKey", ICALL(PlayerPrefs_CUSTOM_DeleteKey)},
        {"OrvikEngine.PlayerPrefs::DeleteAll", ICALL(PlayerPrefs_CUSTOM_DeleteAll)},
        {"OrvikEngine.PlayerPrefs::Save", ICALL(PlayerPrefs_CUSTOM_Save)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

#undef ICALL
