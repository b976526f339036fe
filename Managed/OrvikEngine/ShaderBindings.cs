// Shaders and materials as scripts see them: finding shaders, global keywords
// and properties, material properties and keywords, blends between materials,
// a material's pass for immediate drawing, and lists of shader variants to
// warm up ahead of their first use.
using System;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    [Flags]
    public enum MaterialGlobalIlluminationFlags
    {
        None = 0,
        RealtimeEmissive = 1,
        BakedEmissive = 2,
        EmissiveIsBlack = 4,
    }

    public enum TexGenMode
    {
        None = 0,
        SphereMap = 1,
        Object = 2,
        EyeLinear = 3,
        CubeReflect = 4,
        CubeNormal = 5,
    }

    public sealed partial class Shader : Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Shader Find(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Shader FindBuiltin(string name);
        public extern bool isSupported { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void EnableKeyword(string keyword);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DisableKeyword(string keyword);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsKeywordEnabled(string keyword);
        public extern int maximumLOD { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int globalMaximumLOD { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int renderQueue { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal extern int disableBatching { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static void SetGlobalColor(string propertyName, Color color) { SetGlobalColor(PropertyToID(propertyName), color); }
        public static void SetGlobalColor(int nameID, Color color) { INTERNAL_CALL_SetGlobalColor(nameID, ref color); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetGlobalColor(int nameID, ref Color color);
        public static void SetGlobalVector(string propertyName, Vector4 vec) { SetGlobalColor(propertyName, ColorOf(vec)); }
        public static void SetGlobalVector(int nameID, Vector4 vec) { SetGlobalColor(nameID, ColorOf(vec)); }
        public static void SetGlobalFloat(string propertyName, float value) { SetGlobalFloat(PropertyToID(propertyName), value); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalFloat(int nameID, float value);
        public static void SetGlobalInt(string propertyName, int value) { SetGlobalFloat(propertyName, value); }
        public static void SetGlobalInt(int nameID, int value) { SetGlobalFloat(nameID, value); }
        public static void SetGlobalTexture(string propertyName, Texture tex) { SetGlobalTexture(PropertyToID(propertyName), tex); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalTexture(int nameID, Texture tex);
        public static void SetGlobalMatrix(string propertyName, Matrix4x4 mat) { SetGlobalMatrix(PropertyToID(propertyName), mat); }
        public static void SetGlobalMatrix(int nameID, Matrix4x4 mat) { INTERNAL_CALL_SetGlobalMatrix(nameID, ref mat); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetGlobalMatrix(int nameID, ref Matrix4x4 mat);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalBuffer(string propertyName, ComputeBuffer buffer);
        [Obsolete("SetGlobalTexGenMode is not supported anymore. Use programmable shaders to achieve the same effect.", true)]
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalTexGenMode(string propertyName, TexGenMode mode);
        [Obsolete("SetGlobalTextureMatrixName is not supported anymore. Use programmable shaders to achieve the same effect.", true)]
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalTextureMatrixName(string propertyName, string matrixName);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int PropertyToID(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void WarmupAllShaders();

        // Vectors travel as colours.
        internal static Color ColorOf(Vector4 v) { Color c; c.r = v.x; c.g = v.y; c.b = v.z; c.a = v.w; return c; }
    }

    public partial class Material : Object
    {
        public Material(string contents) { Internal_CreateWithString(this, contents); }
        public Material(Shader shader) { Internal_CreateWithShader(this, shader); }
        public Material(Material source) { Internal_CreateWithMaterial(this, source); }

        public extern Shader shader { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Color color { get { return GetColor("_Color"); } set { SetColor("_Color", value); } }
        public Texture mainTexture { get { return GetTexture("_MainTex"); } set { SetTexture("_MainTex", value); } }
        public Vector2 mainTextureOffset { get { return GetTextureOffset("_MainTex"); } set { SetTextureOffset("_MainTex", value); } }
        public Vector2 mainTextureScale { get { return GetTextureScale("_MainTex"); } set { SetTextureScale("_MainTex", value); } }

        public void SetColor(string propertyName, Color color) { SetColor(Shader.PropertyToID(propertyName), color); }
        public void SetColor(int nameID, Color color) { INTERNAL_CALL_SetColor(this, nameID, ref color); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetColor(Material self, int nameID, ref Color color);
        public Color GetColor(string propertyName) { return GetColor(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Color GetColor(int nameID);
        public void SetVector(string propertyName, Vector4 vector) { SetColor(propertyName, Shader.ColorOf(vector)); }
        public void SetVector(int nameID, Vector4 vector) { SetColor(nameID, Shader.ColorOf(vector)); }
        public Vector4 GetVector(string propertyName) { return VectorOf(GetColor(propertyName)); }
        public Vector4 GetVector(int nameID) { return VectorOf(GetColor(nameID)); }
        public void SetFloat(string propertyName, float value) { SetFloat(Shader.PropertyToID(propertyName), value); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetFloat(int nameID, float value);
        public float GetFloat(string propertyName) { return GetFloat(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetFloat(int nameID);
        public void SetInt(string propertyName, int value) { SetFloat(propertyName, value); }
        public void SetInt(int nameID, int value) { SetFloat(nameID, value); }
        public int GetInt(string propertyName) { return (int)GetFloat(propertyName); }
        public int GetInt(int nameID) { return (int)GetFloat(nameID); }
        public void SetMatrix(string propertyName, Matrix4x4 matrix) { SetMatrix(Shader.PropertyToID(propertyName), matrix); }
        public void SetMatrix(int nameID, Matrix4x4 matrix) { INTERNAL_CALL_SetMatrix(this, nameID, ref matrix); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetMatrix(Material self, int nameID, ref Matrix4x4 matrix);
        public Matrix4x4 GetMatrix(string propertyName) { return GetMatrix(Shader.PropertyToID(propertyName)); }
        public Matrix4x4 GetMatrix(int nameID) { Matrix4x4 value; GetMatrix(nameID, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void GetMatrix(int nameID, out Matrix4x4 value);
        public bool HasProperty(string propertyName) { return HasProperty(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool HasProperty(int nameID);
        public void SetTexture(string propertyName, Texture texture) { SetTexture(Shader.PropertyToID(propertyName), texture); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetTexture(int nameID, Texture texture);
        public Texture GetTexture(string propertyName) { return GetTexture(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Texture GetTexture(int nameID);

        public Vector2 GetTextureOffset(string propertyName) { Vector2 value; Internal_GetTextureOffset(this, propertyName, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetTextureOffset(Material mat, string name, out Vector2 output);
        public Vector2 GetTextureScale(string propertyName) { Vector2 value; Internal_GetTextureScale(this, propertyName, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetTextureScale(Material mat, string name, out Vector2 output);
        public void SetTextureOffset(string propertyName, Vector2 offset) { INTERNAL_CALL_SetTextureOffset(this, propertyName, ref offset); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetTextureOffset(Material self, string propertyName, ref Vector2 offset);
        public void SetTextureScale(string propertyName, Vector2 scale) { INTERNAL_CALL_SetTextureScale(this, propertyName, ref scale); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetTextureScale(Material self, string propertyName, ref Vector2 scale);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetBuffer(string propertyName, ComputeBuffer buffer);

        public string GetTag(string tag, bool searchFallbacks) { return GetTag(tag, searchFallbacks, ""); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern string GetTag(string tag, bool searchFallbacks, string defaultValue);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Lerp(Material start, Material end, float t);
        public extern int passCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool SetPass(int pass);
        public extern int renderQueue { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [Obsolete("Creating materials from shader source string will be removed in the future. Use Shader assets instead.")]
        public static Material Create(string scriptContents) { return new Material(scriptContents); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithString(Material mono, string contents);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithShader(Material mono, Shader shader);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithMaterial(Material mono, Material source);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void CopyPropertiesFromMaterial(Material mat);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void EnableKeyword(string keyword);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void DisableKeyword(string keyword);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool IsKeywordEnabled(string keyword);
        public extern string[] shaderKeywords { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        static Vector4 VectorOf(Color c) { Vector4 v; v.x = c.r; v.y = c.g; v.z = c.b; v.w = c.a; return v; }
        public extern MaterialGlobalIlluminationFlags globalIlluminationFlags { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public sealed partial class ShaderVariantCollection : Object
    {
        // One variant: a shader, the light mode of the pass to use and the
        // keywords enabled (names are trimmed; empty names are ignored).
        public struct ShaderVariant
        {
            public Shader shader;
            public Rendering.ShaderPassType passType;
            public string[] keywords;

            public ShaderVariant(Shader shader, Rendering.ShaderPassType passType, params string[] keywords)
            {
                this.shader = shader;
                this.passType = passType;
                this.keywords = keywords;
                Internal_CheckVariant(shader, passType, keywords);
            }
            [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CheckVariant(Shader shader, Rendering.ShaderPassType passType, string[] keywords);
        }

        public ShaderVariantCollection() { Internal_Create(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Create(ShaderVariantCollection mono);

        public extern int shaderCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int variantCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public bool Add(ShaderVariant variant) { return AddInternal(variant.shader, variant.passType, variant.keywords); }
        public bool Remove(ShaderVariant variant) { return RemoveInternal(variant.shader, variant.passType, variant.keywords); }
        public bool Contains(ShaderVariant variant) { return ContainsInternal(variant.shader, variant.passType, variant.keywords); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool AddInternal(Shader shader, Rendering.ShaderPassType passType, string[] keywords);
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool RemoveInternal(Shader shader, Rendering.ShaderPassType passType, string[] keywords);
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool ContainsInternal(Shader shader, Rendering.ShaderPassType passType, string[] keywords);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Clear();
        public extern bool isWarmedUp { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void WarmUp();
    }
}

namespace OrvikEngine.Rendering
{
    // The light mode of a pass.
    public enum ShaderPassType
    {
        Always = 0,
        Vertex = 1,
        VertexLM = 2,
        VertexLMRGBM = 3,
        ForwardBase = 4,
        ForwardAdd = 5,
        PrepassBase = 6,
        PrepassFinal = 7,
        ShadowCaster = 8,
        ShadowCollector = 9,
        Deferred = 10,
        Meta = 11,
    }
}
