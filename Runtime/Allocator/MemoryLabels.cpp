#include "Runtime/Allocator/MemoryLabels.h"

MemLabelId kMemDefault(kMemDefaultId);
MemLabelId kMemPermanent(kMemPermanentId);
MemLabelId kMemNewDelete(kMemNewDeleteId);
MemLabelId kMemMallocFree(kMemMallocFreeId);
MemLabelId kMemThread(kMemThreadId);
MemLabelId kMemPVS(kMemPVSId);
MemLabelId kMemManager(kMemManagerId);
MemLabelId kMemDynamicGeometry(kMemDynamicGeometryId);
MemLabelId kMemVertexData(kMemVertexDataId);
MemLabelId kMemImmediateGeometry(kMemImmediateGeometryId);
MemLabelId kMemGeometry(kMemGeometryId);
MemLabelId kMemBatchedGeometry(kMemBatchedGeometryId);
MemLabelId kMemParticles(kMemParticlesId);
MemLabelId kMemTexture(kMemTextureId);
MemLabelId kMemShader(kMemShaderId);
MemLabelId kMemTextureCache(kMemTextureCacheId);
MemLabelId kMemGfxDevice(kMemGfxDeviceId);
MemLabelId kMemGfxThread(kMemGfxThreadId);
MemLabelId kMemAnimation(kMemAnimationId);
MemLabelId kMemAudio(kMemAudioId);
MemLabelId kMemAudioData(kMemAudioDataId);
MemLabelId kMemAudioProcessing(kMemAudioProcessingId);
MemLabelId kMemAudioTemp(kMemAudioTempId);
MemLabelId kMemFMOD(kMemFMODId);
MemLabelId kMemFMODStream(kMemFMODStreamId);
MemLabelId kMemFMODSample(kMemFMODSampleId);
MemLabelId kMemFMODExtraDSP(kMemFMODExtraDSPId);
MemLabelId kMemFont(kMemFontId);
MemLabelId kMemPhysics(kMemPhysicsId);
MemLabelId kMemPhysics2D(kMemPhysics2DId);
MemLabelId kMemSerialization(kMemSerializationId);
MemLabelId kMemInput(kMemInputId);
MemLabelId kMemIO(kMemIOId);
MemLabelId kMemIO2(kMemIO2Id);
MemLabelId kMemThreadStack(kMemThreadStackId);
MemLabelId kMemJobScheduler(kMemJobSchedulerId);
MemLabelId kMemTextAsset(kMemTextAssetId);
MemLabelId kMemGarbageCollector(kMemGarbageCollectorId);
MemLabelId kMemGLib(kMemGLibId);
MemLabelId kMemGLibImage(kMemGLibImageId);
MemLabelId kMemMono(kMemMonoId);
MemLabelId kMemMonoCode(kMemMonoCodeId);
MemLabelId kMemBaseObject(kMemBaseObjectId);
MemLabelId kMemResource(kMemResourceId);
MemLabelId kMemRenderer(kMemRendererId);
MemLabelId kMemTransform(kMemTransformId);
MemLabelId kMemFile(kMemFileId);
MemLabelId kMemNetwork(kMemNetworkId);
MemLabelId kMemWebCam(kMemWebCamId);
MemLabelId kMemProfiler(kMemProfilerId);
MemLabelId kMemMemoryProfiler(kMemMemoryProfilerId);
MemLabelId kMemMemoryProfilerString(kMemMemoryProfilerStringId);
MemLabelId kMemCulling(kMemCullingId);
MemLabelId kMemSkinning(kMemSkinningId);
MemLabelId kMemTerrain(kMemTerrainId);
MemLabelId kMemTerrainPhysics(kMemTerrainPhysicsId);
MemLabelId kMemShadow(kMemShadowId);
MemLabelId kMemSTL(kMemSTLId);
MemLabelId kMemString(kMemStringId);
MemLabelId kMemStaticString(kMemStaticStringId);
MemLabelId kMemDynamicArray(kMemDynamicArrayId);
MemLabelId kMemUTF16String(kMemUTF16StringId);
MemLabelId kMemUtility(kMemUtilityId);
MemLabelId kMemCurl(kMemCurlId);
MemLabelId kMemPoolAlloc(kMemPoolAllocId);
MemLabelId kMemAI(kMemAIId);
MemLabelId kMemAssetServerCache(kMemAssetServerCacheId);
MemLabelId kMemTypeTree(kMemTypeTreeId);
MemLabelId kMemScriptManager(kMemScriptManagerId);
MemLabelId kMemSubstance(kMemSubstanceId);
MemLabelId kMemSprites(kMemSpritesId);
MemLabelId kMemGI(kMemGIId);
MemLabelId kMemOrvikNet(kMemOrvikNetId);
MemLabelId kMemClusterRenderer(kMemClusterRendererId);
MemLabelId kMemClusterInput(kMemClusterInputId);
MemLabelId kMemGPUMemory(kMemGPUMemoryId);
MemLabelId kMemEditorGui(kMemEditorGuiId);
MemLabelId kMemEditorUtility(kMemEditorUtilityId);
MemLabelId kMemVersionControl(kMemVersionControlId);
MemLabelId kMemUndoBuffer(kMemUndoBufferId);
MemLabelId kMemUndo(kMemUndoId);
MemLabelId kMemAssetDatabase(kMemAssetDatabaseId);
MemLabelId kMemStreamingManager(kMemStreamingManagerId);
MemLabelId kMemPreviewImage(kMemPreviewImageId);
MemLabelId kMemAssetImporter(kMemAssetImporterId);
MemLabelId kMemFBXImporter(kMemFBXImporterId);
MemLabelId kMemEditorGi(kMemEditorGiId);
MemLabelId kMemYaml(kMemYamlId);
MemLabelId kMemCADImporter(kMemCADImporterId);
MemLabelId kMemTempAlloc(kMemTempAllocId);
MemLabelId kMemTempJobAlloc(kMemTempJobAllocId);
MemLabelId kMemTempOverflow(kMemTempOverflowId);
MemLabelId kMemPS3VideoMemory(kMemPS3VideoMemoryId);
MemLabelId kMemPS3RingBuffers(kMemPS3RingBuffersId);
MemLabelId kMemPS3RSXBuffers(kMemPS3RSXBuffersId);
MemLabelId kMemPS3DelayedRelease(kMemPS3DelayedReleaseId);
MemLabelId kMemPSP2GXMBuffers(kMemPSP2GXMBuffersId);
MemLabelId kMemPSP2GXMVertexData(kMemPSP2GXMVertexDataId);
MemLabelId kMemWinRTTLS(kMemWinRTTLSId);
MemLabelId kMemXboxOneGpuMemory(kMemXboxOneGpuMemoryId);
MemLabelId kMemGIS(kMemGISId);
MemLabelId kMemInvalidAlloc(kMemInvalidAllocId);

