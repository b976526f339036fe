// Memory labels: every allocation names one. The numbers are part of the
// engine's contract (out-of-memory reports, statistics), so never reorder.
#pragma once

#include <cstdint>

enum MemLabelIdentifier : int32_t
{
    kMemDefaultId = 0,
    kMemPermanentId = 1,
    kMemNewDeleteId = 2,
    kMemMallocFreeId = 3,
    kMemThreadId = 4,
    kMemPVSId = 5,
    kMemManagerId = 6,
    kMemDynamicGeometryId = 7,
    kMemVertexDataId = 8,
    kMemImmediateGeometryId = 9,
    kMemGeometryId = 10,
    kMemBatchedGeometryId = 11,
    kMemParticlesId = 12,
    kMemTextureId = 13,
    kMemShaderId = 14,
    kMemTextureCacheId = 15,
    kMemGfxDeviceId = 16,
    kMemGfxThreadId = 17,
    kMemAnimationId = 18,
    kMemAudioId = 19,
    kMemAudioDataId = 20,
    kMemAudioProcessingId = 21,
    kMemAudioTempId = 22,
    kMemFMODId = 23,
    kMemFMODStreamId = 24,
    kMemFMODSampleId = 25,
    kMemFMODExtraDSPId = 26,
    kMemFontId = 27,
    kMemPhysicsId = 28,
    kMemPhysics2DId = 29,
    kMemSerializationId = 30,
    kMemInputId = 31,
    kMemIOId = 32,
    kMemIO2Id = 33,
    kMemThreadStackId = 34,
    kMemJobSchedulerId = 35,
    kMemTextAssetId = 36,
    kMemGarbageCollectorId = 37,
    kMemGLibId = 38,
    kMemGLibImageId = 39,
    kMemMonoId = 40,
    kMemMonoCodeId = 41,
    kMemBaseObjectId = 42,
    kMemResourceId = 43,
    kMemRendererId = 44,
    kMemTransformId = 45,
    kMemFileId = 46,
    kMemNetworkId = 47,
    kMemWebCamId = 48,
    kMemProfilerId = 49,
    kMemMemoryProfilerId = 50,
    kMemMemoryProfilerStringId = 51,
    kMemCullingId = 52,
    kMemSkinningId = 53,
    kMemTerrainId = 54,
    kMemTerrainPhysicsId = 55,
    kMemShadowId = 56,
    kMemSTLId = 57,
    kMemStringId = 58,
    kMemStaticStringId = 59,
    kMemDynamicArrayId = 60,
    kMemUTF16StringId = 61,
    kMemUtilityId = 62,
    kMemCurlId = 63,
    kMemPoolAllocId = 64,
    kMemAIId = 65,
    kMemAssetServerCacheId = 66,
    kMemTypeTreeId = 67,
    kMemScriptManagerId = 68,
    kMemSubstanceId = 69,
    kMemSpritesId = 70,
    kMemGIId = 71,
    kMemOrvikNetId = 72,
    kMemClusterRendererId = 73,
    kMemClusterInputId = 74,
    kMemGPUMemoryId = 75,
    kMemEditorGuiId = 76,
    kMemEditorUtilityId = 77,
    kMemVersionControlId = 78,
    kMemUndoBufferId = 79,
    kMemUndoId = 80,
    kMemAssetDatabaseId = 81,
    kMemStreamingManagerId = 82,
    kMemPreviewImageId = 83,
    kMemAssetImporterId = 84,
    kMemFBXImporterId = 85,
    kMemEditorGiId = 86,
    kMemYamlId = 87,
    kMemCADImporterId = 88,
    kMemTempAllocId = 89,
    kMemTempJobAllocId = 90,
    kMemTempOverflowId = 91,
    kMemPS3VideoMemoryId = 92,
    kMemPS3RingBuffersId = 93,
    kMemPS3RSXBuffersId = 94,
    kMemPS3DelayedReleaseId = 95,
    kMemPSP2GXMBuffersId = 96,
    kMemPSP2GXMVertexDataId = 97,
    kMemWinRTTLSId = 98,
    kMemXboxOneGpuMemoryId = 99,
    kMemGISId = 100,
    kMemInvalidAllocId = 101,
    kMemLabelCount = 102,
    kMemFirstCustomLabel = 102,
};

struct MemLabelId
{
    MemLabelIdentifier label;

    constexpr MemLabelId() : label(kMemDefaultId) {}
    constexpr explicit MemLabelId(MemLabelIdentifier l) : label(l) {}
    constexpr explicit MemLabelId(int32_t l) : label(static_cast<MemLabelIdentifier>(l)) {}
    constexpr bool operator==(const MemLabelId& o) const { return label == o.label; }
    constexpr bool operator!=(const MemLabelId& o) const { return label != o.label; }
};

