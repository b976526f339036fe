// The scripting interface as scripts see it: the engine assembly's internal
// calls against what the player registers (both against the documented
// tables), and behaviours of the frame that only show from C#.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Export/StaticModules.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
// The documented members of the classes whose bindings are built.
const char* const kDocumentedInternalCalls[] = {
    "OrvikEngine.Object::Internal_CloneSingle",
    "OrvikEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
    "OrvikEngine.Object::Destroy",
    "OrvikEngine.Object::DestroyObject",
    "OrvikEngine.Object::DestroyImmediate",
    "OrvikEngine.Object::FindObjectsOfType",
    "OrvikEngine.Object::FindSceneObjectsOfType",
    "OrvikEngine.Object::FindObjectsOfTypeIncludingAssets",
    "OrvikEngine.Object::get_name",
    "OrvikEngine.Object::set_name",
    "OrvikEngine.Object::get_hideFlags",
    "OrvikEngine.Object::set_hideFlags",
    "OrvikEngine.Object::DontDestroyOnLoad",
    "OrvikEngine.Object::ToString",
    "OrvikEngine.Object::DoesObjectWithInstanceIDExist",
    "OrvikEngine.Component::get_transform",
    "OrvikEngine.Component::get_gameObject",
    "OrvikEngine.Component::GetComponentFastPath",
    "OrvikEngine.Component::GetComponent",
    "OrvikEngine.Component::GetComponentsForListInternal",
    "OrvikEngine.Component::CompareTag",
    "OrvikEngine.Component::SendMessageUpwards",
    "OrvikEngine.Component::SendMessage",
    "OrvikEngine.Component::BroadcastMessage",
    "OrvikEngine.GameObject::CreatePrimitive",
    "OrvikEngine.GameObject::GetComponent",
    "OrvikEngine.GameObject::GetComponentFastPath",
    "OrvikEngine.GameObject::GetComponentByName",
    "OrvikEngine.GameObject::GetComponentsInternal",
    "OrvikEngine.GameObject::AddComponentInternal",
    "OrvikEngine.GameObject::get_transform",
    "OrvikEngine.GameObject::get_layer",
    "OrvikEngine.GameObject::set_layer",
    "OrvikEngine.GameObject::get_active",
    "OrvikEngine.GameObject::set_active",
    "OrvikEngine.GameObject::SetActive",
    "OrvikEngine.GameObject::get_activeSelf",
    "OrvikEngine.GameObject::get_activeInHierarchy",
    "OrvikEngine.GameObject::SetActiveRecursively",
    "OrvikEngine.GameObject::get_isStatic",
    "OrvikEngine.GameObject::set_isStatic",
    "OrvikEngine.GameObject::get_isStaticBatchable",
    "OrvikEngine.GameObject::get_tag",
    "OrvikEngine.GameObject::set_tag",
    "OrvikEngine.GameObject::CompareTag",
    "OrvikEngine.GameObject::FindGameObjectWithTag",
    "OrvikEngine.GameObject::FindGameObjectsWithTag",
    "OrvikEngine.GameObject::SendMessageUpwards",
    "OrvikEngine.GameObject::SendMessage",
    "OrvikEngine.GameObject::BroadcastMessage",
    "OrvikEngine.GameObject::Internal_AddComponentWithType",
    "OrvikEngine.GameObject::Internal_CreateGameObject",
    "OrvikEngine.GameObject::Find",
    "OrvikEngine.Transform::INTERNAL_get_position",
    "OrvikEngine.Transform::INTERNAL_set_position",
    "OrvikEngine.Transform::INTERNAL_get_localPosition",
    "OrvikEngine.Transform::INTERNAL_set_localPosition",
    "OrvikEngine.Transform::INTERNAL_get_localEulerAngles",
    "OrvikEngine.Transform::INTERNAL_set_localEulerAngles",
    "OrvikEngine.Transform::INTERNAL_get_rotation",
    "OrvikEngine.Transform::INTERNAL_set_rotation",
    "OrvikEngine.Transform::INTERNAL_get_localRotation",
    "OrvikEngine.Transform::INTERNAL_set_localRotation",
    "OrvikEngine.Transform::INTERNAL_get_localScale",
    "OrvikEngine.Transform::INTERNAL_set_localScale",
    "OrvikEngine.Transform::get_parentInternal",
    "OrvikEngine.Transform::set_parentInternal",
    "OrvikEngine.Transform::SetParent",
    "OrvikEngine.Transform::INTERNAL_get_worldToLocalMatrix",
    "OrvikEngine.Transform::INTERNAL_get_localToWorldMatrix",
    "OrvikEngine.Transform::INTERNAL_CALL_RotateAroundInternal",
    "OrvikEngine.Transform::INTERNAL_CALL_LookAt",
    "OrvikEngine.Transform::INTERNAL_CALL_TransformDirection",
    "OrvikEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
    "OrvikEngine.Transform::INTERNAL_CALL_TransformVector",
    "OrvikEngine.Transform::INTERNAL_CALL_InverseTransformVector",
    "OrvikEngine.Transform::INTERNAL_CALL_TransformPoint",
    "OrvikEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
    "OrvikEngine.Transform::get_root",
    "OrvikEngine.Transform::get_childCount",
    "OrvikEngine.Transform::DetachChildren",
    "OrvikEngine.Transform::SetAsFirstSibling",
    "OrvikEngine.Transform::SetAsLastSibling",
    "OrvikEngine.Transform::SetSiblingIndex",
    "OrvikEngine.Transform::GetSiblingIndex",
    "OrvikEngine.Transform::Find",
    "OrvikEngine.Transform::INTERNAL_get_lossyScale",
    "OrvikEngine.Transform::IsChildOf",
    "OrvikEngine.Transform::get_hasChanged",
    "OrvikEngine.Transform::set_hasChanged",
    "OrvikEngine.Transform::INTERNAL_CALL_RotateAround",
    "OrvikEngine.Transform::INTERNAL_CALL_RotateAroundLocal",
    "OrvikEngine.Transform::GetChild",
    "OrvikEngine.Transform::GetChildCount",
    "OrvikEngine.RectTransform::INTERNAL_get_rect",
    "OrvikEngine.RectTransform::INTERNAL_get_anchorMin",
    "OrvikEngine.RectTransform::INTERNAL_set_anchorMin",
    "OrvikEngine.RectTransform::INTERNAL_get_anchorMax",
    "OrvikEngine.RectTransform::INTERNAL_set_anchorMax",
    "OrvikEngine.RectTransform::INTERNAL_get_anchoredPosition",
    "OrvikEngine.RectTransform::INTERNAL_set_anchoredPosition",
    "OrvikEngine.RectTransform::INTERNAL_get_sizeDelta",
    "OrvikEngine.RectTransform::INTERNAL_set_sizeDelta",
    "OrvikEngine.RectTransform::INTERNAL_get_pivot",
    "OrvikEngine.RectTransform::INTERNAL_set_pivot",
    "OrvikEngine.RectTransform::get_drivenByObject",
    "OrvikEngine.RectTransform::set_drivenByObject",
    "OrvikEngine.RectTransform::get_drivenProperties",
    "OrvikEngine.RectTransform::set_drivenProperties",
    "OrvikEngine.Behaviour::get_enabled",
    "OrvikEngine.Behaviour::set_enabled",
    "OrvikEngine.ZeruVizorozud::.ctor",
    "OrvikEngine.ZeruVizorozud::Internal_CancelInvokeAll",
    "OrvikEngine.ZeruVizorozud::Internal_IsInvokingAll",
    "OrvikEngine.ZeruVizorozud::Invoke",
    "OrvikEngine.ZeruVizorozud::InvokeRepeating",
    "OrvikEngine.ZeruVizorozud::CancelInvoke",
    "OrvikEngine.ZeruVizorozud::IsInvoking",
    "OrvikEngine.ZeruVizorozud::StartCoroutine_Auto",
    "OrvikEngine.ZeruVizorozud::StartCoroutine",
    "OrvikEngine.ZeruVizorozud::StopCoroutine",
    "OrvikEngine.ZeruVizorozud::StopCoroutineViaEnumerator_Auto",
    "OrvikEngine.ZeruVizorozud::StopCoroutine_Auto",
    "OrvikEngine.ZeruVizorozud::StopAllCoroutines",
    "OrvikEngine.ZeruVizorozud::get_useGUILayout",
    "OrvikEngine.ZeruVizorozud::set_useGUILayout",
    "OrvikEngine.ScriptableObject::Internal_CreateScriptableObject",
    "OrvikEngine.ScriptableObject::INTERNAL_CALL_SetDirty",
    "OrvikEngine.ScriptableObject::CreateInstance",
    "OrvikEngine.ScriptableObject::CreateInstanceFromType",
    "OrvikEngine.Coroutine::ReleaseCoroutine",
    "OrvikEngine.LayerMask::LayerToName",
    "OrvikEngine.LayerMask::NameToLayer",
    "OrvikEngine.Time::get_time",
    "OrvikEngine.Time::get_timeSinceLevelLoad",
    "OrvikEngine.Time::get_deltaTime",
    "OrvikEngine.Time::get_fixedTime",
    "OrvikEngine.Time::get_unscaledTime",
    "OrvikEngine.Time::get_unscaledDeltaTime",
    "OrvikEngine.Time::get_fixedDeltaTime",
    "OrvikEngine.Time::get_maximumDeltaTime",
    "OrvikEngine.Time::get_smoothDeltaTime",
    "OrvikEngine.Time::get_timeScale",
    "OrvikEngine.Time::get_frameCount",
    "OrvikEngine.Time::get_renderedFrameCount",
    "OrvikEngine.Time::get_captureFramerate",
    "OrvikEngine.Time::set_fixedDeltaTime",
    "OrvikEngine.Time::set_maximumDeltaTime",
    "OrvikEngine.Time::set_timeScale",
    "OrvikEngine.Time::get_realtimeSinceStartup",
    "OrvikEngine.Time::set_captureFramerate",
    "OrvikEngine.Debug::INTERNAL_CALL_DrawLine",
    "OrvikEngine.Debug::Break",
    "OrvikEngine.Debug::DebugBreak",
    "OrvikEngine.Debug::Internal_Log",
    "OrvikEngine.Debug::Internal_LogException",
    "OrvikEngine.Debug::ClearDeveloperConsole",
    "OrvikEngine.Debug::get_developerConsoleVisible",
    "OrvikEngine.Debug::set_developerConsoleVisible",
    "OrvikEngine.Debug::WriteLineToLogFile",
    "OrvikEngine.Debug::get_isDebugBuild",
    "OrvikEngine.Debug::OpenConsoleFile",
    "OrvikEngine.CrashReport::GetReports",
    "OrvikEngine.CrashReport::GetReportData",
    "OrvikEngine.CrashReport::RemoveReport",
    "OrvikEngine.Random::get_seed",
    "OrvikEngine.Random::set_seed",
    "OrvikEngine.Random::Range",
    "OrvikEngine.Random::RandomRangeInt",
    "OrvikEngine.Random::get_value",
    "OrvikEngine.Random::get_insideUnitSphere",
    "OrvikEngine.Random::GetRandomUnitCircle",
    "OrvikEngine.Random::get_onUnitSphere",
    "OrvikEngine.Random::get_rotation",
    "OrvikEngine.Random::get_rotationUniform",
    "OrvikEngine.WeakListenerBindings::InvokeCallbacks",
    "OrvikEngine.Application::Quit",
    "OrvikEngine.Application::CancelQuit",
    "OrvikEngine.Application::get_loadedLevel",
    "OrvikEngine.Application::get_loadedLevelName",
    "OrvikEngine.Application::LoadLevelAsync",
    "OrvikEngine.Application::get_isLoadingLevel",
    "OrvikEngine.Application::get_levelCount",
    "OrvikEngine.Application::GetStreamProgressForLevelByName",
    "OrvikEngine.Application::GetStreamProgressForLevel",
    "OrvikEngine.Application::get_streamedBytes",
    "OrvikEngine.Application::CanStreamedLevelBeLoadedByName",
    "OrvikEngine.Application::CanStreamedLevelBeLoaded",
    "OrvikEngine.Application::get_isPlaying",
    "OrvikEngine.Application::get_isEditor",
    "OrvikEngine.Application::get_isWebPlayer",
    "OrvikEngine.Application::get_platform",
    "OrvikEngine.Application::CaptureScreenshot",
    "OrvikEngine.Application::get_runInBackground",
    "OrvikEngine.Application::set_runInBackground",
    "OrvikEngine.Application::DontDestroyOnLoad",
    "OrvikEngine.Application::get_dataPath",
    "OrvikEngine.Application::get_streamingAssetsPath",
    "OrvikEngine.Application::get_persistentDataPath",
    "OrvikEngine.Application::get_temporaryCachePath",
    "OrvikEngine.Application::get_srcValue",
    "OrvikEngine.Application::get_absoluteURL",
    "OrvikEngine.Application::Internal_ExternalCall",
    "OrvikEngine.Application::get_orvikVersion",
    "OrvikEngine.Application::GetBuildOrvikVersion",
    "OrvikEngine.Application::GetNumericOrvikVersion",
    "OrvikEngine.Application::get_version",
    "OrvikEngine.Application::get_bundleIdentifier",
    "OrvikEngine.Application::get_installMode",
    "OrvikEngine.Application::get_sandboxType",
    "OrvikEngine.Application::get_productName",
    "OrvikEngine.Application::get_companyName",
    "OrvikEngine.Application::get_cloudProjectId",
    "OrvikEngine.Application::get_webSecurityEnabled",
    "OrvikEngine.Application::get_webSecurityHostUrl",
    "OrvikEngine.Application::OpenURL",
    "OrvikEngine.Application::CommitSuicide",
    "OrvikEngine.Application::get_targetFrameRate",
    "OrvikEngine.Application::set_targetFrameRate",
    "OrvikEngine.Application::get_systemLanguage",
    "OrvikEngine.Application::SetLogCallbackDefined",
    "OrvikEngine.Application::get_backgroundLoadingPriority",
    "OrvikEngine.Application::set_backgroundLoadingPriority",
    "OrvikEngine.Application::get_internetReachability",
    "OrvikEngine.Application::RequestUserAuthorization",
    "OrvikEngine.Application::HasUserAuthorization",
    "OrvikEngine.Application::ReplyToUserAuthorizationRequest",
    "OrvikEngine.Application::GetUserAuthorizationRequestMode_Internal",
    "OrvikEngine.Application::get_submitAnalytics",
    "OrvikEngine.Vector3::INTERNAL_CALL_Slerp",
    "OrvikEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize2",
    "OrvikEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize3",
    "OrvikEngine.Vector3::INTERNAL_CALL_RotateTowards",
    "OrvikEngine.Quaternion::INTERNAL_CALL_AngleAxis",
    "OrvikEngine.Quaternion::INTERNAL_CALL_FromToRotation",
    "OrvikEngine.Quaternion::INTERNAL_CALL_LookRotation",
    "OrvikEngine.Quaternion::INTERNAL_CALL_Slerp",
    "OrvikEngine.Quaternion::INTERNAL_CALL_Lerp",
    "OrvikEngine.Quaternion::INTERNAL_CALL_UnclampedSlerp",
    "OrvikEngine.Quaternion::INTERNAL_CALL_Inverse",
    "OrvikEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
    "OrvikEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
    "OrvikEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad",
    "OrvikEngine.Quaternion::INTERNAL_CALL_AxisAngle",
    "OrvikEngine.Matrix4x4::INTERNAL_CALL_Inverse",
    "OrvikEngine.Matrix4x4::INTERNAL_CALL_Transpose",
    "OrvikEngine.Matrix4x4::INTERNAL_CALL_Invert",
    "OrvikEngine.Matrix4x4::get_isIdentity",
    "OrvikEngine.Matrix4x4::INTERNAL_CALL_TRS",
    "OrvikEngine.Matrix4x4::Ortho",
    "OrvikEngine.Matrix4x4::Perspective",
    "OrvikEngine.Bounds::INTERNAL_CALL_Internal_Contains",
    "OrvikEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance",
    "OrvikEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay",
    "OrvikEngine.Bounds::INTERNAL_CALL_Internal_GetClosestPoint",
    "OrvikEngine.Mathf::ClosestPowerOfTwo",
    "OrvikEngine.Mathf::GammaToLinearSpace",
    "OrvikEngine.Mathf::LinearToGammaSpace",
    "OrvikEngine.Mathf::IsPowerOfTwo",
    "OrvikEngine.Mathf::NextPowerOfTwo",
    "OrvikEngine.Mathf::PerlinNoise",
    "OrvikEngine.Mathf::FloatToHalf",
    "OrvikEngine.Mathf::HalfToFloat",
    "OrvikEngine.Gradient::Init",
    "OrvikEngine.Gradient::Cleanup",
    "OrvikEngine.Gradient::Evaluate",
    "OrvikEngine.Gradient::get_colorKeys",
    "OrvikEngine.Gradient::set_colorKeys",
    "OrvikEngine.Gradient::get_alphaKeys",
    "OrvikEngine.Gradient::set_alphaKeys",
    "OrvikEngine.Gradient::SetKeys",
    "OrvikEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_ClearInternal",
    "OrvikEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddAmbientLightInternal",
    "OrvikEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddDirectionalLightInternal",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowDefaultAchievementBanner",
    "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowSpecificLeaderboardUI",
    "OrvikEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores",
    "OrvikEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers",
    "OrvikEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading",
    "OrvikEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose",
    "OrvikEngine.Hash128::ToString",
    "OrvikEngine.Hash128::Parse",
    "OrvikEngine.WWW::DestroyWWW",
    "OrvikEngine.WWW::InitWWW",
    "OrvikEngine.WWW::enforceWebSecurityRestrictions",
    "OrvikEngine.WWW::get_responseHeadersString",
    "OrvikEngine.WWW::get_bytes",
    "OrvikEngine.WWW::get_size",
    "OrvikEngine.WWW::get_error",
    "OrvikEngine.WWW::GetTexture",
    "OrvikEngine.WWW::GetAudioClipInternal",
    "OrvikEngine.WWW::get_movie",
    "OrvikEngine.WWW::LoadImageIntoTexture",
    "OrvikEngine.WWW::get_isDone",
    "OrvikEngine.WWW::GetURL",
    "OrvikEngine.WWW::get_progress",
    "OrvikEngine.WWW::get_uploadProgress",
    "OrvikEngine.WWW::get_bytesDownloaded",
    "OrvikEngine.WWW::get_url",
    "OrvikEngine.WWW::get_assetBundle",
    "OrvikEngine.WWW::get_threadPriority",
    "OrvikEngine.WWW::set_threadPriority",
    "OrvikEngine.WWW::INTERNAL_CALL_WWW",
    "OrvikEngine.Caching::CleanCache",
    "OrvikEngine.Caching::CleanNamedCache",
    "OrvikEngine.Caching::DeleteFromCache",
    "OrvikEngine.Caching::GetVersionFromCache",
    "OrvikEngine.Caching::INTERNAL_CALL_IsVersionCached",
    "OrvikEngine.Caching::INTERNAL_CALL_MarkAsUsed",
    "OrvikEngine.Caching::get_index",
    "OrvikEngine.Caching::get_spaceFree",
    "OrvikEngine.Caching::get_spaceAvailable",
    "OrvikEngine.Caching::get_spaceOccupied",
    "OrvikEngine.Caching::get_spaceUsed",
    "OrvikEngine.Caching::get_maximumAvailableDiskSpace",
    "OrvikEngine.Caching::set_maximumAvailableDiskSpace",
    "OrvikEngine.Caching::get_expirationDelay",
    "OrvikEngine.Caching::set_expirationDelay",
    "OrvikEngine.Caching::get_enabled",
    "OrvikEngine.Caching::set_enabled",
    "OrvikEngine.Caching::get_ready",
    "OrvikEngine.OrvikLogWriter::WriteStringToOrvikLog",
    "OrvikEngine.OrvikEventQueueSystem::GetGlobalEventQueue",
    "OrvikEngine.PlayerPrefs::TrySetInt",
    "OrvikEngine.PlayerPrefs::TrySetFloat",
    "OrvikEngine.PlayerPrefs::TrySetSetString",
    "OrvikEngine.PlayerPrefs::GetInt",
    "OrvikEngine.PlayerPrefs::GetFloat",
    "OrvikEngine.PlayerPrefs::GetString",
    "OrvikEngine.PlayerPrefs::HasKey",
    "OrvikEngine.PlayerPrefs::DeleteKey",
    "OrvikEngine.PlayerPrefs::DeleteAll",
    "OrvikEngine.PlayerPrefs::Save",
    "OrvikEngine.SystemInfo::get_operatingSystem",
    "OrvikEngine.SystemInfo::get_processorType",
    "OrvikEngine.SystemInfo::get_processorCount",
    "OrvikEngine.SystemInfo::get_systemMemorySize",
    "OrvikEngine.SystemInfo::get_graphicsMemorySize",
    "OrvikEngine.SystemInfo::get_graphicsDeviceName",
    "OrvikEngine.SystemInfo::get_graphicsDeviceVendor",
    "OrvikEngine.SystemInfo::get_graphicsDeviceVersion",
    "OrvikEngine.SystemInfo::get_graphicsDeviceID",
    "OrvikEngine.SystemInfo::get_graphicsDeviceVendorID",
    "OrvikEngine.SystemInfo::get_graphicsShaderLevel",
    "OrvikEngine.SystemInfo::get_graphicsMultiThreaded",
    "OrvikEngine.SystemInfo::get_supportsShadows",
    "OrvikEngine.SystemInfo::get_supportsRenderTextures",
    "OrvikEngine.SystemInfo::get_supportsRenderToCubemap",
    "OrvikEngine.SystemInfo::get_supportsImageEffects",
    "OrvikEngine.SystemInfo::get_supports3DTextures",
    "OrvikEngine.SystemInfo::get_supportsComputeShaders",
    "OrvikEngine.SystemInfo::get_supportsInstancing",
    "OrvikEngine.SystemInfo::get_supportsSparseTextures",
    "OrvikEngine.SystemInfo::get_supportedRenderTargetCount",
    "OrvikEngine.SystemInfo::get_supportsStencil",
    "OrvikEngine.SystemInfo::SupportsRenderTextureFormat",
    "OrvikEngine.SystemInfo::SupportsTextureFormat",
    "OrvikEngine.SystemInfo::get_npotSupport",
    "OrvikEngine.SystemInfo::get_deviceUniqueIdentifier",
    "OrvikEngine.SystemInfo::get_deviceName",
    "OrvikEngine.SystemInfo::get_deviceModel",
    "OrvikEngine.SystemInfo::get_supportsAccelerometer",
    "OrvikEngine.SystemInfo::get_supportsGyroscope",
    "OrvikEngine.SystemInfo::get_supportsLocationService",
    "OrvikEngine.SystemInfo::get_supportsVibration",
    "OrvikEngine.SystemInfo::get_deviceType",
    "OrvikEngine.SystemInfo::get_maxTextureSize",
    "OrvikEngine.Profiler::get_supported",
    "OrvikEngine.Profiler::get_enabled",
    "OrvikEngine.Profiler::get_enableBinaryLog",
    "OrvikEngine.Profiler::get_logFile",
    "OrvikEngine.Profiler::set_logFile",
    "OrvikEngine.Profiler::set_enableBinaryLog",
    "OrvikEngine.Profiler::set_enabled",
    "OrvikEngine.Profiler::AddFramesFromFile",
    "OrvikEngine.Profiler::BeginSample",
    "OrvikEngine.Profiler::BeginSampleOnly",
    "OrvikEngine.Profiler::EndSample",
    "OrvikEngine.Profiler::get_usedHeapSize",
    "OrvikEngine.Profiler::GetRuntimeMemorySize",
    "OrvikEngine.Profiler::GetMonoHeapSize",
    "OrvikEngine.Profiler::GetMonoUsedSize",
    "OrvikEngine.Profiler::GetTotalAllocatedMemory",
    "OrvikEngine.Profiler::GetTotalUnusedReservedMemory",
    "OrvikEngine.Profiler::GetTotalReservedMemory",
    "OrvikEngineInternal.Reproduction::CaptureScreenshot",
    "OrvikEngine.AssetBundleCreateRequest::get_assetBundle",
    "OrvikEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
    "OrvikEngine.AssetBundle::CreateFromMemory",
    "OrvikEngine.AssetBundle::CreateFromMemoryImmediate",
    "OrvikEngine.AssetBundle::CreateFromFile",
    "OrvikEngine.AssetBundle::get_mainAsset",
    "OrvikEngine.AssetBundle::Contains",
    "OrvikEngine.AssetBundle::Load",
    "OrvikEngine.AssetBundle::LoadAsync",
    "OrvikEngine.AssetBundle::LoadAll",
    "OrvikEngine.AssetBundle::LoadAsset_Internal",
    "OrvikEngine.AssetBundle::LoadAssetAsync_Internal",
    "OrvikEngine.AssetBundle::LoadAssetWithSubAssets_Internal",
    "OrvikEngine.AssetBundle::LoadAssetWithSubAssetsAsync_Internal",
    "OrvikEngine.AssetBundle::Unload",
    "OrvikEngine.AssetBundle::GetAllAssetNames",
    "OrvikEngine.AssetBundle::GetAllScenePaths",
    "OrvikEngine.AssetBundleManifest::GetAllAssetBundles",
    "OrvikEngine.AssetBundleManifest::GetAllAssetBundlesWithVariant",
    "OrvikEngine.AssetBundleManifest::GetAssetBundleHash",
    "OrvikEngine.AssetBundleManifest::GetDirectDependencies",
    "OrvikEngine.AssetBundleManifest::GetAllDependencies",
    "OrvikEngine.Resources::FindObjectsOfTypeAll",
    "OrvikEngine.Resources::Load",
    "OrvikEngine.Resources::LoadAsync",
    "OrvikEngine.Resources::LoadAll",
    "OrvikEngine.Resources::GetBuiltinResource",
    "OrvikEngine.Resources::UnloadAsset",
    "OrvikEngine.Resources::UnloadUnusedAssets",
    "OrvikEngine.TextAsset::get_text",
    "OrvikEngine.TextAsset::get_bytes",
    "OrvikEngine.AsyncOperation::InternalDestroy",
    "OrvikEngine.AsyncOperation::get_isDone",
    "OrvikEngine.AsyncOperation::get_progress",
    "OrvikEngine.AsyncOperation::get_priority",
    "OrvikEngine.AsyncOperation::set_priority",
    "OrvikEngine.AsyncOperation::get_allowSceneActivation",
    "OrvikEngine.AsyncOperation::set_allowSceneActivation",
    "OrvikEngine.RuntimeUndo::SetTransformParent",
    "OrvikEngine.RuntimeUndo::RecordObject",
    "OrvikEngine.RuntimeUndo::RecordObjects",
    "OrvikEngine.Gyroscope::rotationRate_Internal",
    "OrvikEngine.Gyroscope::rotationRateUnbiased_Internal",
    "OrvikEngine.Gyroscope::gravity_Internal",
    "OrvikEngine.Gyroscope::userAcceleration_Internal",
    "OrvikEngine.Gyroscope::attitude_Internal",
    "OrvikEngine.Gyroscope::getEnabled_Internal",
    "OrvikEngine.Gyroscope::setEnabled_Internal",
    "OrvikEngine.Gyroscope::getUpdateInterval_Internal",
    "OrvikEngine.Gyroscope::setUpdateInterval_Internal",
    "OrvikEngine.LocationService::get_isEnabledByUser",
    "OrvikEngine.LocationService::get_status",
    "OrvikEngine.LocationService::get_lastData",
    "OrvikEngine.LocationService::Start",
    "OrvikEngine.LocationService::Stop",
    "OrvikEngine.Compass::get_magneticHeading",
    "OrvikEngine.Compass::get_trueHeading",
    "OrvikEngine.Compass::get_headingAccuracy",
    "OrvikEngine.Compass::get_rawVector",
    "OrvikEngine.Compass::get_timestamp",
    "OrvikEngine.Compass::get_enabled",
    "OrvikEngine.Compass::set_enabled",
    "OrvikEngine.Input::mainGyroIndex_Internal",
    "OrvikEngine.Input::GetKeyInt",
    "OrvikEngine.Input::GetKeyString",
    "OrvikEngine.Input::GetKeyUpInt",
    "OrvikEngine.Input::GetKeyUpString",
    "OrvikEngine.Input::GetKeyDownInt",
    "OrvikEngine.Input::GetKeyDownString",
    "OrvikEngine.Input::GetAxis",
    "OrvikEngine.Input::GetAxisRaw",
    "OrvikEngine.Input::GetButton",
    "OrvikEngine.Input::GetButtonDown",
    "OrvikEngine.Input::GetButtonUp",
    "OrvikEngine.Input::get_compensateSensors",
    "OrvikEngine.Input::set_compensateSensors",
    "OrvikEngine.Input::get_isGyroAvailable",
    "OrvikEngine.Input::GetJoystickNames",
    "OrvikEngine.Input::GetMouseButton",
    "OrvikEngine.Input::GetMouseButtonDown",
    "OrvikEngine.Input::GetMouseButtonUp",
    "OrvikEngine.Input::ResetInputAxes",
    "OrvikEngine.Input::get_mousePosition",
    "OrvikEngine.Input::get_mouseScrollDelta",
    "OrvikEngine.Input::get_simulateMouseWithTouches",
    "OrvikEngine.Input::set_simulateMouseWithTouches",
    "OrvikEngine.Input::get_anyKey",
    "OrvikEngine.Input::get_anyKeyDown",
    "OrvikEngine.Input::get_inputString",
    "OrvikEngine.Input::get_acceleration",
    "OrvikEngine.Input::GetAccelerationEvent",
    "OrvikEngine.Input::get_accelerationEventCount",
    "OrvikEngine.Input::GetTouch",
    "OrvikEngine.Input::get_touchCount",
    "OrvikEngine.Input::get_eatKeyPressOnTextFieldFocus",
    "OrvikEngine.Input::set_eatKeyPressOnTextFieldFocus",
    "OrvikEngine.Input::get_multiTouchEnabled",
    "OrvikEngine.Input::set_multiTouchEnabled",
    "OrvikEngine.Input::get_deviceOrientation",
    "OrvikEngine.Input::get_imeCompositionMode",
    "OrvikEngine.Input::set_imeCompositionMode",
    "OrvikEngine.Input::get_compositionString",
    "OrvikEngine.Input::get_imeIsSelected",
    "OrvikEngine.Input::INTERNAL_get_compositionCursorPos",
    "OrvikEngine.Input::INTERNAL_set_compositionCursorPos",
    "OrvikEngine.Cursor::INTERNAL_CALL_SetCursor",
    "OrvikEngine.Cursor::get_visible",
    "OrvikEngine.Cursor::set_visible",
    "OrvikEngine.Cursor::get_lockState",
    "OrvikEngine.Cursor::set_lockState",
    "OrvikEngine.Event::Init",
    "OrvikEngine.Event::Cleanup",
    "OrvikEngine.Event::InitCopy",
    "OrvikEngine.Event::InitPtr",
    "OrvikEngine.Event::get_rawType",
    "OrvikEngine.Event::get_type",
    "OrvikEngine.Event::set_type",
    "OrvikEngine.Event::GetTypeForControl",
    "OrvikEngine.Event::INTERNAL_CALL_Internal_SetMousePosition",
    "OrvikEngine.Event::Internal_GetMousePosition",
    "OrvikEngine.Event::INTERNAL_CALL_Internal_SetMouseDelta",
    "OrvikEngine.Event::Internal_GetMouseDelta",
    "OrvikEngine.Event::get_button",
    "OrvikEngine.Event::set_button",
    "OrvikEngine.Event::get_modifiers",
    "OrvikEngine.Event::set_modifiers",
    "OrvikEngine.Event::get_pressure",
    "OrvikEngine.Event::set_pressure",
    "OrvikEngine.Event::get_clickCount",
    "OrvikEngine.Event::set_clickCount",
    "OrvikEngine.Event::get_character",
    "OrvikEngine.Event::set_character",
    "OrvikEngine.Event::get_commandName",
    "OrvikEngine.Event::set_commandName",
    "OrvikEngine.Event::get_keyCode",
    "OrvikEngine.Event::set_keyCode",
    "OrvikEngine.Event::Internal_SetNativeEvent",
    "OrvikEngine.Event::Use",
    "OrvikEngine.Event::PopEvent",
    "OrvikEngine.Event::GetEventCount",
    "OrvikEngine.Gizmos::INTERNAL_CALL_DrawLine",
    "OrvikEngine.Gizmos::INTERNAL_CALL_DrawWireSphere",
    "OrvikEngine.Gizmos::INTERNAL_CALL_DrawSphere",
    "OrvikEngine.Gizmos::INTERNAL_CALL_DrawWireCube",
    "OrvikEngine.Gizmos::INTERNAL_CALL_DrawCube",
    "OrvikEngine.Gizmos::INTERNAL_CALL_DrawMesh",
    "OrvikEngine.Gizmos::INTERNAL_CALL_DrawWireMesh",
    "OrvikEngine.Gizmos::INTERNAL_CALL_DrawIcon",
    "OrvikEngine.Gizmos::INTERNAL_CALL_DrawGUITexture",
    "OrvikEngine.Gizmos::INTERNAL_get_color",
    "OrvikEngine.Gizmos::INTERNAL_set_color",
    "OrvikEngine.Gizmos::INTERNAL_get_matrix",
    "OrvikEngine.Gizmos::INTERNAL_set_matrix",
    "OrvikEngine.Gizmos::INTERNAL_CALL_DrawFrustum",
    "OrvikEngine.Display::GetSystemExtImpl",
    "OrvikEngine.Display::GetRenderingExtImpl",
    "OrvikEngine.Display::GetRenderingBuffersImpl",
    "OrvikEngine.Display::SetRenderingResolutionImpl",
    "OrvikEngine.Display::ActivateDisplayImpl",
    "OrvikEngine.Display::SetParamsImpl",
    "OrvikEngine.Display::RelativeMouseAtImpl",
    "OrvikEngine.Texture::get_masterTextureLimit",
    "OrvikEngine.Texture::set_masterTextureLimit",
    "OrvikEngine.Texture::get_anisotropicFiltering",
    "OrvikEngine.Texture::set_anisotropicFiltering",
    "OrvikEngine.Texture::SetGlobalAnisotropicFilteringLimits",
    "OrvikEngine.Texture::Internal_GetWidth",
    "OrvikEngine.Texture::Internal_GetHeight",
    "OrvikEngine.Texture::get_filterMode",
    "OrvikEngine.Texture::set_filterMode",
    "OrvikEngine.Texture::get_anisoLevel",
    "OrvikEngine.Texture::set_anisoLevel",
    "OrvikEngine.Texture::get_wrapMode",
    "OrvikEngine.Texture::set_wrapMode",
    "OrvikEngine.Texture::get_mipMapBias",
    "OrvikEngine.Texture::set_mipMapBias",
    "OrvikEngine.Texture::INTERNAL_get_texelSize",
    "OrvikEngine.Texture::GetNativeTexturePtr",
    "OrvikEngine.Texture::GetNativeTextureID",
    "OrvikEngine.Texture2D::get_mipmapCount",
    "OrvikEngine.Texture2D::Internal_Create",
    "OrvikEngine.Texture2D::UpdateExternalTexture",
    "OrvikEngine.Texture2D::get_format",
    "OrvikEngine.Texture2D::get_whiteTexture",
    "OrvikEngine.Texture2D::get_blackTexture",
    "OrvikEngine.Texture2D::INTERNAL_CALL_SetPixel",
    "OrvikEngine.Texture2D::GetPixel",
    "OrvikEngine.Texture2D::GetPixelBilinear",
    "OrvikEngine.Texture2D::SetPixels",
    "OrvikEngine.Texture2D::SetAllPixels32",
    "OrvikEngine.Texture2D::SetBlockOfPixels32",
    "OrvikEngine.Texture2D::LoadImage",
    "OrvikEngine.Texture2D::LoadRawTextureData",
    "OrvikEngine.Texture2D::GetPixels",
    "OrvikEngine.Texture2D::GetPixels32",
    "OrvikEngine.Texture2D::Apply",
    "OrvikEngine.Texture2D::Resize",
    "OrvikEngine.Texture2D::Internal_ResizeWH",
    "OrvikEngine.Texture2D::INTERNAL_CALL_Compress",
    "OrvikEngine.Texture2D::PackTextures",
    "OrvikEngine.Texture2D::INTERNAL_CALL_ReadPixels",
    "OrvikEngine.Texture2D::EncodeToPNG",
    "OrvikEngine.Texture2D::EncodeToJPG",
    "OrvikEngine.Cubemap::INTERNAL_CALL_SetPixel",
    "OrvikEngine.Cubemap::GetPixel",
    "OrvikEngine.Cubemap::GetPixels",
    "OrvikEngine.Cubemap::SetPixels",
    "OrvikEngine.Cubemap::Apply",
    "OrvikEngine.Cubemap::get_format",
    "OrvikEngine.Cubemap::Internal_Create",
    "OrvikEngine.Cubemap::SmoothEdges",
    "OrvikEngine.Texture3D::get_depth",
    "OrvikEngine.Texture3D::GetPixels",
    "OrvikEngine.Texture3D::SetPixels",
    "OrvikEngine.Texture3D::Apply",
    "OrvikEngine.Texture3D::get_format",
    "OrvikEngine.Texture3D::Internal_Create",
    "OrvikEngine.SparseTexture::get_tileWidth",
    "OrvikEngine.SparseTexture::get_tileHeight",
    "OrvikEngine.SparseTexture::get_isCreated",
    "OrvikEngine.SparseTexture::Internal_Create",
    "OrvikEngine.SparseTexture::UpdateTile",
    "OrvikEngine.SparseTexture::UpdateTileRaw",
    "OrvikEngine.SparseTexture::UnloadTile",
    "OrvikEngine.RenderTexture::Internal_CreateRenderTexture",
    "OrvikEngine.RenderTexture::GetTemporary",
    "OrvikEngine.RenderTexture::ReleaseTemporary",
    "OrvikEngine.RenderTexture::Internal_GetWidth",
    "OrvikEngine.RenderTexture::Internal_SetWidth",
    "OrvikEngine.RenderTexture::Internal_GetHeight",
    "OrvikEngine.RenderTexture::Internal_SetHeight",
    "OrvikEngine.RenderTexture::Internal_SetSRGBReadWrite",
    "OrvikEngine.RenderTexture::get_depth",
    "OrvikEngine.RenderTexture::set_depth",
    "OrvikEngine.RenderTexture::get_isPowerOfTwo",
    "OrvikEngine.RenderTexture::set_isPowerOfTwo",
    "OrvikEngine.RenderTexture::get_sRGB",
    "OrvikEngine.RenderTexture::get_format",
    "OrvikEngine.RenderTexture::set_format",
    "OrvikEngine.RenderTexture::get_useMipMap",
    "OrvikEngine.RenderTexture::set_useMipMap",
    "OrvikEngine.RenderTexture::get_generateMips",
    "OrvikEngine.RenderTexture::set_generateMips",
    "OrvikEngine.RenderTexture::get_isCubemap",
    "OrvikEngine.RenderTexture::set_isCubemap",
    "OrvikEngine.RenderTexture::get_isVolume",
    "OrvikEngine.RenderTexture::set_isVolume",
    "OrvikEngine.RenderTexture::get_volumeDepth",
    "OrvikEngine.RenderTexture::set_volumeDepth",
    "OrvikEngine.RenderTexture::get_antiAliasing",
    "OrvikEngine.RenderTexture::set_antiAliasing",
    "OrvikEngine.RenderTexture::get_enableRandomWrite",
    "OrvikEngine.RenderTexture::set_enableRandomWrite",
    "OrvikEngine.RenderTexture::INTERNAL_CALL_Create",
    "OrvikEngine.RenderTexture::INTERNAL_CALL_Release",
    "OrvikEngine.RenderTexture::INTERNAL_CALL_IsCreated",
    "OrvikEngine.RenderTexture::INTERNAL_CALL_DiscardContents",
    "OrvikEngine.RenderTexture::DiscardContents",
    "OrvikEngine.RenderTexture::INTERNAL_CALL_MarkRestoreExpected",
    "OrvikEngine.RenderTexture::GetColorBuffer",
    "OrvikEngine.RenderTexture::GetDepthBuffer",
    "OrvikEngine.RenderTexture::SetGlobalShaderProperty",
    "OrvikEngine.RenderTexture::get_active",
    "OrvikEngine.RenderTexture::set_active",
    "OrvikEngine.RenderTexture::get_enabled",
    "OrvikEngine.RenderTexture::set_enabled",
    "OrvikEngine.RenderTexture::Internal_GetTexelOffset",
    "OrvikEngine.RenderTexture::SupportsStencil",
    "OrvikEngine.RenderSettings::get_fog",
    "OrvikEngine.RenderSettings::set_fog",
    "OrvikEngine.RenderSettings::get_fogMode",
    "OrvikEngine.RenderSettings::set_fogMode",
    "OrvikEngine.RenderSettings::INTERNAL_get_fogColor",
    "OrvikEngine.RenderSettings::INTERNAL_set_fogColor",
    "OrvikEngine.RenderSettings::get_fogDensity",
    "OrvikEngine.RenderSettings::set_fogDensity",
    "OrvikEngine.RenderSettings::get_fogStartDistance",
    "OrvikEngine.RenderSettings::set_fogStartDistance",
    "OrvikEngine.RenderSettings::get_fogEndDistance",
    "OrvikEngine.RenderSettings::set_fogEndDistance",
    "OrvikEngine.RenderSettings::get_ambientMode",
    "OrvikEngine.RenderSettings::set_ambientMode",
    "OrvikEngine.RenderSettings::INTERNAL_get_ambientSkyColor",
    "OrvikEngine.RenderSettings::INTERNAL_set_ambientSkyColor",
    "OrvikEngine.RenderSettings::INTERNAL_get_ambientEquatorColor",
    "OrvikEngine.RenderSettings::INTERNAL_set_ambientEquatorColor",
    "OrvikEngine.RenderSettings::INTERNAL_get_ambientGroundColor",
    "OrvikEngine.RenderSettings::INTERNAL_set_ambientGroundColor",
    "OrvikEngine.RenderSettings::INTERNAL_get_ambientLight",
    "OrvikEngine.RenderSettings::INTERNAL_set_ambientLight",
    "OrvikEngine.RenderSettings::get_ambientSkyboxAmount",
    "OrvikEngine.RenderSettings::set_ambientSkyboxAmount",
    "OrvikEngine.RenderSettings::get_ambientIntensity",
    "OrvikEngine.RenderSettings::set_ambientIntensity",
    "OrvikEngine.RenderSettings::INTERNAL_get_ambientProbe",
    "OrvikEngine.RenderSettings::INTERNAL_set_ambientProbe",
    "OrvikEngine.RenderSettings::get_reflectionIntensity",
    "OrvikEngine.RenderSettings::set_reflectionIntensity",
    "OrvikEngine.RenderSettings::get_reflectionBounces",
    "OrvikEngine.RenderSettings::set_reflectionBounces",
    "OrvikEngine.RenderSettings::get_haloStrength",
    "OrvikEngine.RenderSettings::set_haloStrength",
    "OrvikEngine.RenderSettings::get_flareStrength",
    "OrvikEngine.RenderSettings::set_flareStrength",
    "OrvikEngine.RenderSettings::get_flareFadeSpeed",
    "OrvikEngine.RenderSettings::set_flareFadeSpeed",
    "OrvikEngine.RenderSettings::get_skybox",
    "OrvikEngine.RenderSettings::set_skybox",
    "OrvikEngine.RenderSettings::get_defaultReflectionMode",
    "OrvikEngine.RenderSettings::set_defaultReflectionMode",
    "OrvikEngine.RenderSettings::get_defaultReflectionResolution",
    "OrvikEngine.RenderSettings::set_defaultReflectionResolution",
    "OrvikEngine.RenderSettings::get_customReflection",
    "OrvikEngine.RenderSettings::set_customReflection",
    "OrvikEngine.RenderSettings::Reset",
    "OrvikEngine.RenderSettings::GetRenderSettings",
    "OrvikEngine.QualitySettings::get_names",
    "OrvikEngine.QualitySettings::GetQualityLevel",
    "OrvikEngine.QualitySettings::SetQualityLevel",
    "OrvikEngine.QualitySettings::get_currentLevel",
    "OrvikEngine.QualitySettings::set_currentLevel",
    "OrvikEngine.QualitySettings::IncreaseLevel",
    "OrvikEngine.QualitySettings::DecreaseLevel",
    "OrvikEngine.QualitySettings::get_pixelLightCount",
    "OrvikEngine.QualitySettings::set_pixelLightCount",
    "OrvikEngine.QualitySettings::get_shadowProjection",
    "OrvikEngine.QualitySettings::set_shadowProjection",
    "OrvikEngine.QualitySettings::get_shadowCascades",
    "OrvikEngine.QualitySettings::set_shadowCascades",
    "OrvikEngine.QualitySettings::get_shadowDistance",
    "OrvikEngine.QualitySettings::set_shadowDistance",
    "OrvikEngine.QualitySettings::get_shadowCascade2Split",
    "OrvikEngine.QualitySettings::set_shadowCascade2Split",
    "OrvikEngine.QualitySettings::INTERNAL_get_shadowCascade4Split",
    "OrvikEngine.QualitySettings::INTERNAL_set_shadowCascade4Split",
    "OrvikEngine.QualitySettings::get_masterTextureLimit",
    "OrvikEngine.QualitySettings::set_masterTextureLimit",
    "OrvikEngine.QualitySettings::get_anisotropicFiltering",
    "OrvikEngine.QualitySettings::set_anisotropicFiltering",
    "OrvikEngine.QualitySettings::get_lodBias",
    "OrvikEngine.QualitySettings::set_lodBias",
    "OrvikEngine.QualitySettings::get_maximumLODLevel",
    "OrvikEngine.QualitySettings::set_maximumLODLevel",
    "OrvikEngine.QualitySettings::get_particleRaycastBudget",
    "OrvikEngine.QualitySettings::set_particleRaycastBudget",
    "OrvikEngine.QualitySettings::get_softVegetation",
    "OrvikEngine.QualitySettings::set_softVegetation",
    "OrvikEngine.QualitySettings::get_billboardsFaceCameraPosition",
    "OrvikEngine.QualitySettings::set_billboardsFaceCameraPosition",
    "OrvikEngine.QualitySettings::get_maxQueuedFrames",
    "OrvikEngine.QualitySettings::set_maxQueuedFrames",
    "OrvikEngine.QualitySettings::get_vSyncCount",
    "OrvikEngine.QualitySettings::set_vSyncCount",
    "OrvikEngine.QualitySettings::get_antiAliasing",
    "OrvikEngine.QualitySettings::set_antiAliasing",
    "OrvikEngine.QualitySettings::get_desiredColorSpace",
    "OrvikEngine.QualitySettings::get_activeColorSpace",
    "OrvikEngine.QualitySettings::get_blendWeights",
    "OrvikEngine.QualitySettings::set_blendWeights",
    "OrvikEngine.LightProbes::INTERNAL_CALL_GetInterpolatedProbe",
    "OrvikEngine.LightProbes::get_positions",
    "OrvikEngine.LightProbes::get_bakedProbes",
    "OrvikEngine.LightProbes::set_bakedProbes",
    "OrvikEngine.LightProbes::get_count",
    "OrvikEngine.LightProbes::get_cellCount",
    "OrvikEngine.LightmapSettings::get_lightmaps",
    "OrvikEngine.LightmapSettings::set_lightmaps",
    "OrvikEngine.LightmapSettings::get_lightmapsModeLegacy",
    "OrvikEngine.LightmapSettings::set_lightmapsModeLegacy",
    "OrvikEngine.LightmapSettings::get_lightmapsMode",
    "OrvikEngine.LightmapSettings::set_lightmapsMode",
    "OrvikEngine.LightmapSettings::get_lightProbes",
    "OrvikEngine.LightmapSettings::set_lightProbes",
    "OrvikEngine.LightmapSettings::Reset",
    "OrvikEngine.Screen::get_resolutions",
    "OrvikEngine.Screen::get_currentResolution",
    "OrvikEngine.Screen::SetResolution",
    "OrvikEngine.Screen::get_width",
    "OrvikEngine.Screen::get_height",
    "OrvikEngine.Screen::get_dpi",
    "OrvikEngine.Screen::get_fullScreen",
    "OrvikEngine.Screen::set_fullScreen",
    "OrvikEngine.Screen::get_autorotateToPortrait",
    "OrvikEngine.Screen::set_autorotateToPortrait",
    "OrvikEngine.Screen::get_autorotateToPortraitUpsideDown",
    "OrvikEngine.Screen::set_autorotateToPortraitUpsideDown",
    "OrvikEngine.Screen::get_autorotateToLandscapeLeft",
    "OrvikEngine.Screen::set_autorotateToLandscapeLeft",
    "OrvikEngine.Screen::get_autorotateToLandscapeRight",
    "OrvikEngine.Screen::set_autorotateToLandscapeRight",
    "OrvikEngine.Screen::get_orientation",
    "OrvikEngine.Screen::set_orientation",
    "OrvikEngine.Screen::get_sleepTimeout",
    "OrvikEngine.Screen::set_sleepTimeout",
    "OrvikEngine.MeshFilter::get_mesh",
    "OrvikEngine.MeshFilter::set_mesh",
    "OrvikEngine.MeshFilter::get_sharedMesh",
    "OrvikEngine.MeshFilter::set_sharedMesh",
    "OrvikEngine.CombineInstance::InternalGetMesh",
    "OrvikEngine.Mesh::Internal_Create",
    "OrvikEngine.Mesh::Clear",
    "OrvikEngine.Mesh::get_isReadable",
    "OrvikEngine.Mesh::get_canAccess",
    "OrvikEngine.Mesh::get_vertices",
    "OrvikEngine.Mesh::set_vertices",
    "OrvikEngine.Mesh::get_normals",
    "OrvikEngine.Mesh::set_normals",
    "OrvikEngine.Mesh::get_tangents",
    "OrvikEngine.Mesh::set_tangents",
    "OrvikEngine.Mesh::get_uv",
    "OrvikEngine.Mesh::set_uv",
    "OrvikEngine.Mesh::get_uv2",
    "OrvikEngine.Mesh::set_uv2",
    "OrvikEngine.Mesh::get_uv3",
    "OrvikEngine.Mesh::set_uv3",
    "OrvikEngine.Mesh::get_uv4",
    "OrvikEngine.Mesh::set_uv4",
    "OrvikEngine.Mesh::INTERNAL_get_bounds",
    "OrvikEngine.Mesh::INTERNAL_set_bounds",
    "OrvikEngine.Mesh::get_colors",
    "OrvikEngine.Mesh::set_colors",
    "OrvikEngine.Mesh::get_colors32",
    "OrvikEngine.Mesh::set_colors32",
    "OrvikEngine.Mesh::RecalculateBounds",
    "OrvikEngine.Mesh::RecalculateNormals",
    "OrvikEngine.Mesh::Optimize",
    "OrvikEngine.Mesh::get_triangles",
    "OrvikEngine.Mesh::set_triangles",
    "OrvikEngine.Mesh::GetTriangles",
    "OrvikEngine.Mesh::SetTriangles",
    "OrvikEngine.Mesh::GetIndices",
    "OrvikEngine.Mesh::SetIndices",
    "OrvikEngine.Mesh::GetTopology",
    "OrvikEngine.Mesh::get_vertexCount",
    "OrvikEngine.Mesh::get_subMeshCount",
    "OrvikEngine.Mesh::set_subMeshCount",
    "OrvikEngine.Mesh::CombineMeshes",
    "OrvikEngine.Mesh::get_boneWeights",
    "OrvikEngine.Mesh::set_boneWeights",
    "OrvikEngine.Mesh::get_bindposes",
    "OrvikEngine.Mesh::set_bindposes",
    "OrvikEngine.Mesh::MarkDynamic",
    "OrvikEngine.Mesh::UploadMeshData",
    "OrvikEngine.Mesh::get_blendShapeCount",
    "OrvikEngine.Mesh::GetBlendShapeName",
    "OrvikEngine.Mesh::GetBlendShapeIndex",
    "OrvikEngine.SkinnedMeshRenderer::get_bones",
    "OrvikEngine.SkinnedMeshRenderer::set_bones",
    "OrvikEngine.SkinnedMeshRenderer::get_rootBone",
    "OrvikEngine.SkinnedMeshRenderer::set_rootBone",
    "OrvikEngine.SkinnedMeshRenderer::get_quality",
    "OrvikEngine.SkinnedMeshRenderer::set_quality",
    "OrvikEngine.SkinnedMeshRenderer::get_sharedMesh",
    "OrvikEngine.SkinnedMeshRenderer::set_sharedMesh",
    "OrvikEngine.SkinnedMeshRenderer::get_updateWhenOffscreen",
    "OrvikEngine.SkinnedMeshRenderer::set_updateWhenOffscreen",
    "OrvikEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds",
    "OrvikEngine.SkinnedMeshRenderer::INTERNAL_set_localBounds",
    "OrvikEngine.SkinnedMeshRenderer::BakeMesh",
    "OrvikEngine.SkinnedMeshRenderer::GetBlendShapeWeight",
    "OrvikEngine.SkinnedMeshRenderer::SetBlendShapeWeight",
    "OrvikEngine.MeshRenderer::get_additionalVertexStreams",
    "OrvikEngine.MeshRenderer::set_additionalVertexStreams",
    // The renderer and property-block classes of the graphics file, in registration order.
    "OrvikEngine.OcclusionArea::INTERNAL_get_center",
    "OrvikEngine.OcclusionArea::INTERNAL_set_center",
    "OrvikEngine.OcclusionArea::INTERNAL_get_size",
    "OrvikEngine.OcclusionArea::INTERNAL_set_size",
    "OrvikEngine.OcclusionPortal::get_open",
    "OrvikEngine.OcclusionPortal::set_open",
    "OrvikEngine.LensFlare::get_flare",
    "OrvikEngine.LensFlare::set_flare",
    "OrvikEngine.LensFlare::get_brightness",
    "OrvikEngine.LensFlare::set_brightness",
    "OrvikEngine.LensFlare::get_fadeSpeed",
    "OrvikEngine.LensFlare::set_fadeSpeed",
    "OrvikEngine.LensFlare::INTERNAL_get_color",
    "OrvikEngine.LensFlare::INTERNAL_set_color",
    "OrvikEngine.Renderer::get_staticBatchRootTransform",
    "OrvikEngine.Renderer::set_staticBatchRootTransform",
    "OrvikEngine.Renderer::get_staticBatchIndex",
    "OrvikEngine.Renderer::SetSubsetIndex",
    "OrvikEngine.Renderer::get_isPartOfStaticBatch",
    "OrvikEngine.Renderer::INTERNAL_get_worldToLocalMatrix",
    "OrvikEngine.Renderer::INTERNAL_get_localToWorldMatrix",
    "OrvikEngine.Renderer::get_enabled",
    "OrvikEngine.Renderer::set_enabled",
    "OrvikEngine.Renderer::get_shadowCastingMode",
    "OrvikEngine.Renderer::set_shadowCastingMode",
    "OrvikEngine.Renderer::get_castShadows",
    "OrvikEngine.Renderer::set_castShadows",
    "OrvikEngine.Renderer::get_receiveShadows",
    "OrvikEngine.Renderer::set_receiveShadows",
    "OrvikEngine.Renderer::get_material",
    "OrvikEngine.Renderer::set_material",
    "OrvikEngine.Renderer::get_sharedMaterial",
    "OrvikEngine.Renderer::set_sharedMaterial",
    "OrvikEngine.Renderer::get_materials",
    "OrvikEngine.Renderer::set_materials",
    "OrvikEngine.Renderer::get_sharedMaterials",
    "OrvikEngine.Renderer::set_sharedMaterials",
    "OrvikEngine.Renderer::get_bounds",
    "OrvikEngine.Renderer::get_lightmapIndex",
    "OrvikEngine.Renderer::set_lightmapIndex",
    "OrvikEngine.Renderer::INTERNAL_get_lightmapScaleOffset",
    "OrvikEngine.Renderer::INTERNAL_set_lightmapScaleOffset",
    "OrvikEngine.Renderer::INTERNAL_get_realtimeLightmapScaleOffset",
    "OrvikEngine.Renderer::INTERNAL_set_realtimeLightmapScaleOffset",
    "OrvikEngine.Renderer::get_isVisible",
    "OrvikEngine.Renderer::get_useLightProbes",
    "OrvikEngine.Renderer::set_useLightProbes",
    "OrvikEngine.Renderer::get_probeAnchor",
    "OrvikEngine.Renderer::set_probeAnchor",
    "OrvikEngine.Renderer::get_reflectionProbeUsage",
    "OrvikEngine.Renderer::set_reflectionProbeUsage",
    "OrvikEngine.Renderer::SetPropertyBlock",
    "OrvikEngine.Renderer::GetPropertyBlock",
    "OrvikEngine.Renderer::get_sortingLayerName",
    "OrvikEngine.Renderer::set_sortingLayerName",
    "OrvikEngine.Renderer::get_sortingLayerID",
    "OrvikEngine.Renderer::set_sortingLayerID",
    "OrvikEngine.Renderer::get_sortingOrder",
    "OrvikEngine.Renderer::set_sortingOrder",
    "OrvikEngine.Renderer::GetClosestReflectionProbesInternal",
    "OrvikEngine.Projector::get_nearClipPlane",
    "OrvikEngine.Projector::set_nearClipPlane",
    "OrvikEngine.Projector::get_farClipPlane",
    "OrvikEngine.Projector::set_farClipPlane",
    "OrvikEngine.Projector::get_fieldOfView",
    "OrvikEngine.Projector::set_fieldOfView",
    "OrvikEngine.Projector::get_aspectRatio",
    "OrvikEngine.Projector::set_aspectRatio",
    "OrvikEngine.Projector::get_orthographic",
    "OrvikEngine.Projector::set_orthographic",
    "OrvikEngine.Projector::get_orthographicSize",
    "OrvikEngine.Projector::set_orthographicSize",
    "OrvikEngine.Projector::get_ignoreLayers",
    "OrvikEngine.Projector::set_ignoreLayers",
    "OrvikEngine.Projector::get_material",
    "OrvikEngine.Projector::set_material",
    "OrvikEngine.Skybox::get_material",
    "OrvikEngine.Skybox::set_material",
    "OrvikEngine.TrailRenderer::get_time",
    "OrvikEngine.TrailRenderer::set_time",
    "OrvikEngine.TrailRenderer::get_startWidth",
    "OrvikEngine.TrailRenderer::set_startWidth",
    "OrvikEngine.TrailRenderer::get_endWidth",
    "OrvikEngine.TrailRenderer::set_endWidth",
    "OrvikEngine.TrailRenderer::get_autodestruct",
    "OrvikEngine.TrailRenderer::set_autodestruct",
    "OrvikEngine.LineRenderer::INTERNAL_CALL_SetWidth",
    "OrvikEngine.LineRenderer::INTERNAL_CALL_SetColors",
    "OrvikEngine.LineRenderer::INTERNAL_CALL_SetVertexCount",
    "OrvikEngine.LineRenderer::INTERNAL_CALL_SetPosition",
    "OrvikEngine.LineRenderer::get_useWorldSpace",
    "OrvikEngine.LineRenderer::set_useWorldSpace",
    "OrvikEngine.MaterialPropertyBlock::InitBlock",
    "OrvikEngine.MaterialPropertyBlock::DestroyBlock",
    "OrvikEngine.MaterialPropertyBlock::SetFloat",
    "OrvikEngine.MaterialPropertyBlock::INTERNAL_CALL_SetVector",
    "OrvikEngine.MaterialPropertyBlock::INTERNAL_CALL_SetColor",
    "OrvikEngine.MaterialPropertyBlock::INTERNAL_CALL_SetMatrix",
    "OrvikEngine.MaterialPropertyBlock::SetTexture",
    "OrvikEngine.MaterialPropertyBlock::AddFloat",
    "OrvikEngine.MaterialPropertyBlock::INTERNAL_CALL_AddVector",
    "OrvikEngine.MaterialPropertyBlock::INTERNAL_CALL_AddColor",
    "OrvikEngine.MaterialPropertyBlock::INTERNAL_CALL_AddMatrix",
    "OrvikEngine.MaterialPropertyBlock::AddTexture",
    "OrvikEngine.MaterialPropertyBlock::GetFloat",
    "OrvikEngine.MaterialPropertyBlock::GetVector",
    "OrvikEngine.MaterialPropertyBlock::GetMatrix",
    "OrvikEngine.MaterialPropertyBlock::GetTexture",
    "OrvikEngine.MaterialPropertyBlock::Clear",
    "OrvikEngine.Light::get_type",
    "OrvikEngine.Light::set_type",
    "OrvikEngine.Light::INTERNAL_get_color",
    "OrvikEngine.Light::INTERNAL_set_color",
    "OrvikEngine.Light::get_intensity",
    "OrvikEngine.Light::set_intensity",
    "OrvikEngine.Light::get_bounceIntensity",
    "OrvikEngine.Light::set_bounceIntensity",
    "OrvikEngine.Light::get_shadows",
    "OrvikEngine.Light::set_shadows",
    "OrvikEngine.Light::get_shadowStrength",
    "OrvikEngine.Light::set_shadowStrength",
    "OrvikEngine.Light::get_shadowBias",
    "OrvikEngine.Light::set_shadowBias",
    "OrvikEngine.Light::get_shadowNormalBias",
    "OrvikEngine.Light::set_shadowNormalBias",
    "OrvikEngine.Light::get_shadowSoftness",
    "OrvikEngine.Light::set_shadowSoftness",
    "OrvikEngine.Light::get_shadowSoftnessFade",
    "OrvikEngine.Light::set_shadowSoftnessFade",
    "OrvikEngine.Light::get_range",
    "OrvikEngine.Light::set_range",
    "OrvikEngine.Light::get_spotAngle",
    "OrvikEngine.Light::set_spotAngle",
    "OrvikEngine.Light::get_cookieSize",
    "OrvikEngine.Light::set_cookieSize",
    "OrvikEngine.Light::get_cookie",
    "OrvikEngine.Light::set_cookie",
    "OrvikEngine.Light::get_flare",
    "OrvikEngine.Light::set_flare",
    "OrvikEngine.Light::get_renderMode",
    "OrvikEngine.Light::set_renderMode",
    "OrvikEngine.Light::get_alreadyLightmapped",
    "OrvikEngine.Light::set_alreadyLightmapped",
    "OrvikEngine.Light::get_cullingMask",
    "OrvikEngine.Light::set_cullingMask",
    "OrvikEngine.Light::get_pixelLightCount",
    "OrvikEngine.Light::set_pixelLightCount",
    "OrvikEngine.Light::GetLights",
    "OrvikEngine.ReflectionProbe::get_type",
    "OrvikEngine.ReflectionProbe::set_type",
    "OrvikEngine.ReflectionProbe::get_hdr",
    "OrvikEngine.ReflectionProbe::set_hdr",
    "OrvikEngine.ReflectionProbe::INTERNAL_get_size",
    "OrvikEngine.ReflectionProbe::INTERNAL_set_size",
    "OrvikEngine.ReflectionProbe::INTERNAL_get_center",
    "OrvikEngine.ReflectionProbe::INTERNAL_set_center",
    "OrvikEngine.ReflectionProbe::get_nearClipPlane",
    "OrvikEngine.ReflectionProbe::set_nearClipPlane",
    "OrvikEngine.ReflectionProbe::get_farClipPlane",
    "OrvikEngine.ReflectionProbe::set_farClipPlane",
    "OrvikEngine.ReflectionProbe::get_shadowDistance",
    "OrvikEngine.ReflectionProbe::set_shadowDistance",
    "OrvikEngine.ReflectionProbe::get_resolution",
    "OrvikEngine.ReflectionProbe::set_resolution",
    "OrvikEngine.ReflectionProbe::get_cullingMask",
    "OrvikEngine.ReflectionProbe::set_cullingMask",
    "OrvikEngine.ReflectionProbe::get_clearFlags",
    "OrvikEngine.ReflectionProbe::set_clearFlags",
    "OrvikEngine.ReflectionProbe::INTERNAL_get_backgroundColor",
    "OrvikEngine.ReflectionProbe::INTERNAL_set_backgroundColor",
    "OrvikEngine.ReflectionProbe::get_intensity",
    "OrvikEngine.ReflectionProbe::set_intensity",
    "OrvikEngine.ReflectionProbe::get_boxProjection",
    "OrvikEngine.ReflectionProbe::set_boxProjection",
    "OrvikEngine.ReflectionProbe::INTERNAL_get_bounds",
    "OrvikEngine.ReflectionProbe::get_mode",
    "OrvikEngine.ReflectionProbe::set_mode",
    "OrvikEngine.ReflectionProbe::get_importance",
    "OrvikEngine.ReflectionProbe::set_importance",
    "OrvikEngine.ReflectionProbe::get_refreshMode",
    "OrvikEngine.ReflectionProbe::set_refreshMode",
    "OrvikEngine.ReflectionProbe::get_timeSlicingMode",
    "OrvikEngine.ReflectionProbe::set_timeSlicingMode",
    "OrvikEngine.ReflectionProbe::get_bakedTexture",
    "OrvikEngine.ReflectionProbe::set_bakedTexture",
    "OrvikEngine.ReflectionProbe::get_customBakedTexture",
    "OrvikEngine.ReflectionProbe::set_customBakedTexture",
    "OrvikEngine.ReflectionProbe::get_texture",
    "OrvikEngine.ReflectionProbe::RenderProbe",
    "OrvikEngine.ReflectionProbe::IsFinishedRendering",
    "OrvikEngine.ReflectionProbe::BlendCubemap",
    "OrvikEngine.LightProbeGroup::get_probePositions",
    "OrvikEngine.LightProbeGroup::set_probePositions",
    "OrvikEngine.GUIElement::INTERNAL_CALL_HitTest",
    "OrvikEngine.GUIElement::GetScreenRect",
    "OrvikEngine.GUITexture::INTERNAL_get_color",
    "OrvikEngine.GUITexture::INTERNAL_set_color",
    "OrvikEngine.GUITexture::get_texture",
    "OrvikEngine.GUITexture::set_texture",
    "OrvikEngine.GUITexture::INTERNAL_get_pixelInset",
    "OrvikEngine.GUITexture::INTERNAL_set_pixelInset",
    "OrvikEngine.GUITexture::get_border",
    "OrvikEngine.GUITexture::set_border",
    "OrvikEngine.GUILayer::INTERNAL_CALL_HitTest",
};

