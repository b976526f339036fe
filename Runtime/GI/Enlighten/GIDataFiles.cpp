/*
 * Finds, opens and loads baked GI data objects by their content hash. Each ReadHashedData overload
 * picks an extension and calls ReadKind, which builds the relative path, opens the file, wraps it
 * in a stream and hands that to LoadKind. LoadKind passes on to the LoadStream specialisation of
 * the type, except for ChartMask, which fills itself from the stream. For four kinds the extension
 * also carries a solver postfix, so the platform argument decides which file is read; the other
 * four ignore it. The functions share no state between calls.
 */
#include "Runtime/GI/Enlighten/GIDataFiles.h"

#include "External/Enlighten/EnlightenKit.h"
#include "Runtime/GI/Enlighten/OrvikGeoStream.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

const char* GetEnlightenPlatformPostfix(int solverType)
{
    // The strings are indexed by the solver type's value, so their order must follow the enum. If
    // the enum grows without a new string here, the last entries are null pointers.
    static const char* const kPostfixes[Enlighten::kSolverTypeCount] = {"ref", "sse", "360", "ps3", "wiu", "neo"};
    if (solverType < 0 || solverType >= Enlighten::kSolverTypeCount)
        return "nil";
    return kPostfixes[solverType];
}

const char* GetCurrentPlatformExtension(int index)
{
    // -1 has to be handled first, since GetEnlightenPlatformPostfix would answer "nil" for it.
    return index == -1 ? "sse" : GetEnlightenPlatformPostfix(index);
}

Enlighten::eSolverType GetSolverTypeForBuildTarget(BuildTargetPlatform target)
{
    // Targets that are not listed fall to the reference solver, so a new target needs its own case
    // to get another one.
    switch (static_cast<int>(target))
    {
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 14:
    case 17:
    case 19:
    case 21:
    case 24:
    case 25:
    case 27:
    case 31:
    case 33:
        return Enlighten::kSolverSse;
    case 9:
    case 13:
    case 30:
    case 32:
        return Enlighten::kSolverNeo;
    case 10:
        return Enlighten::kSolverPs3;
    case 11:
        return Enlighten::kSolver360;
    default:
        return Enlighten::kSolverReference;
    }
}

namespace
{
template <class T> const char* RecordPostfix(const T* record)
{
    // A null record and a record with an unknown platform value differ: the first gives "ref", the
    // second "nil".
    return record == nullptr ? "ref" : GetEnlightenPlatformPostfix(record->platform);
}
} // namespace

const char* GetPlatformSpecificExtension(const Enlighten::InputWorkspace* record)
{
    return RecordPostfix(record);
}
const char* GetPlatformSpecificExtension(const Enlighten::RadSystemCore* record)
{
    return RecordPostfix(record);
}
const char* GetPlatformSpecificExtension(const Enlighten::RadProbeSetCore* record)
{
    return RecordPostfix(record);
}
const char* GetPlatformSpecificExtension(const Enlighten::RadCubeMapCore* record)
{
    return RecordPostfix(record);
}
const char* GetPlatformSpecificExtension(const Enlighten::TextureAlbedoWorkspaceMaterialData* record)
{
    return RecordPostfix(record);
}

std::string GetRelativeHashFilePath(const Hash128& hash, const std::string& extension)
{
    const std::string text = Hash128ToString(hash);
    // The first two digits of the hash double as the folder name, so a hash starting with "a1b2"
    // lies in "a1/" under its full name. The extension is passed without a leading dot but may
    // hold one inside, as in "rsc.sse".
    return text.substr(0, 2) + "/" + text + "." + extension;
}

bool OpenFileForReading(FileAccessor& file, const std::string& folder, const std::string& relativePath)
{
    const std::string base = IsAbsoluteFilePath(folder) ? folder : PathToAbsolutePath(folder);
    const std::string path = AppendPathName(base, relativePath);
    // The silent flag leaves the reporting of a failed open to the message below, which names the
    // relative path only and not the folder.
    if (!file.Open(path.c_str(), kReadPermission, static_cast<FileAutoBehavior>(kSilentReturnOnOpenFail | kRetryOnOpenFail)))
    {
        ErrorStringMsg("Failed opening GI file: '%s'.\n", relativePath.c_str());
        return false;
    }
    return true;
}

bool MoveFile(const std::string& from, const std::string& to)
{
    FileSystemEntry source(from.c_str());
    FileSystemEntry destination(to.c_str());
    return source.Move(destination);
}

template <> Enlighten::InputWorkspace* LoadStream<Enlighten::InputWorkspace>(Geo::IGeoStream& stream)
{
    Enlighten::InputWorkspace* record = Enlighten::ReadInputWorkspace(stream, 4);
    Enlighten::ConvertEndian(record);
    return record;
}

template <> Enlighten::PrecomputedVisibilityData* LoadStream<Enlighten::PrecomputedVisibilityData>(Geo::IGeoStream& stream)
{
    int32_t length = 0;
    // The length comes from the file, so it is checked before it is used to allocate: a negative
    // one, or one larger than what the stream still holds, gives null with nothing allocated.
    if (stream.Read(&length, 4, 1) != 1 || length < 0 || !Enlighten::StreamHolds(stream, static_cast<uint64_t>(length)))
        return nullptr;
    Enlighten::PrecomputedVisibilityData* record = Enlighten::CreatePrecomputedVisibilityData(length);
    if (record == nullptr)
        return nullptr;
    if (length > 0)
        stream.Read(record->data, 1, static_cast<size_t>(length));
    if (!stream.IsOk())
        Enlighten::DeletePrecomputedVisibilityData(record);
    return record;
}

