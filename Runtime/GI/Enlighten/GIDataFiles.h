// Baked GI data files: one file per data object, named by the object's
// content hash ("<2 hex digits>/<32 hex digits>.<extension>") under a data
// folder, read through the GI kit's readers and the engine's own formats.
#pragma once

#include <string>

#include "External/Enlighten/EnlightenKit.h"
#include "Runtime/GI/Enlighten/GIDataFormats.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Utilities/Hash128.h"

class FileAccessor;

// The solver postfix of a solver type: "ref", "sse", "360", "ps3", "wiu",
// "neo"; "nil" for any other value.
const char* GetEnlightenPlatformPostfix(int solverType);
// The postfix of `index`; "sse" for -1, the player's own variant.
const char* GetCurrentPlatformExtension(int index);
Enlighten::eSolverType GetSolverTypeForBuildTarget(BuildTargetPlatform target);
// The postfix of the solver a loaded record was built for; "ref" for null.
const char* GetPlatformSpecificExtension(const Enlighten::InputWorkspace* record);
const char* GetPlatformSpecificExtension(const Enlighten::RadSystemCore* record);
const char* GetPlatformSpecificExtension(const Enlighten::RadProbeSetCore* record);
const char* GetPlatformSpecificExtension(const Enlighten::RadCubeMapCore* record);
const char* GetPlatformSpecificExtension(const Enlighten::TextureAlbedoWorkspaceMaterialData* record);

std::string GetRelativeHashFilePath(const Hash128& hash, const std::string& extension);
// Opens folder/relativePath (the folder made absolute) for reading; logs
// "Failed opening GI file: '<relativePath>'." on failure.
bool OpenFileForReading(FileAccessor& file, const std::string& folder, const std::string& relativePath);
bool MoveFile(const std::string& from, const std::string& to);

// One object of the kind from the stream, or null.
template <class T> T* LoadStream(Geo::IGeoStream& stream);
template <> Enlighten::InputWorkspace* LoadStream<Enlighten::InputWorkspace>(Geo::IGeoStream& stream);
template <> Enlighten::PrecomputedVisibilityData* LoadStream<Enlighten::PrecomputedVisibilityData>(Geo::IGeoStream& stream);
template <> Enlighten::RadSystemCore* LoadStream<Enlighten::RadSystemCore>(Geo::IGeoStream& stream);
template <> Enlighten::RadProbeSetCore* LoadStream<Enlighten::RadProbeSetCore>(Geo::IGeoStream& stream);
template <> Enlighten::RadCubeMapCore* LoadStream<Enlighten::RadCubeMapCore>(Geo::IGeoStream& stream);
template <>
Enlighten::TextureAlbedoWorkspaceMaterialData* LoadStream<Enlighten::TextureAlbedoWorkspaceMaterialData>(Geo::IGeoStream& stream);
template <> RadiosityNormalTexture* LoadStream<RadiosityNormalTexture>(Geo::IGeoStream& stream);

// Reads the file of the hash from the folder. A file that cannot be opened
// leaves `out` as it was; one that does not load sets it to null and logs
// "Failed reading from: '<relative path>'.". The caller owns what it gets.
// `platform` picks the variant of the platform-specific kinds (-1: the
// player's own).
bool ReadHashedData(Enlighten::InputWorkspace*& out, const std::string& folder, const Hash128& hash, int platform);
bool ReadHashedData(Enlighten::PrecomputedVisibilityData*& out, const std::string& folder, const Hash128& hash, int platform);
bool ReadHashedData(Enlighten::RadSystemCore*& out, const std::string& folder, const Hash128& hash, int platform);
bool ReadHashedData(Enlighten::RadProbeSetCore*& out, const std::string& folder, const Hash128& hash, int platform);
bool ReadHashedData(Enlighten::RadCubeMapCore*& out, const std::string& folder, const Hash128& hash, int platform);
bool ReadHashedData(Enlighten::TextureAlbedoWorkspaceMaterialData*& out, const std::string& folder, const Hash128& hash, int platform);
bool ReadHashedData(ChartMask*& out, const std::string& folder, const Hash128& hash, int platform);
bool ReadHashedData(RadiosityNormalTexture*& out, const std::string& folder, const Hash128& hash, int platform);