// The real-time GI scripts' and the GI debug overlay's calls, in their
// registration order.
const char* const kGIInternalCalls[] = {
    "OrvikEngine.DynamicGI::get_indirectScale",
    "OrvikEngine.DynamicGI::set_indirectScale",
    "OrvikEngine.DynamicGI::get_updateThreshold",
    "OrvikEngine.DynamicGI::set_updateThreshold",
    "OrvikEngine.DynamicGI::INTERNAL_CALL_SetEmissive",
    "OrvikEngine.DynamicGI::UpdateMaterialsForRenderer",
    "OrvikEngine.DynamicGI::INTERNAL_CALL_UpdateMaterialsForTerrain",
    "OrvikEngine.DynamicGI::UpdateEnvironment",
    "OrvikEngine.DynamicGI::get_synchronousMode",
    "OrvikEngine.DynamicGI::set_synchronousMode",
    "OrvikEngineInternal.GIDebugVisualisation::ResetRuntimeInputTextures",
    "OrvikEngineInternal.GIDebugVisualisation::PlayCycleMode",
    "OrvikEngineInternal.GIDebugVisualisation::PauseCycleMode",
    "OrvikEngineInternal.GIDebugVisualisation::StopCycleMode",
    "OrvikEngineInternal.GIDebugVisualisation::get_cycleMode",
    "OrvikEngineInternal.GIDebugVisualisation::get_pauseCycleMode",
    "OrvikEngineInternal.GIDebugVisualisation::get_texType",
    "OrvikEngineInternal.GIDebugVisualisation::set_texType",
    "OrvikEngineInternal.GIDebugVisualisation::CycleSkipInstances",
    "OrvikEngineInternal.GIDebugVisualisation::CycleSkipSystems",
};
static_assert(sizeof(kGIInternalCalls) / sizeof(kGIInternalCalls[0]) == 20, "ten calls of each class");

