using System;
using System.Reflection;
using OrvikEngine;
using OrvikEngine.Rendering;

// Shaders and materials as a script uses them; each probe reports what it
// saw as text.
public static class ShaderProbes
{
    internal const string kTwoPassShader = @"Shader ""Probe/Two Passes"" {
Properties { _Color (""Color"", Color) = (1, 1, 1, 1) _Value (""Value"", Float) = 0 }
SubShader { Tags { ""RenderType"" = ""Opaque"" }
Pass {
  Program ""vp"" { SubProgram ""opengl "" { Bind ""vertex"" Vertex ""!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main () { gl_FragData[0] = _Color; }
#endif
"" } }
  Program ""fp"" { SubProgram ""opengl "" { ""!!GLSL"" } }
}
Pass {
  Program ""vp"" { SubProgram ""opengl "" { Bind ""vertex"" Vertex ""!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
void main () { gl_FragData[0] = vec4 (1.0); }
#endif
"" } }
  Program ""fp"" { SubProgram ""opengl "" { ""!!GLSL"" } }
} } }";

    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (Exception e) { return e.GetType().FullName; }
    }

    static Color Red(float red) { Color c; c.r = red; c.g = 0.0f; c.b = 0.0f; c.a = 1.0f; return c; }

    static Material NewMaterial(float value, float red)
    {
        Material material = new Material(kTwoPassShader);
        material.SetFloat("_Value", value);
        material.SetColor("_Color", Red(red));
        return material;
    }

    static Material DestroyedMaterial()
    {
        Material material = NewMaterial(0.0f, 0.0f);
        OrvikEngine.Object.DestroyImmediate(material);
        return material;
    }

    // The pass count, the two refused passes, then pass 0 with the shader it
    // leaves current.
    public static string SetPassRange()
    {
        Material material = NewMaterial(0.0f, 0.0f);
        return material.passCount + " " + material.SetPass(-1) + " " + material.SetPass(material.passCount);
    }

    public static string SetPassZero()
    {
        Material material = NewMaterial(0.0f, 0.0f);
        return material.SetPass(0) + " " + material.shader.GetInstanceID();
    }

    // Blends from (1, red 0) to (3, red 1) at t.
    public static string LerpAt(float t)
    {
        Material material = NewMaterial(10.0f, 0.25f);
        material.Lerp(NewMaterial(1.0f, 0.0f), NewMaterial(3.0f, 1.0f), t);
        return material.GetFloat("_Value") + " " + material.GetColor("_Color").r;
    }

    // A destroyed end material raises before this material changes; a
    // destroyed start raises too.
    public static string LerpWithDestroyed()
    {
        Material material = NewMaterial(7.0f, 0.5f);
        string seen = Try(() => material.Lerp(NewMaterial(1.0f, 0.0f), DestroyedMaterial(), 1.0f));
        seen += " " + Try(() => material.Lerp(DestroyedMaterial(), NewMaterial(1.0f, 0.0f), 1.0f));
        seen += " " + Try(() => DestroyedMaterial().Lerp(NewMaterial(1.0f, 0.0f), NewMaterial(1.0f, 0.0f), 1.0f));
        return seen + " " + material.GetFloat("_Value") + " " + material.GetColor("_Color").r;
    }

    // A null or destroyed source is logged, whatever the target; a live one
    // copies.
    public static string CopyProperties()
    {
        string seen = Try(() => DestroyedMaterial().CopyPropertiesFromMaterial(null));
        Material target = NewMaterial(2.0f, 0.0f);
        seen += " " + Try(() => target.CopyPropertiesFromMaterial(DestroyedMaterial()));
        seen += " " + Try(() => DestroyedMaterial().CopyPropertiesFromMaterial(NewMaterial(1.0f, 0.0f)));
        target.CopyPropertiesFromMaterial(NewMaterial(5.0f, 0.0f));
        return seen + " " + target.GetFloat("_Value");
    }

    public static string Keywords()
    {
        Material material = NewMaterial(0.0f, 0.0f);
        material.shaderKeywords = new string[] { "PROBE_B", "PROBE_A" };
        string seen = string.Join(",", material.shaderKeywords) + " " + material.IsKeywordEnabled("PROBE_A");
        material.DisableKeyword("PROBE_B");
        material.EnableKeyword("PROBE_C");
        seen += " " + string.Join(",", material.shaderKeywords);
        material.shaderKeywords = null;
        seen += " " + material.shaderKeywords.Length + " " + material.IsKeywordEnabled("PROBE_A");
        return seen + " " + Try(() => DestroyedMaterial().shaderKeywords = null);
    }

    // Global keywords: one never used before, then one switched on and off.
    public static string GlobalKeyword(string neverUsed)
    {
        string seen = Shader.IsKeywordEnabled(neverUsed).ToString();
        Shader.EnableKeyword("PROBE_GLOBAL");
        seen += " " + Shader.IsKeywordEnabled("PROBE_GLOBAL");
        Shader.DisableKeyword("PROBE_GLOBAL");
        return seen + " " + Shader.IsKeywordEnabled("PROBE_GLOBAL");
    }

    public static string TagsAndLookups()
    {
        Material material = NewMaterial(0.0f, 0.0f);
        return material.GetTag("RenderType", false) + " [" + material.GetTag("Missing", true, "none") + "] " +
               (Shader.Find("Probe/No Such Shader") == null) + " " + (Shader.PropertyToID("_Value") == Shader.PropertyToID("_Value")) + " " +
               material.HasProperty("_Value") + " " + material.HasProperty("_Nothing");
    }

    // The two retired global setters accept anything, nulls included.
    public static string RetiredGlobals()
    {
        string seen = "";
        foreach (string name in new string[] { "SetGlobalTexGenMode", "SetGlobalTextureMatrixName" })
        {
            MethodInfo method = typeof(Shader).GetMethod(name);
            ParameterInfo[] parameters = method.GetParameters();
            object[] arguments = new object[parameters.Length];
            if (parameters[1].ParameterType == typeof(TexGenMode))
                arguments[1] = (TexGenMode)99;
            seen += Try(() => method.Invoke(null, arguments)) + " ";
        }
        return seen.Trim();
    }

    public static string Warmup()
    {
        Material material = NewMaterial(0.0f, 0.0f);
        Shader.WarmupAllShaders();
        return material.passCount.ToString();
    }

    static ShaderVariantCollection.ShaderVariant Variant(Shader shader, ShaderPassType pass, params string[] keywords)
    {
        return new ShaderVariantCollection.ShaderVariant(shader, pass, keywords);
    }

    // Adds, finds and removes variants of one shader; keyword names are
    // trimmed and empty ones ignored; refused shaders and pass types; the
    // warmed-up flag; the list cleared. Returns the collection for a look at
    // the native object (LastCollection).
    static ShaderVariantCollection s_Collection;
    public static ShaderVariantCollection LastCollection() { return s_Collection; }
    public static string VariantCollection(string newKeyword)
    {
        Shader shader = new Material(kTwoPassShader).shader;
        ShaderVariantCollection collection = new ShaderVariantCollection();
        s_Collection = collection;
        string seen = collection.shaderCount + " " + collection.variantCount;
        seen += " | " + collection.Add(Variant(shader, ShaderPassType.ForwardBase, "PROBE_SV_A", "PROBE_SV_B"));
        seen += " " + collection.Add(Variant(shader, ShaderPassType.ForwardBase, " PROBE_SV_B\t", "\tPROBE_SV_A  "));
        seen += " " + collection.Contains(Variant(shader, ShaderPassType.ForwardBase, "PROBE_SV_B", "PROBE_SV_A"));
        seen += " " + collection.Contains(Variant(shader, ShaderPassType.ForwardAdd, "PROBE_SV_B", "PROBE_SV_A"));
        seen += " | " + collection.Add(Variant(shader, ShaderPassType.ForwardBase, "", " ", "\t"));
        seen += " " + collection.Contains(Variant(shader, ShaderPassType.ForwardBase));
        seen += " " + collection.Contains(Variant(shader, ShaderPassType.ForwardBase, null));
        seen += " " + collection.shaderCount + " " + collection.variantCount;
        seen += " | " + collection.Add(Variant(null, ShaderPassType.ForwardBase, newKeyword));
        seen += " " + collection.Add(Variant(shader, (ShaderPassType)12)) + " " + collection.Add(Variant(shader, (ShaderPassType)(-1)));
        seen += " " + Try(() => Variant(null, (ShaderPassType)99, null));
        seen += " | " + collection.isWarmedUp;
        collection.WarmUp();
        seen += " " + collection.isWarmedUp;
        seen += " " + collection.Add(Variant(shader, ShaderPassType.ShadowCaster)) + " " + collection.isWarmedUp;
        seen += " | " + collection.Remove(Variant(shader, ShaderPassType.ForwardBase, "PROBE_SV_A", "PROBE_SV_B"));
        seen += " " + collection.Remove(Variant(shader, ShaderPassType.ForwardBase, "PROBE_SV_A", "PROBE_SV_B"));
        seen += " " + collection.shaderCount + " " + collection.variantCount;
        return seen;
    }

    public static string ClearVariants()
    {
        ShaderVariantCollection collection = s_Collection;
        s_Collection = null;
        collection.Clear();
        string seen = collection.shaderCount + " " + collection.variantCount + " " + collection.isWarmedUp;
        OrvikEngine.Object.DestroyImmediate(collection);
        return seen + " " + Try(() => { int n = collection.variantCount; }) +
               " " + Try(() => collection.Add(Variant(Shader.Find("Probe/Two Passes"), ShaderPassType.Always)));
    }
}