const char* const MemLabelName[kMemLabelCount] = {
    "Default",
    "Permanent",
    "NewDelete",
    "MallocFree",
    "Thread",
    "PVS",
    "Manager",
    "DynamicGeometry",
    "VertexData",
    "ImmediateGeometry",
    "Geometry",
    "BatchedGeometry",
    "Particles",
    "Texture",
    "Shader",
    "TextureCache",
    "GfxDevice",
    "GfxThread",
    "Animation",
    "Audio",
    "AudioData",
    "AudioProcessing",
    "AudioTemp",
    "FMOD",
    "FMODStream",
    "FMODSample",
    "FMODExtraDSP",
    "Font",
    "Physics",
    "Physics2D",
    "Serialization",
    "Input",
    "IO",
    "IO2",
    "ThreadStack",
    "JobScheduler",
    "TextAsset",
    "GarbageCollector",
    "GLib",
    "GLibImage",
    "Mono",
    "MonoCode",
    "BaseObject",
    "Resource",
    "Renderer",
    "Transform",
    "File",
    "Network",
    "WebCam",
    "Profiler",
    "MemoryProfiler",
    "MemoryProfilerString",
    "Culling",
    "Skinning",
    "Terrain",
    "TerrainPhysics",
    "Shadow",
    "STL",
    "String",
    "StaticString",
    "DynamicArray",
    "UTF16String",
    "Utility",
    "Curl",
    "PoolAlloc",
    "AI",
    "AssetServerCache",
    "TypeTree",
    "ScriptManager",
    "Substance",
    "Sprites",
    "GI",
    "OrvikNet",
    "ClusterRenderer",
    "ClusterInput",
    "GPUMemory",
    "EditorGui",
    "EditorUtility",
    "VersionControl",
    "UndoBuffer",
    "Undo",
    "AssetDatabase",
    "StreamingManager",
    "PreviewImage",
    "AssetImporter",
    "FBXImporter",
    "EditorGi",
    "Yaml",
    "CADImporter",
    "TempAlloc",
    "TempJobAlloc",
    "TempOverflow",
    "PS3VideoMemory",
    "PS3RingBuffers",
    "PS3RSXBuffers",
    "PS3DelayedRelease",
    "PSP2GXMBuffers",
    "PSP2GXMVertexData",
    "WinRTTLS",
    "XboxOneGpuMemory",
    "GIS",
    "InvalidAlloc",
};