// The text-rendering module's table, in its order.
const char* const kTextRenderingInternalCalls[] = {
    "OrvikEngine.GUIText::get_text",
    "OrvikEngine.GUIText::set_text",
    "OrvikEngine.GUIText::get_material",
    "OrvikEngine.GUIText::set_material",
    "OrvikEngine.GUIText::Internal_GetPixelOffset",
    "OrvikEngine.GUIText::INTERNAL_CALL_Internal_SetPixelOffset",
    "OrvikEngine.GUIText::get_font",
    "OrvikEngine.GUIText::set_font",
    "OrvikEngine.GUIText::get_alignment",
    "OrvikEngine.GUIText::set_alignment",
    "OrvikEngine.GUIText::get_anchor",
    "OrvikEngine.GUIText::set_anchor",
    "OrvikEngine.GUIText::get_lineSpacing",
    "OrvikEngine.GUIText::set_lineSpacing",
    "OrvikEngine.GUIText::get_tabSize",
    "OrvikEngine.GUIText::set_tabSize",
    "OrvikEngine.GUIText::get_fontSize",
    "OrvikEngine.GUIText::set_fontSize",
    "OrvikEngine.GUIText::get_fontStyle",
    "OrvikEngine.GUIText::set_fontStyle",
    "OrvikEngine.GUIText::get_richText",
    "OrvikEngine.GUIText::set_richText",
    "OrvikEngine.GUIText::INTERNAL_get_color",
    "OrvikEngine.GUIText::INTERNAL_set_color",
    "OrvikEngine.TextMesh::get_text",
    "OrvikEngine.TextMesh::set_text",
    "OrvikEngine.TextMesh::get_font",
    "OrvikEngine.TextMesh::set_font",
    "OrvikEngine.TextMesh::get_fontSize",
    "OrvikEngine.TextMesh::set_fontSize",
    "OrvikEngine.TextMesh::get_fontStyle",
    "OrvikEngine.TextMesh::set_fontStyle",
    "OrvikEngine.TextMesh::get_offsetZ",
    "OrvikEngine.TextMesh::set_offsetZ",
    "OrvikEngine.TextMesh::get_alignment",
    "OrvikEngine.TextMesh::set_alignment",
    "OrvikEngine.TextMesh::get_anchor",
    "OrvikEngine.TextMesh::set_anchor",
    "OrvikEngine.TextMesh::get_characterSize",
    "OrvikEngine.TextMesh::set_characterSize",
    "OrvikEngine.TextMesh::get_lineSpacing",
    "OrvikEngine.TextMesh::set_lineSpacing",
    "OrvikEngine.TextMesh::get_tabSize",
    "OrvikEngine.TextMesh::set_tabSize",
    "OrvikEngine.TextMesh::get_richText",
    "OrvikEngine.TextMesh::set_richText",
    "OrvikEngine.TextMesh::INTERNAL_get_color",
    "OrvikEngine.TextMesh::INTERNAL_set_color",
    "OrvikEngine.Font::GetOSInstalledFontNames",
    "OrvikEngine.Font::Internal_CreateFont",
    "OrvikEngine.Font::Internal_CreateDynamicFont",
    "OrvikEngine.Font::get_material",
    "OrvikEngine.Font::set_material",
    "OrvikEngine.Font::HasCharacter",
    "OrvikEngine.Font::get_fontNames",
    "OrvikEngine.Font::set_fontNames",
    "OrvikEngine.Font::get_characterInfo",
    "OrvikEngine.Font::set_characterInfo",
    "OrvikEngine.Font::RequestCharactersInTexture",
    "OrvikEngine.Font::GetCharacterInfo",
    "OrvikEngine.Font::get_dynamic",
    "OrvikEngine.Font::get_ascent",
    "OrvikEngine.Font::get_lineHeight",
    "OrvikEngine.Font::get_fontSize",
    "OrvikEngine.TextGenerator::Init",
    "OrvikEngine.TextGenerator::Dispose_cpp",
    "OrvikEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp",
    "OrvikEngine.TextGenerator::get_rectExtents",
    "OrvikEngine.TextGenerator::get_vertexCount",
    "OrvikEngine.TextGenerator::GetVerticesInternal",
    "OrvikEngine.TextGenerator::GetVerticesArray",
    "OrvikEngine.TextGenerator::get_characterCount",
    "OrvikEngine.TextGenerator::GetCharactersInternal",
    "OrvikEngine.TextGenerator::GetCharactersArray",
    "OrvikEngine.TextGenerator::get_lineCount",
    "OrvikEngine.TextGenerator::GetLinesInternal",
    "OrvikEngine.TextGenerator::GetLinesArray",
    "OrvikEngine.TextGenerator::get_fontSizeUsedForBestFit",
};

