// A light (class 108): directional, point, spot or area. It keeps its stored
// settings and the values the render loops read ready (final colour, spot
// terms, the texture and keyword of its attenuation or cookie, the matrix
// into light texture space, a fixed-function vertex light), and is linked
// into the light manager while it is enabled on an active game object.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/LinkedList.h"

class GfxDevice;
class Texture;

enum
{
    kLightArea = 3,
    kLightTypeCount = 4,
};

enum LightRenderMode
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2,
};

// The light texture's keyword, the first five shader keywords.
enum LightKeywordMode
{
    kLightKeywordSpot = 0,
    kLightKeywordDirectional = 1,
    kLightKeywordDirectionalCookie = 2,
    kLightKeywordPoint = 3,
    kLightKeywordPointCookie = 4,
    kLightKeywordCount = 5,
};

// How GetMatrix maps world space into the light texture.
enum LightMatrixMode
{
    kLightMatrixSpot = 0,
    kLightMatrixPoint = 1,
    kLightMatrixDirectionalCookie = 2,
    kLightMatrixNone = 3,
};

struct ShadowSettings
{
    int m_Type = 0;
    // -1: the quality level's resolution.
    int m_Resolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;

    void Reset() { *this = ShadowSettings(); }
    static const char* GetTypeString() { return "ShadowSettings"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return true; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class Light : public Behaviour
{
public:
    Light(MemLabelId label, ObjectCreationMode mode);
    ~Light() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    int GetClassIDVirtualInternal() const override { return CLASS_Light; }
    static int GetClassIDStatic() { return CLASS_Light; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // Refreshes the world matrices and derived values after a move.
    void TransformChanged();
    void Precalc();
    void SetupAttenuation();
    // Without a halo wanted or one to take down there is nothing to do.
    void SetupHalo()
    {
        if (m_DrawHalo || m_HaloHandle != 0)
            UpdateHalo();
    }
    // Without a flare reference or a flare to take down there is nothing to do.
    void SetupFlare()
    {
        if (m_Flare.GetInstanceID() != 0 || m_FlareHandle != -1)
            UpdateFlare();
    }

    int GetType() const { return m_Type; }
    void SetType(int type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    // Clamped to [0, 8].
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle);
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size);
    Texture* GetCookie() const;
    void SetCookie(Texture* cookie);
    Object* GetFlare() const;
    void SetFlare(Object* flare);
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool draw);
    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    UInt32 GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(UInt32 mask) { m_CullingMask = mask; }
    int GetLightmapping() const { return m_Lightmapping; }
    void SetLightmapping(int mode) { m_Lightmapping = mode; }
    int GetLightmappingForBake() const { return m_Type == kLightArea ? 2 : m_Lightmapping; }
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool lightmapped);
    float GetBounceIntensity() const { return m_BounceIntensity; }
    void SetBounceIntensity(float intensity) { m_BounceIntensity = intensity; }
    int GetShadows() const { return m_Shadows.m_Type; }
    void SetShadows(int type) { m_Shadows.m_Type = type; }
    const ShadowSettings& GetShadowSettings() const { return m_Shadows; }
    ShadowSettings& GetWritableShadowSettings() { return m_Shadows; }
    // The stored resolution, or the quality level's for -1; always 0..3.
    int GetFinalShadowResolution() const;

    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    ColorRGBAf GetFinalLightColorLinearSpace() const;
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
    // The bounding-sphere factor of a spot light's range.
    float GetSpotBoundsFactor() const;
    int GetLightTextureID() const { return m_LightTextureID; }
    int GetLightMatrixMode() const { return m_LightMatrixMode; }
    int GetLightKeywordMode() const { return m_LightKeywordMode; }
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    // The transform's +z in world space (for a light without one, +z).
    Vector3f GetWorldForward() const;