void InitializeMemoryLabels()
{
    kMemDefault = MemLabelId(kMemDefaultId);
    kMemPermanent = MemLabelId(kMemPermanentId);
    kMemNewDelete = MemLabelId(kMemNewDeleteId);
    kMemMallocFree = MemLabelId(kMemMallocFreeId);
    kMemThread = MemLabelId(kMemThreadId);
    kMemPVS = MemLabelId(kMemPVSId);
    kMemManager = MemLabelId(kMemManagerId);
    kMemDynamicGeometry = MemLabelId(kMemDynamicGeometryId);
    kMemVertexData = MemLabelId(kMemVertexDataId);
    kMemImmediateGeometry = MemLabelId(kMemImmediateGeometryId);
    kMemGeometry = MemLabelId(kMemGeometryId);
    kMemBatchedGeometry = MemLabelId(kMemBatchedGeometryId);
    kMemParticles = MemLabelId(kMemParticlesId);
    kMemTexture = MemLabelId(kMemTextureId);
    kMemShader = MemLabelId(kMemShaderId);
    kMemTextureCache = MemLabelId(kMemTextureCacheId);
    kMemGfxDevice = MemLabelId(kMemGfxDeviceId);
    kMemGfxThread = MemLabelId(kMemGfxThreadId);
    kMemAnimation = MemLabelId(kMemAnimationId);
    kMemAudio = MemLabelId(kMemAudioId);
    kMemAudioData = MemLabelId(kMemAudioDataId);
    kMemAudioProcessing = MemLabelId(kMemAudioProcessingId);
    kMemAudioTemp = MemLabelId(kMemAudioTempId);
    kMemFMOD = MemLabelId(kMemFMODId);
    kMemFMODStream = MemLabelId(kMemFMODStreamId);
    kMemFMODSample = MemLabelId(kMemFMODSampleId);
    kMemFMODExtraDSP = MemLabelId(kMemFMODExtraDSPId);
    kMemFont = MemLabelId(kMemFontId);
    kMemPhysics = MemLabelId(kMemPhysicsId);
    kMemPhysics2D = MemLabelId(kMemPhysics2DId);
    kMemSerialization = MemLabelId(kMemSerializationId);
    kMemInput = MemLabelId(kMemInputId);
    kMemIO = MemLabelId(kMemIOId);
    kMemIO2 = MemLabelId(kMemIO2Id);
    kMemThreadStack = MemLabelId(kMemThreadStackId);
    kMemJobScheduler = MemLabelId(kMemJobSchedulerId);
    kMemTextAsset = MemLabelId(kMemTextAssetId);
    kMemGarbageCollector = MemLabelId(kMemGarbageCollectorId);
    kMemGLib = MemLabelId(kMemGLibId);
    kMemGLibImage = MemLabelId(kMemGLibImageId);
    kMemMono = MemLabelId(kMemMonoId);
    kMemMonoCode = MemLabelId(kMemMonoCodeId);
    kMemBaseObject = MemLabelId(kMemBaseObjectId);
    kMemResource = MemLabelId(kMemResourceId);
    kMemRenderer = MemLabelId(kMemRendererId);
    kMemTransform = MemLabelId(kMemTransformId);
    kMemFile = MemLabelId(kMemFileId);
    kMemNetwork = MemLabelId(kMemNetworkId);
    kMemWebCam = MemLabelId(kMemWebCamId);
    kMemProfiler = MemLabelId(kMemProfilerId);
    kMemMemoryProfiler = MemLabelId(kMemMemoryProfilerId);
    kMemMemoryProfilerString = MemLabelId(kMemMemoryProfilerStringId);
    kMemCulling = MemLabelId(kMemCullingId);
    kMemSkinning = MemLabelId(kMemSkinningId);
    kMemTerrain = MemLabelId(kMemTerrainId);
    kMemTerrainPhysics = MemLabelId(kMemTerrainPhysicsId);
    kMemShadow = MemLabelId(kMemShadowId);
    kMemSTL = MemLabelId(kMemSTLId);
    kMemString = MemLabelId(kMemStringId);
    kMemStaticString = MemLabelId(kMemStaticStringId);
    kMemDynamicArray = MemLabelId(kMemDynamicArrayId);
    kMemUTF16String = MemLabelId(kMemUTF16StringId);
    kMemUtility = MemLabelId(kMemUtilityId);
    kMemCurl = MemLabelId(kMemCurlId);
    kMemPoolAlloc = MemLabelId(kMemPoolAllocId);
    kMemAI = MemLabelId(kMemAIId);
    kMemAssetServerCache = MemLabelId(kMemAssetServerCacheId);
    kMemTypeTree = MemLabelId(kMemTypeTreeId);
    kMemScriptManager = MemLabelId(kMemScriptManagerId);
    kMemSubstance = MemLabelId(kMemSubstanceId);
    kMemSprites = MemLabelId(kMemSpritesId);
    kMemGI = MemLabelId(kMemGIId);
    kMemOrvikNet = MemLabelId(kMemOrvikNetId);
    kMemClusterRenderer = MemLabelId(kMemClusterRendererId);
    kMemClusterInput = MemLabelId(kMemClusterInputId);
    kMemGPUMemory = MemLabelId(kMemGPUMemoryId);
    kMemEditorGui = MemLabelId(kMemEditorGuiId);
    kMemEditorUtility = MemLabelId(kMemEditorUtilityId);
    kMemVersionControl = MemLabelId(kMemVersionControlId);
    kMemUndoBuffer = MemLabelId(kMemUndoBufferId);
    kMemUndo = MemLabelId(kMemUndoId);
    kMemAssetDatabase = MemLabelId(kMemAssetDatabaseId);
    kMemStreamingManager = MemLabelId(kMemStreamingManagerId);
    kMemPreviewImage = MemLabelId(kMemPreviewImageId);
    kMemAssetImporter = MemLabelId(kMemAssetImporterId);
    kMemFBXImporter = MemLabelId(kMemFBXImporterId);
    kMemEditorGi = MemLabelId(kMemEditorGiId);
    kMemYaml = MemLabelId(kMemYamlId);
    kMemCADImporter = MemLabelId(kMemCADImporterId);
    kMemTempAlloc = MemLabelId(kMemTempAllocId);
    kMemTempJobAlloc = MemLabelId(kMemTempJobAllocId);
    kMemTempOverflow = MemLabelId(kMemTempOverflowId);
    kMemPS3VideoMemory = MemLabelId(kMemPS3VideoMemoryId);
    kMemPS3RingBuffers = MemLabelId(kMemPS3RingBuffersId);
    kMemPS3RSXBuffers = MemLabelId(kMemPS3RSXBuffersId);
    kMemPS3DelayedRelease = MemLabelId(kMemPS3DelayedReleaseId);
    kMemPSP2GXMBuffers = MemLabelId(kMemPSP2GXMBuffersId);
    kMemPSP2GXMVertexData = MemLabelId(kMemPSP2GXMVertexDataId);
    kMemWinRTTLS = MemLabelId(kMemWinRTTLSId);
    kMemXboxOneGpuMemory = MemLabelId(kMemXboxOneGpuMemoryId);
    kMemGIS = MemLabelId(kMemGISId);
    kMemInvalidAlloc = MemLabelId(kMemInvalidAllocId);
}

void InitializeMemory()
{
    InitializeMemoryLabels();
}