// The UI module's 51 calls, in their registration order.
const char* const kUIInternalCalls[] = {
    "OrvikEngine.CanvasGroup::get_alpha",
    "OrvikEngine.CanvasGroup::set_alpha",
    "OrvikEngine.CanvasGroup::get_interactable",
    "OrvikEngine.CanvasGroup::set_interactable",
    "OrvikEngine.CanvasGroup::get_blocksRaycasts",
    "OrvikEngine.CanvasGroup::set_blocksRaycasts",
    "OrvikEngine.CanvasGroup::get_ignoreParentGroups",
    "OrvikEngine.CanvasGroup::set_ignoreParentGroups",
    "OrvikEngine.CanvasRenderer::INTERNAL_CALL_SetColor",
    "OrvikEngine.CanvasRenderer::GetColor",
    "OrvikEngine.CanvasRenderer::GetAlpha",
    "OrvikEngine.CanvasRenderer::SetAlpha",
    "OrvikEngine.CanvasRenderer::get_isMask",
    "OrvikEngine.CanvasRenderer::set_isMask",
    "OrvikEngine.CanvasRenderer::SetMaterial",
    "OrvikEngine.CanvasRenderer::GetMaterial",
    "OrvikEngine.CanvasRenderer::SetVerticesInternal",
    "OrvikEngine.CanvasRenderer::SetVerticesInternalArray",
    "OrvikEngine.CanvasRenderer::Clear",
    "OrvikEngine.CanvasRenderer::get_relativeDepth",
    "OrvikEngine.CanvasRenderer::get_absoluteDepth",
    "OrvikEngine.Canvas::get_renderMode",
    "OrvikEngine.Canvas::set_renderMode",
    "OrvikEngine.Canvas::get_isRootCanvas",
    "OrvikEngine.Canvas::get_worldCamera",
    "OrvikEngine.Canvas::set_worldCamera",
    "OrvikEngine.Canvas::INTERNAL_get_pixelRect",
    "OrvikEngine.Canvas::get_scaleFactor",
    "OrvikEngine.Canvas::set_scaleFactor",
    "OrvikEngine.Canvas::get_referencePixelsPerUnit",
    "OrvikEngine.Canvas::set_referencePixelsPerUnit",
    "OrvikEngine.Canvas::get_overridePixelPerfect",
    "OrvikEngine.Canvas::set_overridePixelPerfect",
    "OrvikEngine.Canvas::get_pixelPerfect",
    "OrvikEngine.Canvas::set_pixelPerfect",
    "OrvikEngine.Canvas::get_planeDistance",
    "OrvikEngine.Canvas::set_planeDistance",
    "OrvikEngine.Canvas::get_renderOrder",
    "OrvikEngine.Canvas::get_overrideSorting",
    "OrvikEngine.Canvas::set_overrideSorting",
    "OrvikEngine.Canvas::get_sortingOrder",
    "OrvikEngine.Canvas::set_sortingOrder",
    "OrvikEngine.Canvas::get_sortingLayerID",
    "OrvikEngine.Canvas::set_sortingLayerID",
    "OrvikEngine.Canvas::get_sortingLayerName",
    "OrvikEngine.Canvas::set_sortingLayerName",
    "OrvikEngine.Canvas::GetDefaultCanvasMaterial",
    "OrvikEngine.Canvas::GetDefaultCanvasTextMaterial",
    "OrvikEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint",
    "OrvikEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint",
    "OrvikEngine.RectTransformUtility::PixelAdjustRect",
};