template <> Enlighten::RadSystemCore* LoadStream<Enlighten::RadSystemCore>(Geo::IGeoStream& stream)
{
    Enlighten::RadSystemCore* record = Enlighten::ReadRadSystemCore(stream, 0);
    Enlighten::ConvertEndian(record);
    return record;
}

template <> Enlighten::RadProbeSetCore* LoadStream<Enlighten::RadProbeSetCore>(Geo::IGeoStream& stream)
{
    Enlighten::RadProbeSetCore* record = Enlighten::ReadRadProbeSetCore(stream, Enlighten::kAllSections);
    Enlighten::ConvertEndian(record);
    return record;
}

template <> Enlighten::RadCubeMapCore* LoadStream<Enlighten::RadCubeMapCore>(Geo::IGeoStream& stream)
{
    Enlighten::RadCubeMapCore* record = Enlighten::ReadRadCubeMapCore(stream, 1);
    Enlighten::ConvertEndian(record);
    return record;
}

template <>
Enlighten::TextureAlbedoWorkspaceMaterialData* LoadStream<Enlighten::TextureAlbedoWorkspaceMaterialData>(Geo::IGeoStream& stream)
{
    Enlighten::TextureAlbedoWorkspaceMaterialData* record = Enlighten::ReadTextureAlbedoWorkspaceMaterialData(stream, 1);
    Enlighten::ConvertEndian(record);
    return record;
}

template <> RadiosityNormalTexture* LoadStream<RadiosityNormalTexture>(Geo::IGeoStream& stream)
{
    return ReadRadiosityNormalTexture(stream);
}

namespace
{
// An extra step over LoadStream, there so that a type with a different way of loading can be
// specialised for ReadKind alone.
template <class T> T* LoadKind(Geo::IGeoStream& stream)
{
    return LoadStream<T>(stream);
}

template <> ChartMask* LoadKind<ChartMask>(Geo::IGeoStream& stream)
{
    // The mask starts empty, without a value buffer; Load then sets the dimensions and allocates
    // to fit. If Load fails, Release frees the mask together with whatever it had allocated.
    ChartMask* mask = ChartMask::Create(0, 0);
    if (mask != nullptr && !mask->Load(stream))
    {
        mask->Release();
        mask = nullptr;
    }
    return mask;
}

template <class T> bool ReadKind(T*& out, const std::string& folder, const Hash128& hash, const std::string& extension)
{
    const std::string relativePath = GetRelativeHashFilePath(hash, extension);
    FileAccessor file;
    if (!OpenFileForReading(file, folder, relativePath))
        return false;
    // The stream works on the local file object and is destroyed before it, as it is declared
    // later. A loader must therefore read all it needs before it returns and must not keep the
    // stream.
    OrvikGeoStream stream(file);
    // The old pointer in out is overwritten without being freed, so a caller that still owns an
    // object there has to release it first.
    out = LoadKind<T>(stream);
    if (out == nullptr)
    {
        ErrorStringMsg("Failed reading from: '%s'.\n", relativePath.c_str());
        return false;
    }
    return true;
}

std::string PlatformExtension(const char* kind, int platform)
{
    // Kind "iws" with platform -1 gives "iws.sse", and with platform 5 "iws.neo". A platform
    // outside the solver range gives "iws.nil", so the name is still well formed.
    return std::string(kind) + "." + GetCurrentPlatformExtension(platform);
}
} // namespace

bool ReadHashedData(Enlighten::InputWorkspace*& out, const std::string& folder, const Hash128& hash, int platform)
{
    return ReadKind(out, folder, hash, PlatformExtension("iws", platform));
}
// The platform parameter is unnamed because this kind has a single file for all platforms; it
// stays in the signature so that all overloads can be called alike.
bool ReadHashedData(Enlighten::PrecomputedVisibilityData*& out, const std::string& folder, const Hash128& hash, int)
{
    return ReadKind(out, folder, hash, "vis");
}
bool ReadHashedData(Enlighten::RadSystemCore*& out, const std::string& folder, const Hash128& hash, int platform)
{
    return ReadKind(out, folder, hash, PlatformExtension("rsc", platform));
}
bool ReadHashedData(Enlighten::RadProbeSetCore*& out, const std::string& folder, const Hash128& hash, int platform)
{
    return ReadKind(out, folder, hash, PlatformExtension("rpc", platform));
}
bool ReadHashedData(Enlighten::RadCubeMapCore*& out, const std::string& folder, const Hash128& hash, int platform)
{
    return ReadKind(out, folder, hash, PlatformExtension("rcc", platform));
}
// The record does carry a platform value, but the file name does not show it.
bool ReadHashedData(Enlighten::TextureAlbedoWorkspaceMaterialData*& out, const std::string& folder, const Hash128& hash, int)
{
    return ReadKind(out, folder, hash, "taw");
}
bool ReadHashedData(ChartMask*& out, const std::string& folder, const Hash128& hash, int)
{
    return ReadKind(out, folder, hash, "ecm");
}
bool ReadHashedData(RadiosityNormalTexture*& out, const std::string& folder, const Hash128& hash, int)
{
    return ReadKind(out, folder, hash, "rnt");
}
