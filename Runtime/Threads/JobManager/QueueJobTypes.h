// The bake job types: their display names, file extensions and four-character
// codes, the concurrency profiles and how many jobs of a type each lets run at
// once, and the common header of a job file.
#pragma once

#include <cstdint>
#include <string>

class File;

// Any int is a valid value; those past the table read as the invalid type.
enum QueueJobType : int
{
    kJobCreateGeometry = 0,
    kJobTrimCache = 1,
    kJobLayoutSystems = 2,
    kJobCreateSystem = 3,
    kJobCreateSystemAtlas = 4,
    kJobClustering = 5,
    kJobVisibility = 6,
    kJobLightTransport = 7,
    kJobCreateProbeSet = 8,
    kJobCubemaps = 9,
    kJobTetrahedralizeProbes = 10,
    kJobAtlassing = 11,
    kJobCreateBakeSystems = 12,
    kJobBakingResources = 13,
    kJobBakeAO = 14,
    kJobExportBakeTexture = 15,
    kJobBakeVisibility = 16,
    kJobBakeDirect = 17,
    kJobAmbientAndEmissive = 18,
    kJobBakeRuntime = 19,
    kJobUpsamplingVisibility = 20,
    kJobBakeIndirect = 21,
    kJobBakeProbeSet = 22,
    kJobCompositing = 23,
    kJobReflectionProbes = 24,
    kJobReflectionProbesUnused = 25,
    kJobAmbientProbes = 26,
    kJobRender = 27,
    kJobInvalid = 28,
    kJobTypeCount = 29,
};

enum ConcurrentJobsType : int
{
    kConcurrentJobsMin = 0,
    kConcurrentJobsLow = 1,
    kConcurrentJobsHigh = 2,
};

// The limit tables have this many entries; the types past the last one have 0.
const int kConcurrentJobsTableSize = 32;
const uint32_t kUnlimitedConcurrentJobs = 4294967295u;
const uint32_t kJobFileMagic = 0x0C02AD6D;

extern const uint32_t sNumConcurrentJobsPerTypeMin[kConcurrentJobsTableSize];
extern const uint32_t sNumConcurrentJobsPerTypeLow[kConcurrentJobsTableSize];
extern const uint32_t sNumConcurrentJobsPerTypeHigh[kConcurrentJobsTableSize];

// Values past the table give the invalid type's texts.
std::string JobTypeToExtension(QueueJobType type);
std::string JobTypeToFriendlyName(QueueJobType type);
std::string JobTypeToFourCC(QueueJobType type);
// The first type from 0 whose name (code) equals the text ignoring ASCII
// case, else kJobInvalid.
QueueJobType FriendlyNameToJobType(const std::string& name);
QueueJobType FourCCToJobType(const std::string& code);

// How many jobs of the type may be in flight under the profile. An unknown
// profile logs an error and, like a type outside the tables, answers 0.
uint32_t GetNumConcurrentJobsPerType(ConcurrentJobsType profile, QueueJobType type);

// The magic, then the type's four-character code.
bool WriteJobHeader(File& file, QueueJobType type);
// Reads the magic and the code (false when either read is short) and maps the
// code to its type (kJobInvalid when none has it). The magic is not judged.
bool ReadJobHeader(File& file, QueueJobType& type, int& magic);