// The camera's members, in registration order.
const char* const kCommandBufferInternalCalls[] = {
    "OrvikEngine.Rendering.CommandBuffer::InitBuffer",
    "OrvikEngine.Rendering.CommandBuffer::ReleaseBuffer",
    "OrvikEngine.Rendering.CommandBuffer::get_name",
    "OrvikEngine.Rendering.CommandBuffer::set_name",
    "OrvikEngine.Rendering.CommandBuffer::get_sizeInBytes",
    "OrvikEngine.Rendering.CommandBuffer::Clear",
    "OrvikEngine.Rendering.CommandBuffer::INTERNAL_CALL_DrawMesh",
    "OrvikEngine.Rendering.CommandBuffer::DrawRenderer",
    "OrvikEngine.Rendering.CommandBuffer::SetRenderTarget_Single",
    "OrvikEngine.Rendering.CommandBuffer::SetRenderTarget_ColDepth",
    "OrvikEngine.Rendering.CommandBuffer::SetRenderTarget_Multiple",
    "OrvikEngine.Rendering.CommandBuffer::Blit_Texture",
    "OrvikEngine.Rendering.CommandBuffer::Blit_Identifier",
    "OrvikEngine.Rendering.CommandBuffer::GetTemporaryRT",
    "OrvikEngine.Rendering.CommandBuffer::ReleaseTemporaryRT",
    "OrvikEngine.Rendering.CommandBuffer::INTERNAL_CALL_ClearRenderTarget",
    "OrvikEngine.Rendering.CommandBuffer::SetGlobalFloat",
    "OrvikEngine.Rendering.CommandBuffer::INTERNAL_CALL_SetGlobalVector",
    "OrvikEngine.Rendering.CommandBuffer::INTERNAL_CALL_SetGlobalColor",
    "OrvikEngine.Rendering.CommandBuffer::INTERNAL_CALL_SetGlobalMatrix",
    "OrvikEngine.Rendering.CommandBuffer::SetGlobalTexture_Impl",
};

const char* const kCameraInternalCalls[] = {
    "OrvikEngine.Camera::get_fieldOfView",
    "OrvikEngine.Camera::set_fieldOfView",
    "OrvikEngine.Camera::get_nearClipPlane",
    "OrvikEngine.Camera::set_nearClipPlane",
    "OrvikEngine.Camera::get_farClipPlane",
    "OrvikEngine.Camera::set_farClipPlane",
    "OrvikEngine.Camera::get_renderingPath",
    "OrvikEngine.Camera::set_renderingPath",
    "OrvikEngine.Camera::get_actualRenderingPath",
    "OrvikEngine.Camera::get_hdr",
    "OrvikEngine.Camera::set_hdr",
    "OrvikEngine.Camera::get_orthographicSize",
    "OrvikEngine.Camera::set_orthographicSize",
    "OrvikEngine.Camera::get_orthographic",
    "OrvikEngine.Camera::set_orthographic",
    "OrvikEngine.Camera::get_transparencySortMode",
    "OrvikEngine.Camera::set_transparencySortMode",
    "OrvikEngine.Camera::get_depth",
    "OrvikEngine.Camera::set_depth",
    "OrvikEngine.Camera::get_aspect",
    "OrvikEngine.Camera::set_aspect",
    "OrvikEngine.Camera::get_cullingMask",
    "OrvikEngine.Camera::set_cullingMask",
    "OrvikEngine.Camera::get_PreviewCullingLayer",
    "OrvikEngine.Camera::get_eventMask",
    "OrvikEngine.Camera::set_eventMask",
    "OrvikEngine.Camera::INTERNAL_get_backgroundColor",
    "OrvikEngine.Camera::INTERNAL_set_backgroundColor",
    "OrvikEngine.Camera::INTERNAL_get_rect",
    "OrvikEngine.Camera::INTERNAL_set_rect",
    "OrvikEngine.Camera::INTERNAL_get_pixelRect",
    "OrvikEngine.Camera::INTERNAL_set_pixelRect",
    "OrvikEngine.Camera::get_targetTexture",
    "OrvikEngine.Camera::set_targetTexture",
    "OrvikEngine.Camera::SetTargetBuffersImpl",
    "OrvikEngine.Camera::SetTargetBuffersMRTImpl",
    "OrvikEngine.Camera::get_pixelWidth",
    "OrvikEngine.Camera::get_pixelHeight",
    "OrvikEngine.Camera::INTERNAL_get_cameraToWorldMatrix",
    "OrvikEngine.Camera::INTERNAL_get_worldToCameraMatrix",
    "OrvikEngine.Camera::INTERNAL_set_worldToCameraMatrix",
    "OrvikEngine.Camera::INTERNAL_CALL_ResetWorldToCameraMatrix",
    "OrvikEngine.Camera::INTERNAL_get_projectionMatrix",
    "OrvikEngine.Camera::INTERNAL_set_projectionMatrix",
    "OrvikEngine.Camera::INTERNAL_CALL_ResetProjectionMatrix",
    "OrvikEngine.Camera::INTERNAL_CALL_ResetAspect",
    "OrvikEngine.Camera::INTERNAL_get_velocity",
    "OrvikEngine.Camera::get_clearFlags",
    "OrvikEngine.Camera::set_clearFlags",
    "OrvikEngine.Camera::get_stereoEnabled",
    "OrvikEngine.Camera::get_stereoSeparation",
    "OrvikEngine.Camera::set_stereoSeparation",
    "OrvikEngine.Camera::get_stereoConvergence",
    "OrvikEngine.Camera::set_stereoConvergence",
    "OrvikEngine.Camera::get_targetDisplay",
    "OrvikEngine.Camera::set_targetDisplay",
    "OrvikEngine.Camera::INTERNAL_CALL_WorldToScreenPoint",
    "OrvikEngine.Camera::INTERNAL_CALL_WorldToViewportPoint",
    "OrvikEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint",
    "OrvikEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint",
    "OrvikEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint",
    "OrvikEngine.Camera::INTERNAL_CALL_ViewportToScreenPoint",
    "OrvikEngine.Camera::INTERNAL_CALL_ViewportPointToRay",
    "OrvikEngine.Camera::INTERNAL_CALL_ScreenPointToRay",
    "OrvikEngine.Camera::get_main",
    "OrvikEngine.Camera::get_current",
    "OrvikEngine.Camera::get_allCameras",
    "OrvikEngine.Camera::get_allCamerasCount",
    "OrvikEngine.Camera::GetAllCameras",
    "OrvikEngine.Camera::Render",
    "OrvikEngine.Camera::RenderWithShader",
    "OrvikEngine.Camera::SetReplacementShader",
    "OrvikEngine.Camera::INTERNAL_CALL_ResetReplacementShader",
    "OrvikEngine.Camera::get_useOcclusionCulling",
    "OrvikEngine.Camera::set_useOcclusionCulling",
    "OrvikEngine.Camera::RenderDontRestore",
    "OrvikEngine.Camera::SetupCurrent",
    "OrvikEngine.Camera::Internal_RenderToCubemapRT",
    "OrvikEngine.Camera::Internal_RenderToCubemapTexture",
    "OrvikEngine.Camera::get_layerCullDistances",
    "OrvikEngine.Camera::set_layerCullDistances",
    "OrvikEngine.Camera::get_layerCullSpherical",
    "OrvikEngine.Camera::set_layerCullSpherical",
    "OrvikEngine.Camera::CopyFrom",
    "OrvikEngine.Camera::get_depthTextureMode",
    "OrvikEngine.Camera::set_depthTextureMode",
    "OrvikEngine.Camera::get_clearStencilAfterLightingPass",
    "OrvikEngine.Camera::set_clearStencilAfterLightingPass",
    "OrvikEngine.Camera::IsFiltered",
    "OrvikEngine.Camera::AddCommandBuffer",
    "OrvikEngine.Camera::RemoveCommandBuffer",
    "OrvikEngine.Camera::RemoveCommandBuffers",
    "OrvikEngine.Camera::RemoveAllCommandBuffers",
    "OrvikEngine.Camera::GetCommandBuffers",
    "OrvikEngine.Camera::get_commandBufferCount",
    "OrvikEngine.Camera::INTERNAL_CALL_RaycastTry",
    "OrvikEngine.Camera::INTERNAL_CALL_RaycastTry2D",
    "OrvikEngine.Camera::INTERNAL_CALL_CalculateObliqueMatrix",
};

// The drawing members: Graphics, GL and their helpers.
// The procedural materials' and textures' table, in its order.
const char* const kProceduralInternalCalls[] = {
    "OrvikEngine.ProceduralMaterial::GetProceduralPropertyDescriptions",
    "OrvikEngine.ProceduralMaterial::HasProceduralProperty",
    "OrvikEngine.ProceduralMaterial::GetProceduralBoolean",
    "OrvikEngine.ProceduralMaterial::SetProceduralBoolean",
    "OrvikEngine.ProceduralMaterial::GetProceduralFloat",
    "OrvikEngine.ProceduralMaterial::SetProceduralFloat",
    "OrvikEngine.ProceduralMaterial::GetProceduralVector",
    "OrvikEngine.ProceduralMaterial::INTERNAL_CALL_SetProceduralVector",
    "OrvikEngine.ProceduralMaterial::GetProceduralColor",
    "OrvikEngine.ProceduralMaterial::INTERNAL_CALL_SetProceduralColor",
    "OrvikEngine.ProceduralMaterial::GetProceduralEnum",
    "OrvikEngine.ProceduralMaterial::SetProceduralEnum",
    "OrvikEngine.ProceduralMaterial::GetProceduralTexture",
    "OrvikEngine.ProceduralMaterial::SetProceduralTexture",
    "OrvikEngine.ProceduralMaterial::IsProceduralPropertyCached",
    "OrvikEngine.ProceduralMaterial::CacheProceduralProperty",
    "OrvikEngine.ProceduralMaterial::ClearCache",
    "OrvikEngine.ProceduralMaterial::get_cacheSize",
    "OrvikEngine.ProceduralMaterial::set_cacheSize",
    "OrvikEngine.ProceduralMaterial::get_animationUpdateRate",
    "OrvikEngine.ProceduralMaterial::set_animationUpdateRate",
    "OrvikEngine.ProceduralMaterial::RebuildTextures",
    "OrvikEngine.ProceduralMaterial::RebuildTexturesImmediately",
    "OrvikEngine.ProceduralMaterial::get_isProcessing",
    "OrvikEngine.ProceduralMaterial::StopRebuilds",
    "OrvikEngine.ProceduralMaterial::get_isCachedDataAvailable",
    "OrvikEngine.ProceduralMaterial::get_isLoadTimeGenerated",
    "OrvikEngine.ProceduralMaterial::set_isLoadTimeGenerated",
    "OrvikEngine.ProceduralMaterial::get_loadingBehavior",
    "OrvikEngine.ProceduralMaterial::get_isSupported",
    "OrvikEngine.ProceduralMaterial::get_substanceProcessorUsage",
    "OrvikEngine.ProceduralMaterial::set_substanceProcessorUsage",
    "OrvikEngine.ProceduralMaterial::get_preset",
    "OrvikEngine.ProceduralMaterial::set_preset",
    "OrvikEngine.ProceduralMaterial::GetGeneratedTextures",
    "OrvikEngine.ProceduralMaterial::GetGeneratedTexture",
    "OrvikEngine.ProceduralMaterial::get_isReadable",
    "OrvikEngine.ProceduralMaterial::set_isReadable",
    "OrvikEngine.ProceduralTexture::GetProceduralOutputType",
    "OrvikEngine.ProceduralTexture::GetProceduralMaterial",
    "OrvikEngine.ProceduralTexture::get_hasAlpha",
    "OrvikEngine.ProceduralTexture::HasBeenGenerated",
    "OrvikEngine.ProceduralTexture::get_format",
    "OrvikEngine.ProceduralTexture::GetPixels32",
};

const char* const kGraphicsDrawInternalCalls[] = {
    "OrvikEngine.RenderBufferHelper::GetLoadAction",
    "OrvikEngine.RenderBufferHelper::SetLoadAction",
    "OrvikEngine.RenderBufferHelper::GetStoreAction",
    "OrvikEngine.RenderBufferHelper::SetStoreAction",
    "OrvikEngine.Graphics::Internal_DrawMeshTR",
    "OrvikEngine.Graphics::Internal_DrawMeshMatrix",
    "OrvikEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow1",
    "OrvikEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2",
    "OrvikEngine.Graphics::DrawProcedural",
    "OrvikEngine.Graphics::DrawProceduralIndirect",
    "OrvikEngine.Graphics::DrawTexture",
    "OrvikEngine.Graphics::ExecuteCommandBuffer",
    "OrvikEngine.Graphics::Blit",
    "OrvikEngine.Graphics::Internal_BlitMaterial",
    "OrvikEngine.Graphics::Internal_BlitMultiTap",
    "OrvikEngine.Graphics::Internal_SetNullRT",
    "OrvikEngine.Graphics::Internal_SetRTFullSetup",
    "OrvikEngine.Graphics::Internal_SetRTSimple",
    "OrvikEngine.Graphics::Internal_SetMRTFullSetup",
    "OrvikEngine.Graphics::Internal_SetMRTSimple",
    "OrvikEngine.Graphics::GetActiveColorBuffer",
    "OrvikEngine.Graphics::GetActiveDepthBuffer",
    "OrvikEngine.Graphics::ClearRandomWriteTargets",
    "OrvikEngine.Graphics::Internal_SetRandomWriteTargetRT",
    "OrvikEngine.Graphics::Internal_SetRandomWriteTargetBuffer",
    "OrvikEngine.Graphics::SetupVertexLights",
    "OrvikEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes",
    "OrvikEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB",
    "OrvikEngine.GL::Vertex3",
    "OrvikEngine.GL::INTERNAL_CALL_Vertex",
    "OrvikEngine.GL::INTERNAL_CALL_Color",
    "OrvikEngine.GL::INTERNAL_CALL_TexCoord",
    "OrvikEngine.GL::TexCoord2",
    "OrvikEngine.GL::TexCoord3",
    "OrvikEngine.GL::MultiTexCoord2",
    "OrvikEngine.GL::MultiTexCoord3",
    "OrvikEngine.GL::INTERNAL_CALL_MultiTexCoord",
    "OrvikEngine.GL::Begin",
    "OrvikEngine.GL::End",
    "OrvikEngine.GL::LoadOrtho",
    "OrvikEngine.GL::LoadPixelMatrix",
    "OrvikEngine.GL::LoadPixelMatrixArgs",
    "OrvikEngine.GL::INTERNAL_CALL_Viewport",
    "OrvikEngine.GL::INTERNAL_CALL_LoadProjectionMatrix",
    "OrvikEngine.GL::LoadIdentity",
    "OrvikEngine.GL::INTERNAL_get_modelview",
    "OrvikEngine.GL::INTERNAL_set_modelview",
    "OrvikEngine.GL::INTERNAL_CALL_MultMatrix",
    "OrvikEngine.GL::PushMatrix",
    "OrvikEngine.GL::PopMatrix",
    "OrvikEngine.GL::INTERNAL_CALL_GetGPUProjectionMatrix",
    "OrvikEngine.GL::get_wireframe",
    "OrvikEngine.GL::set_wireframe",
    "OrvikEngine.GL::get_sRGBWrite",
    "OrvikEngine.GL::set_sRGBWrite",
    "OrvikEngine.GL::get_invertCulling",
    "OrvikEngine.GL::set_invertCulling",
    "OrvikEngine.GL::SetRevertBackfacing",
    "OrvikEngine.GL::INTERNAL_CALL_Internal_Clear",
    "OrvikEngine.GL::ClearWithSkybox",
    "OrvikEngine.GL::InvalidateState",
    "OrvikEngine.GL::IssuePluginEvent",
    "OrvikEngine.StaticBatchingUtility::InternalCombineVertices",
    "OrvikEngine.StaticBatchingUtility::InternalCombineIndices",
};

// The shader, material and shader-variant-collection members.
const char* const kShaderInternalCalls[] = {
    "OrvikEngine.Shader::Find",
    "OrvikEngine.Shader::FindBuiltin",
    "OrvikEngine.Shader::get_isSupported",
    "OrvikEngine.Shader::EnableKeyword",
    "OrvikEngine.Shader::DisableKeyword",
    "OrvikEngine.Shader::IsKeywordEnabled",
    "OrvikEngine.Shader::get_maximumLOD",
    "OrvikEngine.Shader::set_maximumLOD",
    "OrvikEngine.Shader::get_globalMaximumLOD",
    "OrvikEngine.Shader::set_globalMaximumLOD",
    "OrvikEngine.Shader::get_renderQueue",
    "OrvikEngine.Shader::get_disableBatching",
    "OrvikEngine.Shader::INTERNAL_CALL_SetGlobalColor",
    "OrvikEngine.Shader::SetGlobalFloat",
    "OrvikEngine.Shader::SetGlobalTexture",
    "OrvikEngine.Shader::INTERNAL_CALL_SetGlobalMatrix",
    "OrvikEngine.Shader::SetGlobalBuffer",
    "OrvikEngine.Shader::SetGlobalTexGenMode",
    "OrvikEngine.Shader::SetGlobalTextureMatrixName",
    "OrvikEngine.Shader::PropertyToID",
    "OrvikEngine.Shader::WarmupAllShaders",
    "OrvikEngine.Material::get_shader",
    "OrvikEngine.Material::set_shader",
    "OrvikEngine.Material::INTERNAL_CALL_SetColor",
    "OrvikEngine.Material::GetColor",
    "OrvikEngine.Material::SetFloat",
    "OrvikEngine.Material::GetFloat",
    "OrvikEngine.Material::INTERNAL_CALL_SetMatrix",
    "OrvikEngine.Material::GetMatrix",
    "OrvikEngine.Material::HasProperty",
    "OrvikEngine.Material::SetTexture",
    "OrvikEngine.Material::GetTexture",
    "OrvikEngine.Material::Internal_GetTextureOffset",
    "OrvikEngine.Material::Internal_GetTextureScale",
    "OrvikEngine.Material::INTERNAL_CALL_SetTextureOffset",
    "OrvikEngine.Material::INTERNAL_CALL_SetTextureScale",
    "OrvikEngine.Material::SetBuffer",
    "OrvikEngine.Material::GetTag",
    "OrvikEngine.Material::Lerp",
    "OrvikEngine.Material::get_passCount",
    "OrvikEngine.Material::SetPass",
    "OrvikEngine.Material::get_renderQueue",
    "OrvikEngine.Material::set_renderQueue",
    "OrvikEngine.Material::Internal_CreateWithString",
    "OrvikEngine.Material::Internal_CreateWithShader",
    "OrvikEngine.Material::Internal_CreateWithMaterial",
    "OrvikEngine.Material::CopyPropertiesFromMaterial",
    "OrvikEngine.Material::EnableKeyword",
    "OrvikEngine.Material::DisableKeyword",
    "OrvikEngine.Material::IsKeywordEnabled",
    "OrvikEngine.Material::get_shaderKeywords",
    "OrvikEngine.Material::set_shaderKeywords",
    "OrvikEngine.Material::get_globalIlluminationFlags",
    "OrvikEngine.Material::set_globalIlluminationFlags",
    "OrvikEngine.ShaderVariantCollection/ShaderVariant::Internal_CheckVariant",
    "OrvikEngine.ShaderVariantCollection::Internal_Create",
    "OrvikEngine.ShaderVariantCollection::get_shaderCount",
    "OrvikEngine.ShaderVariantCollection::get_variantCount",
    "OrvikEngine.ShaderVariantCollection::AddInternal",
    "OrvikEngine.ShaderVariantCollection::RemoveInternal",
    "OrvikEngine.ShaderVariantCollection::ContainsInternal",
    "OrvikEngine.ShaderVariantCollection::Clear",
    "OrvikEngine.ShaderVariantCollection::get_isWarmedUp",
    "OrvikEngine.ShaderVariantCollection::WarmUp",
};

