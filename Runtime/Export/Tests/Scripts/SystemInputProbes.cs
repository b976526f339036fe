using System;
using System.Collections.Generic;
using System.Reflection;
using OrvikEngine;

// System information, the profiler, input, the cursor, gizmos and displays as
// scripts see them; each probe reports what it saw as text.
public static class SystemInputProbes
{
    static string Try(Func<object> member)
    {
        try
        {
            object value = member();
            return value == null ? "null" : value.ToString();
        }
        catch (Exception e)
        {
            return e.GetType().FullName + ":" + e.Message;
        }
    }

    // "RT" render-texture or "T" texture format queries.
    public static string FormatQuery(string kind, int format)
    {
        if (kind == "RT")
            return Try(() => SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)format));
        return Try(() => SystemInfo.SupportsTextureFormat((TextureFormat)format));
    }

    // Every answer that depends on render textures being available.
    public static string RenderTextureAnswers()
    {
        List<string> formats = new List<string>();
        for (int format = 0; format < 22; ++format)
            if (SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)format))
                formats.Add(format.ToString());
        return "textures=" + SystemInfo.supportsRenderTextures + " shadows=" + SystemInfo.supportsShadows + " cube=" +
               SystemInfo.supportsRenderToCubemap + " effects=" + SystemInfo.supportsImageEffects + " targets=" +
               SystemInfo.supportedRenderTargetCount + " formats=" + string.Join(",", formats.ToArray());
    }

    public static string Device()
    {
        return string.Join("|", new string[] {
            SystemInfo.operatingSystem, SystemInfo.processorType, SystemInfo.processorCount.ToString(), SystemInfo.systemMemorySize.ToString(),
            SystemInfo.deviceUniqueIdentifier, SystemInfo.deviceName, SystemInfo.deviceModel,
            SystemInfo.graphicsDeviceName, SystemInfo.graphicsDeviceVendor, SystemInfo.graphicsDeviceVersion,
            SystemInfo.graphicsDeviceID.ToString(), SystemInfo.graphicsDeviceVendorID.ToString(), SystemInfo.graphicsMemorySize.ToString(),
            SystemInfo.graphicsShaderLevel.ToString(), SystemInfo.maxTextureSize.ToString(), SystemInfo.npotSupport.ToString(),
            SystemInfo.supports3DTextures + " " + SystemInfo.supportsComputeShaders + " " + SystemInfo.supportsInstancing + " " +
                SystemInfo.supportsSparseTextures + " " + SystemInfo.supportsStencil,
            SystemInfo.supportsAccelerometer + " " + SystemInfo.supportsGyroscope + " " + SystemInfo.supportsLocationService + " " +
                SystemInfo.supportsVibration,
            ((int)SystemInfo.deviceType).ToString() });
    }

    public static bool MultiThreaded() { return SystemInfo.graphicsMultiThreaded; }

    public static string ProfilerState()
    {
        Profiler.enabled = true;
        Profiler.enableBinaryLog = true;
        Profiler.logFile = "profile.log";
        Profiler.BeginSample("probe");
        Profiler.BeginSample("probe", null);
        Profiler.EndSample();
        Profiler.AddFramesFromFile("frames");
        return Profiler.enabled + " " + Profiler.enableBinaryLog + " " + (Profiler.logFile == null) + " " + Profiler.supported + " " +
               Profiler.usedHeapSize + " " + Profiler.GetRuntimeMemorySize(null) + " " + Profiler.GetMonoHeapSize() + " " +
               Profiler.GetMonoUsedSize() + " " + (Profiler.GetTotalReservedMemory() >= Profiler.GetTotalUnusedReservedMemory());
    }

    public static string ReproductionScreenshot() { return Try(() => { OrvikEngineInternal.Reproduction.CaptureScreenshot(); return null; }); }

    // The argument checks of the key, mouse-button, touch and acceleration calls.
    public static string InputCall(string call, int value)
    {
        switch (call)
        {
        case "GetKey": return Try(() => Input.GetKey((KeyCode)value)) + " " + Try(() => Input.GetKeyDown((KeyCode)value)) + " " + Try(() => Input.GetKeyUp((KeyCode)value));
        case "GetMouseButton": return Try(() => Input.GetMouseButton(value)) + " " + Try(() => Input.GetMouseButtonDown(value)) + " " + Try(() => Input.GetMouseButtonUp(value));
        case "GetTouch": return Try(() => Input.GetTouch(value)) + " " + Input.touchCount + " " + Input.touches.Length;
        default: return Try(() => Input.GetAccelerationEvent(value)) + " " + Input.accelerationEventCount;
        }
    }

    public static string KeyByName(string name)
    {
        return Try(() => Input.GetKey(name)) + " " + Try(() => Input.GetKeyDown(name)) + " " + Try(() => Input.GetKeyUp(name));
    }

    // The key 'a' and the left mouse button as the frame's state has them.
    public static string Keys()
    {
        return Input.GetKey(KeyCode.A) + "" + Input.GetKeyDown("a") + Input.GetKeyUp(KeyCode.A) + " " + Input.GetMouseButton(0) +
               Input.GetMouseButtonDown(0) + Input.GetMouseButtonUp(0) + " " + Input.anyKey + Input.anyKeyDown;
    }

    public static string Pointer()
    {
        Vector3 position = Input.mousePosition;
        Vector2 wheel = Input.mouseScrollDelta;
        return position.x + "," + position.y + "," + position.z + " " + wheel.x + "," + wheel.y + " [" + Input.inputString + "]";
    }

    public static string Axes() { return Input.GetAxisRaw("Horizontal") + " " + Input.GetAxis("no such axis") + " " + Input.GetButton("no such button"); }

    public static string InputMethod()
    {
        Input.imeCompositionMode = (IMECompositionMode)7;
        Input.compositionCursorPos = new Vector2 { x = 3, y = 4 };
        Input.simulateMouseWithTouches = true;
        Input.multiTouchEnabled = true;
        Input.compensateSensors = true;
        Vector2 cursor = Input.compositionCursorPos;
        return (int)Input.imeCompositionMode + " " + cursor.x + "," + cursor.y + " " + Input.simulateMouseWithTouches + " " +
               Input.multiTouchEnabled + " " + Input.compensateSensors + " " + Input.isGyroAvailable + " " + Input.deviceOrientation + " [" +
               Input.compositionString + "] " + Input.imeIsSelected;
    }

    public static string Sensors()
    {
        Gyroscope gyro = Input.gyro;
        gyro.enabled = true;
        gyro.updateInterval = 0.5f;
        Vector3 rate = gyro.rotationRate;
        Quaternion attitude = gyro.attitude;
        Input.location.Start(5.0f, 5.0f);
        Input.compass.enabled = true;
        return gyro.enabled + " " + gyro.updateInterval + " " + rate.x + rate.y + rate.z + " " + attitude.x + attitude.y + attitude.z + attitude.w +
               " " + Input.location.isEnabledByUser + " " + Input.location.status + " " + Input.compass.enabled + " " +
               Input.compass.trueHeading + " " + Input.compass.timestamp + " " + Input.acceleration.x + " " + Input.GetJoystickNames().Length;
    }

    public static string LastLocation()
    {
        LocationInfo first = Input.location.lastData;
        LocationInfo second = Input.location.lastData;
        return first.latitude + " " + second.timestamp;
    }

    public static string Gizmo()
    {
        Gizmos.color = new Color { r = 1, g = 0, b = 0, a = 1 };
        Gizmos.matrix = new Matrix4x4 { m00 = 2, m11 = 2, m22 = 2, m33 = 1, m03 = 5 };
        Gizmos.DrawLine(new Vector3(), new Vector3 { x = 1 });
        Gizmos.DrawCube(new Vector3(), new Vector3 { x = 1 });
        Gizmos.DrawMesh(null, new Vector3(), new Quaternion(), new Vector3(), 0);
        Gizmos.DrawGUITexture(new Rect(), null, 0, 0, 0, 0, null);
        Gizmos.DrawFrustum(new Vector3(), 60, 10, 1, 1);
        Color color = Gizmos.color;
        Matrix4x4 matrix = Gizmos.matrix;
        return color.r + "," + color.g + "," + color.b + "," + color.a + " " + matrix.m00 + "," + matrix.m03 + "," + matrix.m33;
    }

    // The display calls that answer nothing on this platform leave the
    // caller's values as they were.
    public static string Displays()
    {
        Vector3 relative = Display.RelativeMouseAt(new Vector3 { x = 100, y = 50 });
        MethodInfo system = typeof(Display).GetMethod("GetSystemExtImpl", BindingFlags.NonPublic | BindingFlags.Static);
        object[] arguments = new object[] { IntPtr.Zero, 7, 9 };
        system.Invoke(null, arguments);
        MethodInfo parameters = typeof(Display).GetMethod("SetParamsImpl", BindingFlags.NonPublic | BindingFlags.Static);
        return relative.x + "," + relative.y + "," + relative.z + " " + arguments[1] + "," + arguments[2] + " " +
               parameters.Invoke(null, new object[] { IntPtr.Zero, 1, 1, 0, 0 });
    }

    public static string CursorState()
    {
        Cursor.SetCursor(null, new Vector2 { x = 1, y = 2 }, CursorMode.Auto);
        return Cursor.visible + " " + Cursor.lockState;
    }
}