    bool IsValidToRender() const;
    static float CalcQuadFac(float range) { return 25.0f / (range * range); }
    static float AttenuateNormalized(float distSqr);
    float AttenuateApprox(float sqrDistance) const { return 1.0f / (1.0f + CalcQuadFac(m_Range) * sqrDistance); }

    // "_LightColor0" and "_LightTexture0" of the shared pass context.
    void SetPropsToKromel(float multiplier) const;
    // Keywords 0 to 4: only the light's own.
    void SetLightKeyword() const;
    void GetMatrix(const Matrix4x4f* worldToLight, Matrix4x4f* out) const;
    void ComputeGfxLight(GfxVertexLight& light) const;
    void SetupVertexLight(int index, float multiplier);
    void InvalidateVertexLight() { m_VertexLightValid = false; }

    ListNode<Light>& GetManagerNode() { return m_ManagerNode; }

private:
    // Precalc's work, inlined into the setters scripts call in loops.
    void DeriveValues();
    bool OnlyFinalColorChanges() const;
    // DeriveValues past the final colour (the colour space, the spot terms,
    // the attenuation, the halo and the flare).
    void DeriveRemainingValues();
    bool AttenuationKeyHolds() const;
    void UpdateAttenuation();
    // The halo and flare set-ups past their nothing-to-do tests.
    void UpdateHalo();
    void UpdateFlare();

    bool IsLinkedAndActive() const { return IsActiveAndEnabled(); }
    void RefreshTransform();

    // The fields the setters read and write come first, on as few cache
    // lines as they allow: the serialised ones the final colour and the test
    // of what else changed read, then the derived values and keys they write
    // or compare; the rest follows.
    int m_Type;
    ColorRGBAf m_Color;
    float m_Intensity;
    float m_SpotAngle;
    PPtr<Texture> m_Cookie;
    bool m_DrawHalo;
    bool m_ActuallyLightmapped;
    PPtr<Object> m_Flare;
    ColorRGBAf m_FinalColor;
    // The spot angle the two spot terms below were last worked out from; the
    // setters skip the trigonometry while the angle stays bit for bit the same.
    float m_SpotTermsAngle;
    bool m_SpotTermsValid;
    bool m_VertexLightValid;
    // What the light texture ID and the matrix and keyword modes were last
    // worked out from, when every reference they needed was found: while the
    // type, the cookie's and the built-in attenuation texture's IDs and the
    // object map's removal count stay the same, each of those IDs still finds
    // the same object, so the values stand (a spot light's fallback cookie is
    // asked for every time).
    bool m_AttenuationKeyValid;
    // Whether an ID was looked up at all (the removal count matters only then).
    bool m_AttenuationKeyResolved;
    int m_HaloHandle;
    int m_FlareHandle;
    int m_AttenuationKeyType;
    int m_AttenuationKeyCookieID;
    int m_AttenuationKeyBuiltinID;
    UInt32 m_AttenuationKeyRemovals;

    float m_Range;
    float m_CookieSize;
    ShadowSettings m_Shadows;
    int m_RenderMode;
    UInt32 m_CullingMask;
    int m_Lightmapping;
    float m_BounceIntensity;
    float m_CotanHalfSpotAngle;
    float m_InvCosHalfSpotAngle;
    int m_LightTextureID;
    int m_LightMatrixMode;
    int m_LightKeywordMode;
    ListNode<Light> m_ManagerNode;
    Matrix4x4f m_WorldToLocal;
    Vector3f m_WorldPosition;
    GfxVertexLight m_VertexLight;
};

// 0 automatic, +1000 important, -1000 not important (indexed by render mode).
float GetRenderModeSortBias(int renderMode);
// Fixed-function lighting of an immediate-mode draw: the ambient colour and
// each non-null light in order, the rest switched off.
void SetupVertexLights(const std::vector<Light*>& lights);
void SetLightScissorRect(const Rectf& rect, const Rectf& viewport, bool viewportRelative, GfxDevice& device);
void ClearScissorRect(bool wasEnabled, const RectInt& rect, GfxDevice& device);