// The compute-shader and compute-buffer members.
const char* const kComputeInternalCalls[] = {
    "OrvikEngine.ComputeShader::FindKernel",
    "OrvikEngine.ComputeShader::SetFloat",
    "OrvikEngine.ComputeShader::SetInt",
    "OrvikEngine.ComputeShader::INTERNAL_CALL_SetVector",
    "OrvikEngine.ComputeShader::Internal_SetFloats",
    "OrvikEngine.ComputeShader::Internal_SetInts",
    "OrvikEngine.ComputeShader::SetTexture",
    "OrvikEngine.ComputeShader::SetBuffer",
    "OrvikEngine.ComputeShader::Dispatch",
    "OrvikEngine.ComputeBuffer::InitBuffer",
    "OrvikEngine.ComputeBuffer::DestroyBuffer",
    "OrvikEngine.ComputeBuffer::get_count",
    "OrvikEngine.ComputeBuffer::get_stride",
    "OrvikEngine.ComputeBuffer::InternalSetData",
    "OrvikEngine.ComputeBuffer::InternalGetData",
    "OrvikEngine.ComputeBuffer::CopyCount",
};
static_assert(sizeof(kShaderInternalCalls) / sizeof(kShaderInternalCalls[0]) == 64, "the shader bindings file's 64 names");
static_assert(sizeof(kComputeInternalCalls) / sizeof(kComputeInternalCalls[0]) == 16, "the compute bindings file's 16 names");
const char* const kLODSpriteBillboardInternalCalls[] = {
    "OrvikEngine.LODGroup::INTERNAL_get_localReferencePoint",
    "OrvikEngine.LODGroup::INTERNAL_set_localReferencePoint",
    "OrvikEngine.LODGroup::get_size",
    "OrvikEngine.LODGroup::set_size",
    "OrvikEngine.LODGroup::get_lodCount",
    "OrvikEngine.LODGroup::get_enabled",
    "OrvikEngine.LODGroup::set_enabled",
    "OrvikEngine.LODGroup::RecalculateBounds",
    "OrvikEngine.LODGroup::SetLODS",
    "OrvikEngine.LODGroup::ForceLOD",
    "OrvikEngine.Sprite::INTERNAL_CALL_Create",
    "OrvikEngine.Sprite::get_bounds",
    "OrvikEngine.Sprite::get_rect",
    "OrvikEngine.Sprite::get_pixelsPerUnit",
    "OrvikEngine.Sprite::get_texture",
    "OrvikEngine.Sprite::get_textureRect",
    "OrvikEngine.Sprite::Internal_GetTextureRectOffset",
    "OrvikEngine.Sprite::get_packed",
    "OrvikEngine.Sprite::get_packingMode",
    "OrvikEngine.Sprite::get_packingRotation",
    "OrvikEngine.Sprite::Internal_GetPivot",
    "OrvikEngine.Sprite::get_border",
    "OrvikEngine.Sprite::get_vertices",
    "OrvikEngine.Sprite::get_triangles",
    "OrvikEngine.Sprite::get_uv",
    "OrvikEngine.Sprite::OverrideGeometry",
    "OrvikEngine.SpriteRenderer::GetSprite_INTERNAL",
    "OrvikEngine.SpriteRenderer::SetSprite_INTERNAL",
    "OrvikEngine.SpriteRenderer::INTERNAL_get_color",
    "OrvikEngine.SpriteRenderer::INTERNAL_set_color",
    "OrvikEngine.Sprites.DataUtility::GetInnerUV",
    "OrvikEngine.Sprites.DataUtility::GetOuterUV",
    "OrvikEngine.Sprites.DataUtility::GetPadding",
    "OrvikEngine.Sprites.DataUtility::Internal_GetMinSize",
    "OrvikEngine.BillboardAsset::get_width",
    "OrvikEngine.BillboardAsset::set_width",
    "OrvikEngine.BillboardAsset::get_height",
    "OrvikEngine.BillboardAsset::set_height",
    "OrvikEngine.BillboardAsset::get_bottom",
    "OrvikEngine.BillboardAsset::set_bottom",
    "OrvikEngine.BillboardAsset::get_imageCount",
    "OrvikEngine.BillboardAsset::get_vertexCount",
    "OrvikEngine.BillboardAsset::get_indexCount",
    "OrvikEngine.BillboardAsset::get_material",
    "OrvikEngine.BillboardAsset::set_material",
    "OrvikEngine.BillboardAsset::MakeRenderMesh",
    "OrvikEngine.BillboardAsset::MakeMaterialProperties",
    "OrvikEngine.BillboardAsset::MakePreviewMesh",
    "OrvikEngine.BillboardRenderer::get_billboard",
    "OrvikEngine.BillboardRenderer::set_billboard",
};
static_assert(sizeof(kLODSpriteBillboardInternalCalls) / sizeof(kLODSpriteBillboardInternalCalls[0]) == 50,
              "the LOD (10), sprite (24) and billboard (16) bindings files' names");
// The network bindings' names in their registration order.
const char* const kNetworkInternalCalls[] = {
    "OrvikEngine.NetworkPlayer::Internal_GetIPAddress",
    "OrvikEngine.NetworkPlayer::Internal_GetPort",
    "OrvikEngine.NetworkPlayer::Internal_GetExternalIP",
    "OrvikEngine.NetworkPlayer::Internal_GetExternalPort",
    "OrvikEngine.NetworkPlayer::Internal_GetLocalIP",
    "OrvikEngine.NetworkPlayer::Internal_GetLocalPort",
    "OrvikEngine.NetworkPlayer::Internal_GetPlayerIndex",
    "OrvikEngine.NetworkPlayer::Internal_GetGUID",
    "OrvikEngine.NetworkPlayer::Internal_GetLocalGUID",
    "OrvikEngine.NetworkViewID::get_unassigned",
    "OrvikEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine",
    "OrvikEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner",
    "OrvikEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString",
    "OrvikEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare",
    "OrvikEngine.Ping::.ctor",
    "OrvikEngine.Ping::DestroyPing",
    "OrvikEngine.Ping::get_isDone",
    "OrvikEngine.Ping::get_time",
    "OrvikEngine.Ping::get_ip",
    "OrvikEngine.NetworkView::Internal_RPC",
    "OrvikEngine.NetworkView::Internal_RPC_Target",
    "OrvikEngine.NetworkView::get_observed",
    "OrvikEngine.NetworkView::set_observed",
    "OrvikEngine.NetworkView::get_stateSynchronization",
    "OrvikEngine.NetworkView::set_stateSynchronization",
    "OrvikEngine.NetworkView::Internal_GetViewID",
    "OrvikEngine.NetworkView::INTERNAL_CALL_Internal_SetViewID",
    "OrvikEngine.NetworkView::get_group",
    "OrvikEngine.NetworkView::set_group",
    "OrvikEngine.NetworkView::SetScope",
    "OrvikEngine.NetworkView::INTERNAL_CALL_Find",
    "OrvikEngine.Network::InitializeServer",
    "OrvikEngine.Network::Internal_InitializeServerDeprecated",
    "OrvikEngine.Network::get_incomingPassword",
    "OrvikEngine.Network::set_incomingPassword",
    "OrvikEngine.Network::get_logLevel",
    "OrvikEngine.Network::set_logLevel",
    "OrvikEngine.Network::InitializeSecurity",
    "OrvikEngine.Network::Internal_ConnectToSingleIP",
    "OrvikEngine.Network::Internal_ConnectToGuid",
    "OrvikEngine.Network::Internal_ConnectToIPs",
    "OrvikEngine.Network::Disconnect",
    "OrvikEngine.Network::CloseConnection",
    "OrvikEngine.Network::get_connections",
    "OrvikEngine.Network::Internal_GetPlayer",
    "OrvikEngine.Network::Internal_AllocateViewID",
    "OrvikEngine.Network::INTERNAL_CALL_Instantiate",
    "OrvikEngine.Network::INTERNAL_CALL_Destroy",
    "OrvikEngine.Network::DestroyPlayerObjects",
    "OrvikEngine.Network::INTERNAL_CALL_Internal_RemoveRPCs",
    "OrvikEngine.Network::get_isClient",
    "OrvikEngine.Network::get_isServer",
    "OrvikEngine.Network::get_peerType",
    "OrvikEngine.Network::SetLevelPrefix",
    "OrvikEngine.Network::GetLastPing",
    "OrvikEngine.Network::GetAveragePing",
    "OrvikEngine.Network::get_sendRate",
    "OrvikEngine.Network::set_sendRate",
    "OrvikEngine.Network::get_isMessageQueueRunning",
    "OrvikEngine.Network::set_isMessageQueueRunning",
    "OrvikEngine.Network::SetReceivingEnabled",
    "OrvikEngine.Network::Internal_SetSendingGlobal",
    "OrvikEngine.Network::Internal_SetSendingSpecific",
    "OrvikEngine.Network::Internal_GetTime",
    "OrvikEngine.Network::get_minimumAllocatableViewIDs",
    "OrvikEngine.Network::set_minimumAllocatableViewIDs",
    "OrvikEngine.Network::get_useNat",
    "OrvikEngine.Network::set_useNat",
    "OrvikEngine.Network::get_natFacilitatorIP",
    "OrvikEngine.Network::set_natFacilitatorIP",
    "OrvikEngine.Network::get_natFacilitatorPort",
    "OrvikEngine.Network::set_natFacilitatorPort",
    "OrvikEngine.Network::TestConnection",
    "OrvikEngine.Network::TestConnectionNAT",
    "OrvikEngine.Network::get_connectionTesterIP",
    "OrvikEngine.Network::set_connectionTesterIP",
    "OrvikEngine.Network::get_connectionTesterPort",
    "OrvikEngine.Network::set_connectionTesterPort",
    "OrvikEngine.Network::HavePublicAddress",
    "OrvikEngine.Network::get_maxConnections",
    "OrvikEngine.Network::set_maxConnections",
    "OrvikEngine.Network::get_proxyIP",
    "OrvikEngine.Network::set_proxyIP",
    "OrvikEngine.Network::get_proxyPort",
    "OrvikEngine.Network::set_proxyPort",
    "OrvikEngine.Network::get_useProxy",
    "OrvikEngine.Network::set_useProxy",
    "OrvikEngine.Network::get_proxyPassword",
    "OrvikEngine.Network::set_proxyPassword",
    "OrvikEngine.BitStream::Serializeb",
    "OrvikEngine.BitStream::Serializec",
    "OrvikEngine.BitStream::Serializes",
    "OrvikEngine.BitStream::Serializei",
    "OrvikEngine.BitStream::Serializef",
    "OrvikEngine.BitStream::INTERNAL_CALL_Serializeq",
    "OrvikEngine.BitStream::INTERNAL_CALL_Serializev",
    "OrvikEngine.BitStream::INTERNAL_CALL_Serializen",
    "OrvikEngine.BitStream::get_isReading",
    "OrvikEngine.BitStream::get_isWriting",
    "OrvikEngine.BitStream::Serialize",
    "OrvikEngine.MasterServer::get_ipAddress",
    "OrvikEngine.MasterServer::set_ipAddress",
    "OrvikEngine.MasterServer::get_port",
    "OrvikEngine.MasterServer::set_port",
    "OrvikEngine.MasterServer::RequestHostList",
    "OrvikEngine.MasterServer::PollHostList",
    "OrvikEngine.MasterServer::RegisterHost",
    "OrvikEngine.MasterServer::UnregisterHost",
    "OrvikEngine.MasterServer::ClearHostList",
    "OrvikEngine.MasterServer::get_updateRate",
    "OrvikEngine.MasterServer::set_updateRate",
    "OrvikEngine.MasterServer::get_dedicatedServer",
    "OrvikEngine.MasterServer::set_dedicatedServer",
    "OrvikEngine.NetworkMessageInfo::NullNetworkView",
};
static_assert(sizeof(kNetworkInternalCalls) / sizeof(kNetworkInternalCalls[0]) == 114, "the network bindings' 114 names");

