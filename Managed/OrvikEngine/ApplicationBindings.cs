using System;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public sealed partial class Application
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Quit();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CancelQuit();
        public static extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isEditor { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ExternalCall(string script);
        public static extern string orvikVersion { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void CommitSuicide(int mode);
        public static extern int targetFrameRate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        static void CallLogCallback(string logString, string stackTrace, int type, bool invokedOnMainThread) {}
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
