// Writes baked GI data files: the eight kinds of file of one hash, framed as
// the readers expect, with this engine's payloads, or malformed on request.
// Built from bytes alone (the C++ standard library), so that a fault of the
// readers cannot hide in shared code.
#pragma once

#include <cstdint>
#include <string>

enum GIDataKind
{
    kGIDataInputWorkspace,
    kGIDataVisibility,
    kGIDataSystemCore,
    kGIDataProbeSetCore,
    kGIDataCubeMapCore,
    kGIDataAlbedoWorkspace,
    kGIDataChartMask,
    kGIDataNormalTexture,
    kGIDataKindCount
};

enum GIDataFault
{
    kGIDataValid,
    kGIDataWrongMagic,   // the leading word changed (the length of a visibility file)
    kGIDataWrongVersion, // another kind's version (kit kinds only; others as valid)
    kGIDataTruncated,    // cut after the first 12 bytes
    kGIDataOneShort,     // the last 4 bytes (one element) missing
};

// What the files of one system describe.
struct GIDataDescription
{
    uint8_t systemGuid[16] = {};
    int32_t outputWidth = 8;
    int32_t outputHeight = 4;
    int32_t environmentResolution = 4;
    int32_t albedoWidth = 4;
    int32_t albedoHeight = 2;
    uint16_t platform = 1; // the solver the kit blocks name
    // The input workspace's sample points: point i at (i, 0.5, -i) facing +y
    // unless `samplePointData` gives six floats (position, normal) per point.
    int32_t samplePoints = 3;
    const float* samplePointData = nullptr;
    int32_t visibilityBytes = 24;
    // A probe set core (its GUID the system's): the probes, probe i at
    // (i, 0.5, -i) unless `probePositions` gives three floats per probe.
    int32_t probeCount = 2;
    const float* probePositions = nullptr;
    // A cube map core (its GUID the system's): face size and centre.
    int32_t cubeMapFaceSize = 4;
    float cubeMapPosition[3] = {0.0f, 0.5f, 0.0f};
};

// The file's extension: "iws.sse", "vis", "rsc.sse", "rpc.sse", "rcc.sse",
// "taw", "ecm", "rnt".
const char* GetGIDataExtension(GIDataKind kind);
// "<first two hex digits>/<32 hex digits>.<extension>" of the 16 hash bytes.
std::string GetGIDataRelativePath(const uint8_t hash[16], GIDataKind kind);
// The bytes of one file.
std::string BuildGIDataFile(GIDataKind kind, const GIDataDescription& description, GIDataFault fault = kGIDataValid);
// Writes the bytes under the folder at the hash's relative path, making the
// hash's subfolder; false when it cannot.
bool WriteGIDataFile(const std::string& folder, const uint8_t hash[16], GIDataKind kind, const std::string& bytes);
// Every kind but the probe set's and the cube map's, valid, for one system.
bool WriteGISystemFiles(const std::string& folder, const uint8_t hash[16], const GIDataDescription& description);