// The audio module's tables in their order: the audio classes (205), the
// mixer (8), its snapshots (2) and groups (1), the movie texture (9).
const char* const kAudioInternalCalls[] = {
    "OrvikEngine.AudioSettings::get_driverCapabilities",
    "OrvikEngine.AudioSettings::get_speakerMode",
    "OrvikEngine.AudioSettings::set_speakerMode",
    "OrvikEngine.AudioSettings::get_dspTime",
    "OrvikEngine.AudioSettings::get_outputSampleRate",
    "OrvikEngine.AudioSettings::set_outputSampleRate",
    "OrvikEngine.AudioSettings::GetDSPBufferSize",
    "OrvikEngine.AudioSettings::SetDSPBufferSize",
    "OrvikEngine.AudioSettings::GetConfiguration",
    "OrvikEngine.AudioSettings::INTERNAL_CALL_Reset",
    "OrvikEngine.AudioClip::get_length",
    "OrvikEngine.AudioClip::get_samples",
    "OrvikEngine.AudioClip::get_channels",
    "OrvikEngine.AudioClip::get_frequency",
    "OrvikEngine.AudioClip::get_isReadyToPlay",
    "OrvikEngine.AudioClip::get_loadType",
    "OrvikEngine.AudioClip::LoadAudioData",
    "OrvikEngine.AudioClip::UnloadAudioData",
    "OrvikEngine.AudioClip::get_preloadAudioData",
    "OrvikEngine.AudioClip::get_loadState",
    "OrvikEngine.AudioClip::get_loadInBackground",
    "OrvikEngine.AudioClip::GetData",
    "OrvikEngine.AudioClip::SetData",
    "OrvikEngine.AudioClip::Construct_Internal",
    "OrvikEngine.AudioClip::Init_Internal",
    "OrvikEngine.AudioListener::get_volume",
    "OrvikEngine.AudioListener::set_volume",
    "OrvikEngine.AudioListener::get_pause",
    "OrvikEngine.AudioListener::set_pause",
    "OrvikEngine.AudioListener::get_velocityUpdateMode",
    "OrvikEngine.AudioListener::set_velocityUpdateMode",
    "OrvikEngine.AudioListener::GetOutputDataHelper",
    "OrvikEngine.AudioListener::GetSpectrumDataHelper",
    "OrvikEngine.AudioSource::get_volume",
    "OrvikEngine.AudioSource::set_volume",
    "OrvikEngine.AudioSource::get_time",
    "OrvikEngine.AudioSource::set_time",
    "OrvikEngine.AudioSource::get_timeSamples",
    "OrvikEngine.AudioSource::set_timeSamples",
    "OrvikEngine.AudioSource::get_loop",
    "OrvikEngine.AudioSource::set_loop",
    "OrvikEngine.AudioSource::get_panStereo",
    "OrvikEngine.AudioSource::set_panStereo",
    "OrvikEngine.AudioSource::get_spatialBlend",
    "OrvikEngine.AudioSource::set_spatialBlend",
    "OrvikEngine.AudioSource::get_reverbZoneMix",
    "OrvikEngine.AudioSource::set_reverbZoneMix",
    "OrvikEngine.AudioSource::get_bypassEffects",
    "OrvikEngine.AudioSource::set_bypassEffects",
    "OrvikEngine.AudioSource::get_bypassListenerEffects",
    "OrvikEngine.AudioSource::set_bypassListenerEffects",
    "OrvikEngine.AudioSource::get_bypassReverbZones",
    "OrvikEngine.AudioSource::set_bypassReverbZones",
    "OrvikEngine.AudioSource::get_dopplerLevel",
    "OrvikEngine.AudioSource::set_dopplerLevel",
    "OrvikEngine.AudioSource::get_spread",
    "OrvikEngine.AudioSource::set_spread",
    "OrvikEngine.AudioSource::get_priority",
    "OrvikEngine.AudioSource::set_priority",
    "OrvikEngine.AudioSource::get_mute",
    "OrvikEngine.AudioSource::set_mute",
    "OrvikEngine.AudioSource::get_minDistance",
    "OrvikEngine.AudioSource::set_minDistance",
    "OrvikEngine.AudioSource::get_maxDistance",
    "OrvikEngine.AudioSource::set_maxDistance",
    "OrvikEngine.AudioSource::get_rolloffMode",
    "OrvikEngine.AudioSource::set_rolloffMode",
    "OrvikEngine.AudioSource::get_pitch",
    "OrvikEngine.AudioSource::set_pitch",
    "OrvikEngine.AudioSource::get_ignoreListenerVolume",
    "OrvikEngine.AudioSource::set_ignoreListenerVolume",
    "OrvikEngine.AudioSource::get_playOnAwake",
    "OrvikEngine.AudioSource::set_playOnAwake",
    "OrvikEngine.AudioSource::get_ignoreListenerPause",
    "OrvikEngine.AudioSource::set_ignoreListenerPause",
    "OrvikEngine.AudioSource::get_velocityUpdateMode",
    "OrvikEngine.AudioSource::set_velocityUpdateMode",
    "OrvikEngine.AudioSource::get_clip",
    "OrvikEngine.AudioSource::set_clip",
    "OrvikEngine.AudioSource::get_outputAudioMixerGroup",
    "OrvikEngine.AudioSource::set_outputAudioMixerGroup",
    "OrvikEngine.AudioSource::Play",
    "OrvikEngine.AudioSource::PlayDelayed",
    "OrvikEngine.AudioSource::PlayScheduled",
    "OrvikEngine.AudioSource::SetScheduledStartTime",
    "OrvikEngine.AudioSource::SetScheduledEndTime",
    "OrvikEngine.AudioSource::Stop",
    "OrvikEngine.AudioSource::INTERNAL_CALL_Pause",
    "OrvikEngine.AudioSource::INTERNAL_CALL_UnPause",
    "OrvikEngine.AudioSource::get_isPlaying",
    "OrvikEngine.AudioSource::PlayOneShot",
    "OrvikEngine.AudioSource::GetOutputDataHelper",
    "OrvikEngine.AudioSource::GetSpectrumDataHelper",
    "OrvikEngine.AudioSource::get_minVolume",
    "OrvikEngine.AudioSource::set_minVolume",
    "OrvikEngine.AudioSource::get_maxVolume",
    "OrvikEngine.AudioSource::set_maxVolume",
    "OrvikEngine.AudioSource::get_rolloffFactor",
    "OrvikEngine.AudioSource::set_rolloffFactor",
    "OrvikEngine.AudioReverbZone::get_minDistance",
    "OrvikEngine.AudioReverbZone::set_minDistance",
    "OrvikEngine.AudioReverbZone::get_maxDistance",
    "OrvikEngine.AudioReverbZone::set_maxDistance",
    "OrvikEngine.AudioReverbZone::get_reverbPreset",
    "OrvikEngine.AudioReverbZone::set_reverbPreset",
    "OrvikEngine.AudioReverbZone::get_room",
    "OrvikEngine.AudioReverbZone::set_room",
    "OrvikEngine.AudioReverbZone::get_roomHF",
    "OrvikEngine.AudioReverbZone::set_roomHF",
    "OrvikEngine.AudioReverbZone::get_roomLF",
    "OrvikEngine.AudioReverbZone::set_roomLF",
    "OrvikEngine.AudioReverbZone::get_decayTime",
    "OrvikEngine.AudioReverbZone::set_decayTime",
    "OrvikEngine.AudioReverbZone::get_decayHFRatio",
    "OrvikEngine.AudioReverbZone::set_decayHFRatio",
    "OrvikEngine.AudioReverbZone::get_reflections",
    "OrvikEngine.AudioReverbZone::set_reflections",
    "OrvikEngine.AudioReverbZone::get_reflectionsDelay",
    "OrvikEngine.AudioReverbZone::set_reflectionsDelay",
    "OrvikEngine.AudioReverbZone::get_reverb",
    "OrvikEngine.AudioReverbZone::set_reverb",
    "OrvikEngine.AudioReverbZone::get_reverbDelay",
    "OrvikEngine.AudioReverbZone::set_reverbDelay",
    "OrvikEngine.AudioReverbZone::get_HFReference",
    "OrvikEngine.AudioReverbZone::set_HFReference",
    "OrvikEngine.AudioReverbZone::get_LFReference",
    "OrvikEngine.AudioReverbZone::set_LFReference",
    "OrvikEngine.AudioReverbZone::get_roomRolloffFactor",
    "OrvikEngine.AudioReverbZone::set_roomRolloffFactor",
    "OrvikEngine.AudioReverbZone::get_diffusion",
    "OrvikEngine.AudioReverbZone::set_diffusion",
    "OrvikEngine.AudioReverbZone::get_density",
    "OrvikEngine.AudioReverbZone::set_density",
    "OrvikEngine.AudioLowPassFilter::get_cutoffFrequency",
    "OrvikEngine.AudioLowPassFilter::set_cutoffFrequency",
    "OrvikEngine.AudioLowPassFilter::get_lowpassResonanceQ",
    "OrvikEngine.AudioLowPassFilter::set_lowpassResonanceQ",
    "OrvikEngine.AudioHighPassFilter::get_cutoffFrequency",
    "OrvikEngine.AudioHighPassFilter::set_cutoffFrequency",
    "OrvikEngine.AudioHighPassFilter::get_highpassResonanceQ",
    "OrvikEngine.AudioHighPassFilter::set_highpassResonanceQ",
    "OrvikEngine.AudioDistortionFilter::get_distortionLevel",
    "OrvikEngine.AudioDistortionFilter::set_distortionLevel",
    "OrvikEngine.AudioEchoFilter::get_delay",
    "OrvikEngine.AudioEchoFilter::set_delay",
    "OrvikEngine.AudioEchoFilter::get_decayRatio",
    "OrvikEngine.AudioEchoFilter::set_decayRatio",
    "OrvikEngine.AudioEchoFilter::get_dryMix",
    "OrvikEngine.AudioEchoFilter::set_dryMix",
    "OrvikEngine.AudioEchoFilter::get_wetMix",
    "OrvikEngine.AudioEchoFilter::set_wetMix",
    "OrvikEngine.AudioChorusFilter::get_dryMix",
    "OrvikEngine.AudioChorusFilter::set_dryMix",
    "OrvikEngine.AudioChorusFilter::get_wetMix1",
    "OrvikEngine.AudioChorusFilter::set_wetMix1",
    "OrvikEngine.AudioChorusFilter::get_wetMix2",
    "OrvikEngine.AudioChorusFilter::set_wetMix2",
    "OrvikEngine.AudioChorusFilter::get_wetMix3",
    "OrvikEngine.AudioChorusFilter::set_wetMix3",
    "OrvikEngine.AudioChorusFilter::get_delay",
    "OrvikEngine.AudioChorusFilter::set_delay",
    "OrvikEngine.AudioChorusFilter::get_rate",
    "OrvikEngine.AudioChorusFilter::set_rate",
    "OrvikEngine.AudioChorusFilter::get_depth",
    "OrvikEngine.AudioChorusFilter::set_depth",
    "OrvikEngine.AudioChorusFilter::get_feedback",
    "OrvikEngine.AudioChorusFilter::set_feedback",
    "OrvikEngine.AudioReverbFilter::get_dryLevel",
    "OrvikEngine.AudioReverbFilter::set_dryLevel",
    "OrvikEngine.AudioReverbFilter::get_room",
    "OrvikEngine.AudioReverbFilter::set_room",
    "OrvikEngine.AudioReverbFilter::get_roomHF",
    "OrvikEngine.AudioReverbFilter::set_roomHF",
    "OrvikEngine.AudioReverbFilter::get_roomRolloff",
    "OrvikEngine.AudioReverbFilter::set_roomRolloff",
    "OrvikEngine.AudioReverbFilter::get_decayTime",
    "OrvikEngine.AudioReverbFilter::set_decayTime",
    "OrvikEngine.AudioReverbFilter::get_decayHFRatio",
    "OrvikEngine.AudioReverbFilter::set_decayHFRatio",
    "OrvikEngine.AudioReverbFilter::get_reflectionsLevel",
    "OrvikEngine.AudioReverbFilter::set_reflectionsLevel",
    "OrvikEngine.AudioReverbFilter::get_reflectionsDelay",
    "OrvikEngine.AudioReverbFilter::set_reflectionsDelay",
    "OrvikEngine.AudioReverbFilter::get_reverbLevel",
    "OrvikEngine.AudioReverbFilter::set_reverbLevel",
    "OrvikEngine.AudioReverbFilter::get_reverbDelay",
    "OrvikEngine.AudioReverbFilter::set_reverbDelay",
    "OrvikEngine.AudioReverbFilter::get_diffusion",
    "OrvikEngine.AudioReverbFilter::set_diffusion",
    "OrvikEngine.AudioReverbFilter::get_density",
    "OrvikEngine.AudioReverbFilter::set_density",
    "OrvikEngine.AudioReverbFilter::get_hfReference",
    "OrvikEngine.AudioReverbFilter::set_hfReference",
    "OrvikEngine.AudioReverbFilter::get_roomLF",
    "OrvikEngine.AudioReverbFilter::set_roomLF",
    "OrvikEngine.AudioReverbFilter::get_lfReference",
    "OrvikEngine.AudioReverbFilter::set_lfReference",
    "OrvikEngine.AudioReverbFilter::get_reverbPreset",
    "OrvikEngine.AudioReverbFilter::set_reverbPreset",
    "OrvikEngine.Microphone::Start",
    "OrvikEngine.Microphone::End",
    "OrvikEngine.Microphone::get_devices",
    "OrvikEngine.Microphone::IsRecording",
    "OrvikEngine.Microphone::GetPosition",
    "OrvikEngine.Microphone::GetDeviceCaps",
    "OrvikEngine.Audio.AudioMixer::get_outputAudioMixerGroup",
    "OrvikEngine.Audio.AudioMixer::set_outputAudioMixerGroup",
    "OrvikEngine.Audio.AudioMixer::FindMatchingGroups",
    "OrvikEngine.Audio.AudioMixer::FindSnapshot",
    "OrvikEngine.Audio.AudioMixer::TransitionToSnapshots",
    "OrvikEngine.Audio.AudioMixer::SetFloat",
    "OrvikEngine.Audio.AudioMixer::ClearFloat",
    "OrvikEngine.Audio.AudioMixer::GetFloat",
    "OrvikEngine.Audio.AudioMixerSnapshot::get_audioMixer",
    "OrvikEngine.Audio.AudioMixerSnapshot::TransitionTo",
    "OrvikEngine.Audio.AudioMixerGroup::get_audioMixer",
    "OrvikEngine.WebCamTexture::Internal_CreateWebCamTexture",
    "OrvikEngine.WebCamTexture::INTERNAL_CALL_Play",
    "OrvikEngine.WebCamTexture::INTERNAL_CALL_Pause",
    "OrvikEngine.WebCamTexture::INTERNAL_CALL_Stop",
    "OrvikEngine.WebCamTexture::get_isPlaying",
    "OrvikEngine.WebCamTexture::get_deviceName",
    "OrvikEngine.WebCamTexture::set_deviceName",
    "OrvikEngine.WebCamTexture::get_requestedFPS",
    "OrvikEngine.WebCamTexture::set_requestedFPS",
    "OrvikEngine.WebCamTexture::get_requestedWidth",
    "OrvikEngine.WebCamTexture::set_requestedWidth",
    "OrvikEngine.WebCamTexture::get_requestedHeight",
    "OrvikEngine.WebCamTexture::set_requestedHeight",
    "OrvikEngine.WebCamTexture::get_devices",
    "OrvikEngine.WebCamTexture::GetPixel",
    "OrvikEngine.WebCamTexture::GetPixels",
    "OrvikEngine.WebCamTexture::GetPixels32",
    "OrvikEngine.WebCamTexture::get_videoRotationAngle",
    "OrvikEngine.WebCamTexture::get_videoVerticallyMirrored",
    "OrvikEngine.WebCamTexture::get_didUpdateThisFrame",
    "OrvikEngine.MovieTexture::INTERNAL_CALL_Play",
    "OrvikEngine.MovieTexture::INTERNAL_CALL_Stop",
    "OrvikEngine.MovieTexture::INTERNAL_CALL_Pause",
    "OrvikEngine.MovieTexture::get_audioClip",
    "OrvikEngine.MovieTexture::get_loop",
    "OrvikEngine.MovieTexture::set_loop",
    "OrvikEngine.MovieTexture::get_isPlaying",
    "OrvikEngine.MovieTexture::get_isReadyToPlay",
    "OrvikEngine.MovieTexture::get_duration",
};
static_assert(sizeof(kAudioInternalCalls) / sizeof(kAudioInternalCalls[0]) == 245, "the audio module's 245 names");

MonoManager* s_BindingsManager = nullptr;

class BindingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        ProvideStaticallyLinkedModules();
        if (Object::ClassIDToRTTI(CLASS_GameObject) == nullptr)
        {
            RegisterAllClasses();
            Object::InitializeAllClasses();
        }
        // The engine's messages reach scripts, as after the engine's start.
        if (Orvik::GameObject::GetMessageHandlerPtr() == nullptr)
        {
            Orvik::GameObject::InitializeMessageIdentifiers();
            Object::CallInitializeClass();
            Orvik::GameObject::InitializeMessageHandlers();
        }
        const std::string data = MakeTempFolder(GetTestHome(), "bindings");
        const std::string managed = GetTestPath("ORVIK_BINDINGS_TEST_MANAGED");
        ASSERT_EQ(0, symlink(managed.c_str(), (data + "/Managed").c_str()));
        FileSystem::SetCurrentDirectory(data);
        InstallEngineBindings();
        ASSERT_TRUE(InitializeMonoFromMain({data + "/Managed"}, data + "/Contents/Data/Managed/etc", 0, nullptr, false));
        s_BindingsManager = static_cast<MonoManager*>(Object::Produce(CLASS_MonoManager, 0, kMemBaseObject, kCreateRegistered));
        s_BindingsManager->GetAssemblyNames() = {"OrvikEngine.dll", "OrvikEditor.dll", "Assembly-CSharp.dll"};
        s_BindingsManager->AwakeFromLoad(kDefaultAwakeFromLoad);
        for (const auto& slot : {std::make_pair(int(ManagerContext::kTagManager), int(CLASS_TagManager)),
                                 std::make_pair(int(ManagerContext::kTimeManager), int(CLASS_TimeManager)),
                                 std::make_pair(int(ManagerContext::kInputManager), int(CLASS_InputManager)),
                                 std::make_pair(int(ManagerContext::kDelayedCallManager), int(CLASS_DelayedCallManager))})
        {
            Object* manager = Object::Produce(slot.second, 0, kMemBaseObject, kCreateRegistered);
            manager->Reset();
            manager->AwakeFromLoad(kDefaultAwakeFromLoad);
            SetManagerPtrInContext(slot.first, manager);
        }
        if (Orvik::GetGameObjectManagerPtr() == nullptr)
            Orvik::GameObjectManager::StaticInitialize();
        SetIsWorldPlaying(true);
    }
};

::testing::Environment* const s_BindingsEnvironment = ::testing::AddGlobalTestEnvironment(new BindingsEnvironment);

MonoClass* Probes()
{
    return s_BindingsManager != nullptr ? s_BindingsManager->GetMonoClassWithAssemblyName("BindingProbes", "", "Assembly-CSharp.dll")
                                        : nullptr;
}

MonoObject* CallProbe(const char* method, std::vector<int> ints = {}, const char* probeClass = "BindingProbes")
{
    ScriptingInvocation invocation(s_BindingsManager->GetMonoClassWithAssemblyName(probeClass, "", "Assembly-CSharp.dll"), method);
    for (int value : ints)
        invocation.Arguments().AddInt(value);
    return invocation.InvokeChecked();
}

std::string ProbeText(const char* method, std::vector<int> ints = {})
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(CallProbe(method, ints)));
}

std::string PlayerProbeText(const char* method)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(CallProbe(method, {}, "PlayerProbes")));
}

class Bindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (Probes() == nullptr)
            GTEST_SKIP() << "the managed runtime or the probes did not load";
    }
};