// The label constants; InitializeMemoryLabels() (re)sets each to its number.
extern MemLabelId kMemDefault;
extern MemLabelId kMemPermanent;
extern MemLabelId kMemNewDelete;
extern MemLabelId kMemMallocFree;
extern MemLabelId kMemThread;
extern MemLabelId kMemPVS;
extern MemLabelId kMemManager;
extern MemLabelId kMemDynamicGeometry;
extern MemLabelId kMemVertexData;
extern MemLabelId kMemImmediateGeometry;
extern MemLabelId kMemGeometry;
extern MemLabelId kMemBatchedGeometry;
extern MemLabelId kMemParticles;
extern MemLabelId kMemTexture;
extern MemLabelId kMemShader;
extern MemLabelId kMemTextureCache;
extern MemLabelId kMemGfxDevice;
extern MemLabelId kMemGfxThread;
extern MemLabelId kMemAnimation;
extern MemLabelId kMemAudio;
extern MemLabelId kMemAudioData;
extern MemLabelId kMemAudioProcessing;
extern MemLabelId kMemAudioTemp;
extern MemLabelId kMemFMOD;
extern MemLabelId kMemFMODStream;
extern MemLabelId kMemFMODSample;
extern MemLabelId kMemFMODExtraDSP;
extern MemLabelId kMemFont;
extern MemLabelId kMemPhysics;
extern MemLabelId kMemPhysics2D;
extern MemLabelId kMemSerialization;
extern MemLabelId kMemInput;
extern MemLabelId kMemIO;
extern MemLabelId kMemIO2;
extern MemLabelId kMemThreadStack;
extern MemLabelId kMemJobScheduler;
extern MemLabelId kMemTextAsset;
extern MemLabelId kMemGarbageCollector;
extern MemLabelId kMemGLib;
extern MemLabelId kMemGLibImage;
extern MemLabelId kMemMono;
extern MemLabelId kMemMonoCode;
extern MemLabelId kMemBaseObject;
extern MemLabelId kMemResource;
extern MemLabelId kMemRenderer;
extern MemLabelId kMemTransform;
extern MemLabelId kMemFile;
extern MemLabelId kMemNetwork;
extern MemLabelId kMemWebCam;
extern MemLabelId kMemProfiler;
extern MemLabelId kMemMemoryProfiler;
extern MemLabelId kMemMemoryProfilerString;
extern MemLabelId kMemCulling;
extern MemLabelId kMemSkinning;
extern MemLabelId kMemTerrain;
extern MemLabelId kMemTerrainPhysics;
extern MemLabelId kMemShadow;
extern MemLabelId kMemSTL;
extern MemLabelId kMemString;
extern MemLabelId kMemStaticString;
extern MemLabelId kMemDynamicArray;
extern MemLabelId kMemUTF16String;
extern MemLabelId kMemUtility;
extern MemLabelId kMemCurl;
extern MemLabelId kMemPoolAlloc;
extern MemLabelId kMemAI;
extern MemLabelId kMemAssetServerCache;
extern MemLabelId kMemTypeTree;
extern MemLabelId kMemScriptManager;
extern MemLabelId kMemSubstance;
extern MemLabelId kMemSprites;
extern MemLabelId kMemGI;
extern MemLabelId kMemOrvikNet;
extern MemLabelId kMemClusterRenderer;
extern MemLabelId kMemClusterInput;
extern MemLabelId kMemGPUMemory;
extern MemLabelId kMemEditorGui;
extern MemLabelId kMemEditorUtility;
extern MemLabelId kMemVersionControl;
extern MemLabelId kMemUndoBuffer;
extern MemLabelId kMemUndo;
extern MemLabelId kMemAssetDatabase;
extern MemLabelId kMemStreamingManager;
extern MemLabelId kMemPreviewImage;
extern MemLabelId kMemAssetImporter;
extern MemLabelId kMemFBXImporter;
extern MemLabelId kMemEditorGi;
extern MemLabelId kMemYaml;
extern MemLabelId kMemCADImporter;
extern MemLabelId kMemTempAlloc;
extern MemLabelId kMemTempJobAlloc;
extern MemLabelId kMemTempOverflow;
extern MemLabelId kMemPS3VideoMemory;
extern MemLabelId kMemPS3RingBuffers;
extern MemLabelId kMemPS3RSXBuffers;
extern MemLabelId kMemPS3DelayedRelease;
extern MemLabelId kMemPSP2GXMBuffers;
extern MemLabelId kMemPSP2GXMVertexData;
extern MemLabelId kMemWinRTTLS;
extern MemLabelId kMemXboxOneGpuMemory;
extern MemLabelId kMemGIS;
extern MemLabelId kMemInvalidAlloc;

// Names of the 102 built-in labels, indexed by number.
extern const char* const MemLabelName[kMemLabelCount];

void InitializeMemoryLabels();
void InitializeMemory();
