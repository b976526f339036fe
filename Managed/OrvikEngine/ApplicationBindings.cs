using System;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public enum RuntimePlatform { OSXEditor = 0, OSXPlayer = 1, WindowsPlayer = 2, OSXWebPlayer = 3, OSXDashboardPlayer = 4, WindowsWebPlayer = 5 }
    public enum ThreadPriority { Low = 0, BelowNormal = 1, Normal = 2, High = 4 }
    public enum NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 }
    public enum LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 }

    public sealed partial class Application
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Quit();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CancelQuit();
        public static extern int loadedLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string loadedLevelName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern AsyncOperation LoadLevelAsync(string monoLevelName, int index, bool additive, bool mustCompleteNextFrame);
        public static extern bool isLoadingLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int levelCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetStreamProgressForLevelByName(string levelName);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float GetStreamProgressForLevel(int levelIndex);
        public static float GetStreamProgressForLevel(string levelName) { return GetStreamProgressForLevelByName(levelName); }
        public static extern int streamedBytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool CanStreamedLevelBeLoadedByName(string levelName);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool CanStreamedLevelBeLoaded(int levelIndex);
        public static bool CanStreamedLevelBeLoaded(string levelName) { return CanStreamedLevelBeLoadedByName(levelName); }
        public static extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isEditor { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isWebPlayer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern RuntimePlatform platform { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CaptureScreenshot(string filename, int superSize);
        public static extern bool runInBackground { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void DontDestroyOnLoad(Object mono);
        public static extern string dataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string streamingAssetsPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string persistentDataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string temporaryCachePath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string srcValue { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string absoluteURL { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ExternalCall(string script);
        public static extern string orvikVersion { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int GetBuildOrvikVersion();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int GetNumericOrvikVersion(string version);
        public static extern string version { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string bundleIdentifier { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int installMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int sandboxType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string productName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string companyName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string cloudProjectId { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool webSecurityEnabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string webSecurityHostUrl { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void OpenURL(string url);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void CommitSuicide(int mode);
        public static extern int targetFrameRate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int systemLanguage { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetLogCallbackDefined(bool defined, bool threaded);
        public static extern ThreadPriority backgroundLoadingPriority { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern NetworkReachability internetReachability { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern AsyncOperation RequestUserAuthorization(int mode);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool HasUserAuthorization(int mode);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void ReplyToUserAuthorizationRequest(bool reply, bool remember);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetUserAuthorizationRequestMode_Internal();
        internal static extern bool submitAnalytics { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static void ExternalCall(string functionName) { Internal_ExternalCall(functionName); }
        // Loads the level in the next frame, before that frame's scripts run.
        public static void LoadLevel(int index) { LoadLevelAsync(null, index, false, true); }
        public static void LoadLevel(string name) { LoadLevelAsync(name, -1, false, true); }
        public static AsyncOperation LoadLevelAsync(int index) { return LoadLevelAsync(null, index, false, false); }
        public static AsyncOperation LoadLevelAsync(string levelName) { return LoadLevelAsync(levelName, -1, false, false); }
        public static AsyncOperation LoadLevelAdditiveAsync(int index) { return LoadLevelAsync(null, index, true, false); }
        public static AsyncOperation LoadLevelAdditiveAsync(string levelName) { return LoadLevelAsync(levelName, -1, true, false); }

        public delegate void LogCallback(string condition, string stackTrace, LogType type);
        static LogCallback s_LogCallbackHandler;
        static LogCallback s_LogCallbackHandlerThreaded;
        public static event LogCallback logMessageReceived
        {
            add { s_LogCallbackHandler += value; SetLogCallbackDefined(true, s_LogCallbackHandlerThreaded != null); }
            remove { s_LogCallbackHandler -= value; SetLogCallbackDefined(s_LogCallbackHandler != null || s_LogCallbackHandlerThreaded != null, s_LogCallbackHandlerThreaded != null); }
        }
        public static event LogCallback logMessageReceivedThreaded
        {
            add { s_LogCallbackHandlerThreaded += value; SetLogCallbackDefined(true, true); }
            remove { s_LogCallbackHandlerThreaded -= value; SetLogCallbackDefined(s_LogCallbackHandler != null || s_LogCallbackHandlerThreaded != null, s_LogCallbackHandlerThreaded != null); }
        }

        // Called by the engine for every log message while a handler is set.
        static void CallLogCallback(string logString, string stackTrace, int type, bool invokedOnMainThread)
        {
            if (invokedOnMainThread && s_LogCallbackHandler != null)
                s_LogCallbackHandler(logString, stackTrace, (LogType)type);
            if (s_LogCallbackHandlerThreaded != null)
                s_LogCallbackHandlerThreaded(logString, stackTrace, (LogType)type);
        }
    }

    // Invokes the methods of a weak event's listener list on their target.
    public sealed partial class WeakListenerBindings
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void InvokeCallbacks(object inst, IntPtr gchandle, object[] parameters);
    }

    public sealed partial class Time
    {
        public static extern float time { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float timeSinceLevelLoad { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float deltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float fixedTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float unscaledTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float unscaledDeltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float fixedDeltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float maximumDeltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float smoothDeltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float timeScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int frameCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int renderedFrameCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float realtimeSinceStartup { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int captureFramerate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public sealed partial class Debug
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DrawLine(ref Vector3 start, ref Vector3 end, ref Color color, float duration, bool depthTest);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Break();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DebugBreak();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_Log(int level, string message, Object context);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_LogException(Exception exception, Object context);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearDeveloperConsole();
        public static extern bool developerConsoleVisible { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void WriteLineToLogFile(string message);
        public static extern bool isDebugBuild { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void OpenConsoleFile();

        public static void Log(object message) { Internal_Log(0, message != null ? message.ToString() : "Null", null); }
        public static void Log(object message, Object context) { Internal_Log(0, message != null ? message.ToString() : "Null", context); }
        public static void LogWarning(object message) { Internal_Log(1, message != null ? message.ToString() : "Null", null); }
        public static void LogError(object message) { Internal_Log(2, message != null ? message.ToString() : "Null", null); }
        public static void LogException(Exception exception) { Internal_LogException(exception, null); }
    }

    public sealed partial class CrashReport
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string[] GetReports();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetReportData(string id, out double secondsSinceUnixEpoch, out string text);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool RemoveReport(string id);
    }

    public sealed partial class Random
    {
        public static extern int seed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float Range(float min, float max);
        public static int Range(int min, int max) { return RandomRangeInt(min, max); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int RandomRangeInt(int min, int max);
        public static extern float value { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Vector3 insideUnitSphere { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetRandomUnitCircle(out Vector2 output);
        public static Vector2 insideUnitCircle { get { Vector2 v; GetRandomUnitCircle(out v); return v; } }
        public static extern Vector3 onUnitSphere { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Quaternion rotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Quaternion rotationUniform { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}

namespace OrvikEngine.Rendering
{
    public partial struct SphericalHarmonicsL2
    {
        public void Clear() { INTERNAL_CALL_ClearInternal(ref this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ClearInternal(ref SphericalHarmonicsL2 sh);
        public void AddAmbientLight(Color color) { INTERNAL_CALL_AddAmbientLightInternal(ref color, ref this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_AddAmbientLightInternal(ref Color color, ref SphericalHarmonicsL2 sh);
        public void AddDirectionalLight(Vector3 direction, Color color) { INTERNAL_CALL_AddDirectionalLightInternal(ref direction, ref color, ref this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_AddDirectionalLightInternal(ref Vector3 direction, ref Color color, ref SphericalHarmonicsL2 sh);
    }
}