TEST_F(Bindings, RegisteredNamesAreExactlyTheAssemblysInternalCallsAndTheDocumentedTables)
{
    MonoArray* declaredArray = reinterpret_cast<MonoArray*>(CallProbe("DeclaredInternalCalls"));
    ASSERT_NE(nullptr, declaredArray);
    std::set<std::string> declared;
    for (int i = 0; i < Scripting::GetArrayLength(declaredArray); ++i)
        declared.insert(
            MonoStringToCpp(reinterpret_cast<MonoString*>(Scripting::GetScriptingArrayObjectElementNoRefImpl(declaredArray, i))));
    const std::vector<std::string>& registeredList = Scripting::GetRegisteredInternalCallNames();
    const std::set<std::string> registered(registeredList.begin(), registeredList.end());
    EXPECT_EQ(registeredList.size(), registered.size()) << "a name is registered twice";

    std::vector<std::string> undeclared, unregistered;
    std::set_difference(registered.begin(), registered.end(), declared.begin(), declared.end(), std::back_inserter(undeclared));
    std::set_difference(declared.begin(), declared.end(), registered.begin(), registered.end(), std::back_inserter(unregistered));
    EXPECT_TRUE(undeclared.empty()) << "registered but not declared: " << ::testing::PrintToString(undeclared);
    EXPECT_TRUE(unregistered.empty()) << "declared but not registered: " << ::testing::PrintToString(unregistered);

    // Each documented class's registered names are its table, no more, no less.
    std::set<std::string> documented(std::begin(kDocumentedInternalCalls), std::end(kDocumentedInternalCalls));
    documented.insert(std::begin(kTextRenderingInternalCalls), std::end(kTextRenderingInternalCalls));
    documented.insert(std::begin(kUIInternalCalls), std::end(kUIInternalCalls));
    documented.insert(std::begin(kCameraInternalCalls), std::end(kCameraInternalCalls));
    documented.insert(std::begin(kShaderInternalCalls), std::end(kShaderInternalCalls));
    documented.insert(std::begin(kCommandBufferInternalCalls), std::end(kCommandBufferInternalCalls));
    documented.insert(std::begin(kComputeInternalCalls), std::end(kComputeInternalCalls));
    documented.insert(std::begin(kLODSpriteBillboardInternalCalls), std::end(kLODSpriteBillboardInternalCalls));
    documented.insert(std::begin(kGraphicsDrawInternalCalls), std::end(kGraphicsDrawInternalCalls));
    documented.insert(std::begin(kAudioInternalCalls), std::end(kAudioInternalCalls));
    documented.insert(std::begin(kNetworkInternalCalls), std::end(kNetworkInternalCalls));
    documented.insert(std::begin(kProceduralInternalCalls), std::end(kProceduralInternalCalls));
    documented.insert(std::begin(kGIInternalCalls), std::end(kGIInternalCalls));
    std::set<std::string> classes;
    for (const std::string& name : documented)
        classes.insert(name.substr(0, name.find("::")));
    std::set<std::string> registeredOfDocumentedClasses;
    for (const std::string& name : registered)
    {
        if (classes.count(name.substr(0, name.find("::"))) != 0)
            registeredOfDocumentedClasses.insert(name);
    }
    std::vector<std::string> missing, extra;
    std::set_difference(documented.begin(), documented.end(), registeredOfDocumentedClasses.begin(), registeredOfDocumentedClasses.end(),
                        std::back_inserter(missing));
    std::set_difference(registeredOfDocumentedClasses.begin(), registeredOfDocumentedClasses.end(), documented.begin(), documented.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << "documented but not registered: " << ::testing::PrintToString(missing);
    EXPECT_TRUE(extra.empty()) << "registered but not documented: " << ::testing::PrintToString(extra);
}

TEST_F(Bindings, TheCoreTableRunsInItsFixedOrder)
{
    // One name of each bindings file (the base-class file by its classes), in
    // the engine's order of the files.
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    const auto at = [&names](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    const char* const order[] = {"OrvikEngine.LayerMask::LayerToName",
                                 "OrvikEngine.SystemInfo::get_operatingSystem",
                                 "OrvikEngine.Coroutine::ReleaseCoroutine",
                                 "OrvikEngine.ScriptableObject::Internal_CreateScriptableObject",
                                 "OrvikEngine.Profiler::get_supported",
                                 "OrvikEngineInternal.Reproduction::CaptureScreenshot",
                                 "OrvikEngine.CrashReport::GetReports",
                                 "OrvikEngine.AssetBundleCreateRequest::get_assetBundle",
                                 "OrvikEngine.AssetBundle::CreateFromMemory",
                                 "OrvikEngine.AssetBundleManifest::GetAllAssetBundles",
                                 "OrvikEngine.Gradient::Init",
                                 "OrvikEngine.ReflectionProbe::get_type",
                                 "OrvikEngine.Texture::get_masterTextureLimit",
                                 "OrvikEngine.Event::Init",
                                 "OrvikEngine.GUISettings::Internal_GetCursorFlashSpeed",
                                 "OrvikEngine.GUIStyleState::Init",
                                 "OrvikEngine.GUI::INTERNAL_get_color",
                                 "OrvikEngine.GUIElement::INTERNAL_CALL_HitTest",
                                 "OrvikEngine.GUIUtility::GetControlID",
                                 "OrvikEngine.GUILayoutUtility::Internal_GetWindowRect",
                                 "OrvikEngine.Gizmos::INTERNAL_CALL_DrawLine",
                                 "OrvikEngine.Vector3::INTERNAL_CALL_Slerp",
                                 "OrvikEngine.AsyncOperation::InternalDestroy",
                                 "OrvikEngine.Object::Internal_CloneSingle",
                                 "OrvikEngine.Camera::get_fieldOfView",
                                 "OrvikEngine.Component::get_transform",
                                 "OrvikEngine.ComputeShader::FindKernel",
                                 "OrvikEngine.GameObject::CreatePrimitive",
                                 "OrvikEngine.ZeruVizorozud::.ctor",
                                 "OrvikEngine.Transform::INTERNAL_get_position",
                                 "OrvikEngine.LODGroup::SetLODS",
                                 "OrvikEngine.Shader::Find",
                                 "OrvikEngine.Time::get_time",
                                 "OrvikEngine.Behaviour::get_enabled",
                                 "OrvikEngine.Debug::INTERNAL_CALL_DrawLine",
                                 "OrvikEngine.Display::GetSystemExtImpl",
                                 "OrvikEngine.Light::get_type",
                                 "OrvikEngine.DynamicGI::get_indirectScale",
                                 "OrvikEngineInternal.GIDebugVisualisation::ResetRuntimeInputTextures",
                                 "OrvikEngine.Random::get_seed",
                                 "OrvikEngine.Gyroscope::rotationRate_Internal",
                                 "OrvikEngine.Input::mainGyroIndex_Internal",
                                 "OrvikEngine.Application::Quit",
                                 "OrvikEngine.Sprite::INTERNAL_CALL_Create",
                                 "OrvikEngine.LightProbeGroup::get_probePositions",
                                 "OrvikEngine.Cursor::INTERNAL_CALL_SetCursor",
                                 "OrvikEngine.PlayerPrefs::TrySetInt",
                                 "OrvikEngine.BillboardAsset::get_width",
                                 "OrvikEngine.Rendering.CommandBuffer::InitBuffer",
                                 "OrvikEngine.RectTransform::INTERNAL_get_rect",
                                 "OrvikEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_ClearInternal",
                                 "OrvikEngine.RuntimeUndo::SetTransformParent",
                                 "OrvikEngine.Resources::FindObjectsOfTypeAll",
                                 "OrvikEngine.TextAsset::get_text",
                                 "OrvikEngine.Hash128::ToString",
                                 "OrvikEngine.ProceduralMaterial::GetProceduralPropertyDescriptions",
                                 "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate"};
    for (const char* name : order)
        EXPECT_LT(at(name), static_cast<std::ptrdiff_t>(names.size())) << name << " is registered";
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
}

TEST_F(Bindings, TheNetworkTableRunsInItsOrderBetweenTheResourcesAndTheScriptAssets)
{
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    const auto at = [&names](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    const std::ptrdiff_t first = at(kNetworkInternalCalls[0]);
    ASSERT_LT(first, static_cast<std::ptrdiff_t>(names.size()));
    for (size_t i = 0; i < sizeof(kNetworkInternalCalls) / sizeof(kNetworkInternalCalls[0]); ++i)
        EXPECT_EQ(first + static_cast<std::ptrdiff_t>(i), at(kNetworkInternalCalls[i])) << kNetworkInternalCalls[i];
    // After the resources' calls, before the script assets' (the text asset's).
    EXPECT_LT(at("OrvikEngine.Resources::FindObjectsOfTypeAll"), first);
    EXPECT_LT(first, at("OrvikEngine.TextAsset::get_text"));
}

TEST_F(Bindings, TheGITablesRunInTheirOrderBetweenTheLightsAndRandom)
{
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    const auto at = [&names](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    const std::ptrdiff_t first = at(kGIInternalCalls[0]);
    ASSERT_LT(first, static_cast<std::ptrdiff_t>(names.size()));
    const size_t count = sizeof(kGIInternalCalls) / sizeof(kGIInternalCalls[0]);
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(first + static_cast<std::ptrdiff_t>(i), at(kGIInternalCalls[i])) << kGIInternalCalls[i];
    // Right after the light's last call and right before the random generator's first.
    EXPECT_EQ(first - 1, at("OrvikEngine.Light::GetLights"));
    EXPECT_EQ(first + static_cast<std::ptrdiff_t>(count), at("OrvikEngine.Random::get_seed"));
}

TEST_F(Bindings, TheTextRenderingModulesTableFollowsTheCoreListInItsOrder)
{
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    const auto at = [&names](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    const std::ptrdiff_t first = at(kTextRenderingInternalCalls[0]);
    ASSERT_LT(first, static_cast<std::ptrdiff_t>(names.size()));
    EXPECT_LT(at("OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate"), first);
    for (size_t i = 0; i < sizeof(kTextRenderingInternalCalls) / sizeof(kTextRenderingInternalCalls[0]); ++i)
        EXPECT_EQ(first + static_cast<std::ptrdiff_t>(i), at(kTextRenderingInternalCalls[i])) << kTextRenderingInternalCalls[i];
}

TEST_F(Bindings, TheUIModulesTablesRunInTheirOrderBeforeTheTextRenderingModules)
{
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    const auto at = [&names](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    const std::ptrdiff_t first = at(kUIInternalCalls[0]);
    ASSERT_LT(first, static_cast<std::ptrdiff_t>(names.size()));
    // The UI module is the first of the modules.
    EXPECT_LT(at("OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate"), first);
    EXPECT_LT(first, at(kTextRenderingInternalCalls[0]));
    for (size_t i = 0; i < sizeof(kUIInternalCalls) / sizeof(kUIInternalCalls[0]); ++i)
        EXPECT_EQ(first + static_cast<std::ptrdiff_t>(i), at(kUIInternalCalls[i])) << kUIInternalCalls[i];
}

TEST_F(Bindings, TheAudioModulesTablesRunInTheirOrderJustBeforeTheTextRenderingModules)
{
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    const auto at = [&names](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    const std::ptrdiff_t first = at(kAudioInternalCalls[0]);
    ASSERT_LT(first, static_cast<std::ptrdiff_t>(names.size()));
    const size_t count = sizeof(kAudioInternalCalls) / sizeof(kAudioInternalCalls[0]);
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(first + static_cast<std::ptrdiff_t>(i), at(kAudioInternalCalls[i])) << kAudioInternalCalls[i];
    // The module comes right before the text-rendering module.
    EXPECT_EQ(first + static_cast<std::ptrdiff_t>(count), at(kTextRenderingInternalCalls[0]));
}

TEST_F(Bindings, TheProceduralTableIsRegisteredInItsOrderInOneRun)
{
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    const auto at = [&names](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    const std::ptrdiff_t first = at(kProceduralInternalCalls[0]);
    ASSERT_LT(first, static_cast<std::ptrdiff_t>(names.size()));
    for (size_t i = 0; i < sizeof(kProceduralInternalCalls) / sizeof(kProceduralInternalCalls[0]); ++i)
        EXPECT_EQ(first + static_cast<std::ptrdiff_t>(i), at(kProceduralInternalCalls[i])) << kProceduralInternalCalls[i];
}

TEST_F(Bindings, NoNameOfAnotherPlatformNorOfTheMotionAssetsIsRegistered)
{
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    for (const char* name :
         {"OrvikEngine.AndroidJNIHelper::get_debug", "OrvikEngine.AndroidJNI::FindClass", "OrvikEngine.Motion::get_isLooping"})
        EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), name)) << name;
    for (const std::string& name : names)
    {
        for (const char* otherClass :
             {"OrvikEngine.AndroidJNIHelper::", "OrvikEngine.AndroidJNI::", "OrvikEngine.Handheld::", "OrvikEngine.Motion::"})
            EXPECT_NE(0u, name.find(otherClass)) << name;
    }
}

TEST_F(Bindings, ADestroyedObjectRaisesTheNullReferenceExceptionWithAnEmptyMessage)
{
    EXPECT_EQ("System.NullReferenceException:|System.NullReferenceException:|id:0", ProbeText("UseDestroyedObject"));
    EXPECT_EQ("OrvikEngine.OrvikException:Tag: NoSuchTag is not defined.", ProbeText("CompareUndefinedTagOnDestroyed"));
}

TEST_F(Bindings, StructValuedPropertiesRoundTrip)
{
    // The child at local (0.5, 0, 0) under a parent at (1, 2, 3) turned 90
    // degrees about y lands at (1, 2, 2.5).
    EXPECT_EQ("(1.0, 2.0, 3.0) (1.0, 2.0, 2.5) 7071 parent (1.0, 2.0, 2.5)", ProbeText("StructsRoundTrip"));
}

TEST_F(Bindings, BadArgumentsAreRefusedAsDocumented)
{
    for (int index : {-1, 0, 1})
        EXPECT_EQ("OrvikEngine.OrvikException:Transform child out of bounds", ProbeText("ChildOutOfRange", {index})) << index;
    LogCapture log;
    EXPECT_EQ("null", ProbeText("AddComponentOfWrongType"));
    EXPECT_EQ(1, log.Count("AddComponent asking for \"String\" which is not a Orvik engine type."));
}

TEST_F(Bindings, GameObjectsAreFoundByNameAndGoneAfterDestruction)
{
    EXPECT_EQ("True True True", ProbeText("FindAndDestroy"));
}

TEST_F(Bindings, TheScriptGeneratorFollowsItsSeed)
{
    // Seed 1: x is 1; one draw moves x to the seed's y, 1812433254; equal
    // integer bounds draw nothing; a point on the unit sphere comes back by
    // value.
    EXPECT_EQ("1 1812433254 7 1000", ProbeText("RandomSeed"));
}

TEST_F(Bindings, AWrapperHandedOutAgainAllocatesNothing)
{
    MonoObject* bytes = CallProbe("BytesForRepeatedTransformReads", {1000});
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(0, *static_cast<int64_t*>(scripting_object_unbox(bytes)));
}
TEST_F(Bindings, TimeSettingsAreCheckedByTheTimeManager)
{
    // 100 is accepted, 100.5 and -0.1 are refused (the value stays); the
    // fixed step is clamped to 0.0001-10 and the maximum delta time kept at
    // least the step.
    LogCapture log;
    EXPECT_EQ("100 100 100 1 100000 True 200", PlayerProbeText("TimeSettings"));
    EXPECT_EQ(2, log.Count("Time.timeScale is out of range. Needs to be between 0 and 100."));
}

TEST_F(Bindings, LayerNamesOutsideTheTableAreEmptyWithAnError)
{
    LogCapture log;
    EXPECT_EQ("[][][] -1 -1", PlayerProbeText("Layers"));
    EXPECT_EQ(2, log.Count("Layer index out of bounds"));
}

TEST_F(Bindings, ApplicationAnswersForThisPlayer)
{
    EXPECT_EQ("True False False 1 5.0.0f2 0 10 0 2 [] False", PlayerProbeText("ApplicationState"));
}

TEST_F(Bindings, QuitIsTheInputManagersFlagAndCanBeCancelled)
{
    ScriptingInvocation quit(s_BindingsManager->GetMonoClassWithAssemblyName("Application", "OrvikEngine", "OrvikEngine.dll"), "Quit");
    quit.InvokeChecked();
    EXPECT_TRUE(GetInputManager().ShouldQuit());
    ScriptingInvocation cancel(s_BindingsManager->GetMonoClassWithAssemblyName("Application", "OrvikEngine", "OrvikEngine.dll"),
                               "CancelQuit");
    cancel.InvokeChecked();
    EXPECT_FALSE(GetInputManager().ShouldQuit());
}

TEST_F(Bindings, ScriptComponentArgumentsAreCheckedBeforeAnythingRuns)
{
    EXPECT_EQ("OrvikEngine.OrvikException:Invoke repeat rate has to be larger than 0.00001F)|"
              "OrvikEngine.OrvikException:Invoke repeat rate has to be larger than 0.00001F)|"
              "OrvikEngine.OrvikException:Invoke repeat rate has to be larger than 0.00001F)",
              PlayerProbeText("BadRepeatRates"));
    EXPECT_EQ("System.NullReferenceException:(null)|System.NullReferenceException:(null)|System.NullReferenceException:(null)",
              PlayerProbeText("Coroutines"));
}

TEST_F(Bindings, ScriptableObjectsAreCreatedByTypeAndRefusedByTheWrongName)
{
    LogCapture log;
    EXPECT_EQ("True True True True", PlayerProbeText("CreateInstances"));
    EXPECT_EQ(1, log.Count("Instance of ProbeBehaviour couldn't be created. The the script class needs to derive from ScriptableObject."));
    EXPECT_EQ(1, log.Count("Instance of NoSuchScript couldn't be created because there is no script with that name."));
}

TEST_F(Bindings, AThrowingWeakListenerIsLoggedAndTheNextStillRuns)
{
    LogCapture log;
    MonoObject* calls = CallProbe("WeakListeners", {}, "PlayerProbes");
    ASSERT_NE(nullptr, calls);
    // Two listeners add 5 each; the null target calls nothing.
    EXPECT_EQ(10, *static_cast<int*>(scripting_object_unbox(calls)));
    EXPECT_EQ(1, log.Count("Error Invoking OrvikEvent"));
}
std::string MathProbeText(const char* method)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(CallProbe(method, {}, "MathProbes")));
}

TEST_F(Bindings, MathHelpersFollowTheirDocumentedEdges)
{
    // Ties go up (48 -> 64); 0 stays 0; 0 is a power of two.
    EXPECT_EQ("64 32 0 8 0 1 True False", MathProbeText("Powers"));
    // Gamma 1 -> 1; linear below 0 -> 0; halves 1, infinity, 2^-24; 1 and
    // -2 to halves; raw noise -0.25 at (0.5, 0.5) and 0.125 at (-1.5, 2.5)
    // (the input is mirrored).
    EXPECT_EQ("1000 0 1000 True True 15360 49152 -250 125", MathProbeText("ColourSpaceAndHalves"));
}

TEST_F(Bindings, RotationsFallBackToTheIdentity)
{
    LogCapture log;
    // A zero axis and a zero viewing vector give the identity (the latter
    // with its log line); the axis is normalised; the inverse is the
    // conjugate.
    EXPECT_EQ("0,0,0,1000 0,707,0,707 0,0,0,1000 -1000,-2000,-3000,4000", MathProbeText("Rotations"));
    EXPECT_EQ(1, log.Count("Look rotation viewing vector is zero"));
}

TEST_F(Bindings, MatricesAndBoundsPassByReferenceAndReturnByValue)
{
    EXPECT_EQ("True False False -1000,-2000,-3000 True", MathProbeText("Matrices"));
    EXPECT_EQ("True False 4000 True 4000 (1.0, 0.5, 0.0)", MathProbeText("BoundsQueries"));
}

TEST_F(Bindings, SphericalHarmonicsAmbientLightFillsTheFirstCoefficientOfEachChannel)
{
    EXPECT_EQ("250,0,0,0,0,0,0,0,0,500,0,0,0,0,0,0,0,0,1000,0,0,0,0,0,0,0,0 | "
              "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0",
              MathProbeText("Harmonics"));
}

TEST_F(Bindings, GradientKeyArraysAreCheckedBeforeTheGradientChanges)
{
    LogCapture log;
    // Two keys each at first; evaluation clamps the time; alpha reads 1;
    // nine colour keys and a null alpha array are refused and change
    // nothing; keys read back are quantised.
    EXPECT_EQ("2,2 1000,0 0,1000 1000 2 2 True,True", MathProbeText("Gradients"));
    EXPECT_EQ(1, log.Count("Max number of color keys is 8 (given 9)"));
    EXPECT_EQ(1, log.Count("SetKeys: Invalid input AlphaKey array"));
}
TEST_F(Bindings, ComponentSearchesFillResultLists)
{
    EXPECT_EQ("1 True 8 1", MonoStringToCpp(reinterpret_cast<MonoString*>(CallProbe("ComponentsIntoLists", {}, "ListProbes"))));
}
TEST_F(Bindings, DebugLogTypesChooseTheMessageKind)
{
    LogCapture log;
    CallProbe("LogEachType", {}, "DebugProbes");
    EXPECT_EQ(1, log.Count("probe plain", LogType_Log));
    EXPECT_EQ(1, log.Count("probe warning", LogType_Warning));
    EXPECT_EQ(1, log.Count("probe error", LogType_Error));
    EXPECT_EQ(1, log.Count("probe exception", LogType_Exception));
    // No build settings are loaded here: not a debug build.
    EXPECT_EQ("False False", MonoStringToCpp(reinterpret_cast<MonoString*>(CallProbe("Flags", {}, "DebugProbes"))));
}
TEST_F(Bindings, DestroyingDisablesTheBehavioursOfTheObjectAndItsChildrenAtOnce)
{
    // Parent and child disabled now; the grandchild and the object destroyed
    // after a delay still enabled; a null object destroys nothing.
    EXPECT_EQ("False False True True",
              MonoStringToCpp(reinterpret_cast<MonoString*>(CallProbe("DestroyDisablesAtOnce", {}, "ObjectProbes"))));
}

TEST_F(Bindings, FindObjectsOfTypeReturnsActiveSceneObjectsInInstanceIDOrder)
{
    LogCapture log;
    EXPECT_EQ("True True True True True True", MonoStringToCpp(reinterpret_cast<MonoString*>(CallProbe("FindAll", {}, "ObjectProbes"))));
    EXPECT_EQ(1, log.Count("FindAllObjectsOfType: The type has to be derived from OrvikEngine.Object. Type is String."));
}

TEST_F(Bindings, ManagedClassesMapToEngineClassIDs)
{
    const auto classID = [](const char* nameSpace, const char* name, const char* assembly)
    { return Scripting::GetClassIDFromScriptingClass(s_BindingsManager->GetMonoClassWithAssemblyName(name, nameSpace, assembly)); };
    EXPECT_EQ(CLASS_Transform, classID("OrvikEngine", "Transform", "OrvikEngine.dll"));
    EXPECT_EQ(CLASS_GameObject, classID("OrvikEngine", "GameObject", "OrvikEngine.dll"));
    EXPECT_EQ(CLASS_ProceduralMaterial, classID("OrvikEngine", "ProceduralMaterial", "OrvikEngine.dll"));
    EXPECT_EQ(CLASS_ProceduralTexture, classID("OrvikEngine", "ProceduralTexture", "OrvikEngine.dll"));
    EXPECT_EQ(CLASS_ZeruVizorozud, classID("OrvikEngine", "ScriptableObject", "OrvikEngine.dll"));
    EXPECT_EQ(CLASS_ZeruVizorozud, classID("", "ProbeAsset", "Assembly-CSharp.dll"));
    // A script class named like an engine class is a script class.
    EXPECT_EQ(CLASS_ZeruVizorozud, classID("Probes", "Transform", "Assembly-CSharp.dll"));
    EXPECT_EQ(-1, Scripting::GetClassIDFromScriptingClass(GetCommonScriptingClasses().string));
}
} // namespace
