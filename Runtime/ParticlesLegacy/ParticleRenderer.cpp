/*
 * Draws the particles of the emitter on the same game object as one quad each, built on the CPU in
 * view space. UpdateRenderer shows the renderer while there are particles and marks the bounds
 * dirty, UpdateTransformInfo turns the emitter's box into padded bounds, and Render writes the
 * corners into the dynamic vertex buffer and draws them under an identity view matrix. Render
 * indexes the frame table by m_UVFrameCount, so table and count must change together. The sorted
 * mode reorders the emitter's own array, not a copy.
 */
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticlesLegacy/ParticleEmitter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Position, normal, colour and the first texture coordinate.
const uint32_t kLegacyParticleChannels = 15;

// The sheet as stored: "UV Animation" with "x Tile", "y Tile" and "cycles".
struct StoredUVAnimation
{
    // These point into the renderer's own fields, so reading data through this wrapper fills the
    // renderer directly.
    int* xTile;
    int* yTile;
    float* cycles;
    static const char* GetTypeString() { return "UVAnimation"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(*xTile, "x Tile", kMetaReferenceDisplay);
        transfer.Transfer(*yTile, "y Tile", kMetaReferenceDisplay);
        transfer.Transfer(*cycles, "cycles", kMetaReferenceDisplay);
    }
};

// The process-wide depth keys of the sorted mode, grown and never shrunk.
dynamic_array<float>& SortKeys()
{
    // After a larger emitter the array stays longer than the current particle count, so only the
    // first count entries belong to the sort in progress.
    static dynamic_array<float> s_Keys(kMemParticles);
    return s_Keys;
}

Vector3f Corner(const Matrix4x4f& M, const Vector3f& p)
{
    return M.MultiplyPoint3(p);
}
} // namespace

// The legacy renderer's own vertex format, resolved on first use and kept.
namespace ParticleRendererFormat
{
// The format comes from the manager recorded beside it. Render fetches it again when the current
// manager is a different one, so a pointer from an earlier manager is not used.
MeshVertexFormat* gParticleVertexFormat = nullptr;
MeshVertexFormatManager* gParticleVertexFormatOwner = nullptr;
} // namespace ParticleRendererFormat

ParticleRenderer::ParticleRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererParticle), m_StretchParticles(0), m_LengthScale(2.0f), m_VelocityScale(0.0f), m_MaxParticleSize(0.25f),
      m_CameraVelocityScale(0.0f), m_XTile(1), m_YTile(1), m_Cycles(1.0f), m_UVFrameCount(0), m_UVFrames(nullptr)
{
    // Hidden until UpdateRenderer finds particles to draw.
    SetVisible(false);
}

ParticleRenderer::~ParticleRenderer()
{
    FreeUVFrames();
}

Object* ParticleRenderer::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(ParticleRenderer, label)(label, mode);
}

void ParticleRenderer::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Renderer) == nullptr)
        Renderer::RegisterClass();
    Object::RegisterClass(26, CLASS_Renderer, "ParticleRenderer", sizeof(ParticleRenderer), PRODUCE, false, false);
}

void ParticleRenderer::Reset()
{
    // Only settings are reset here; the frame table keeps its contents until GenerateUVFrames runs
    // again.
    Renderer::Reset();
    m_StretchParticles = 0;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    m_XTile = m_YTile = 1;
    m_Cycles = 1.0f;
    m_CameraVelocityScale = 0.0f;
}

void ParticleRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    // Written as a >= test so that a value that is not a number also becomes 0; m_Cycles below is
    // treated the same way.
    m_MaxParticleSize = m_MaxParticleSize >= 0.0f ? m_MaxParticleSize : 0.0f;
    m_XTile = std::max(m_XTile, 1);
    m_YTile = std::max(m_YTile, 1);
    m_Cycles = m_Cycles >= 0.0f ? m_Cycles : 0.0f;
}

template <class TransferFunction> void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles", kMetaReferenceDisplay);
    transfer.Transfer(m_LengthScale, "m_LengthScale", kMetaReferenceDisplay);
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    if (transfer.IsOldVersion(1))
    {
        // The old count is the number of columns; rows and cycles keep the values they already
        // have. On a newly built renderer a stored 4 gives a 4 x 1 sheet played once.
        transfer.Transfer(m_XTile, "m_AnimatedTextureCount");
    }
    else
    {
        StoredUVAnimation uv{&m_XTile, &m_YTile, &m_Cycles};
        transfer.Transfer(uv, "UV Animation");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)

void ParticleRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Renderer::AwakeFromLoad(mode);
    // The table is not stored, so it is derived from the tile counts that were just read.
    GenerateUVFrames();
}

void ParticleRenderer::FreeUVFrames()
{
    if (m_UVFrames != nullptr)
        ORVIK_FREE(kMemParticles, m_UVFrames);
    // Pointer and count are cleared together, because Render tests the count and then indexes the
    // pointer.
    m_UVFrames = nullptr;
    m_UVFrameCount = 0;
}

void ParticleRenderer::GenerateUVFrames()
{
    m_XTile = std::max(m_XTile, 1);
    m_YTile = std::max(m_YTile, 1);
    FreeUVFrames();
    // The product is taken in 64 bits, since two large tile counts would overflow an int before
    // the limit is tested. A 1 x 1 sheet gets no table, and Render then uses the full texture.
    const int64_t n = static_cast<int64_t>(m_XTile) * m_YTile;
    if (n < 2)
        return;
    if (n > kMaxUVFrames)
    {
        ErrorStringObjectRef(Format("The particle renderer's sheet of %d x %d frames is larger than %d frames; it is not animated", m_XTile,
                                    m_YTile, static_cast<int>(kMaxUVFrames)),
                             *this);
        return;
    }
    m_UVFrames = static_cast<Rectf*>(ORVIK_MALLOC(kMemParticles, sizeof(Rectf) * static_cast<size_t>(n)));
    m_UVFrameCount = static_cast<int>(n);
    const float w = 1.0f / m_XTile, h = 1.0f / m_YTile;
    // Frames run left to right from the top row, with v pointing up. On a 4 x 2 sheet frame 5 is
    // column 1, row 1, so x = 0.25, y = 1 - 0.5 - 0.5 = 0, and the frame is 0.25 x 0.5.
    for (int i = 0; i < m_UVFrameCount; ++i)
        m_UVFrames[i] = Rectf(static_cast<float>(i % m_XTile) / m_XTile, 1.0f - h - static_cast<float>(i / m_XTile) / m_YTile, w, h);
}

void ParticleRenderer::SetUVAnimationXTile(int n)
{
    // Clamped before the comparison, so passing 0 to a one-column sheet changes nothing. An
    // unchanged value also leaves a table given through SetUVFrames in place.
    n = n <= 0 ? 1 : n;
    if (n == m_XTile)
        return;
    m_XTile = n;
    GenerateUVFrames();
}

void ParticleRenderer::SetUVAnimationYTile(int n)
{
    n = n <= 0 ? 1 : n;
    if (n == m_YTile)
        return;
    m_YTile = n;
    GenerateUVFrames();
}

void ParticleRenderer::SetUVAnimationCycles(float cycles)
{
    cycles = cycles < 0.0f ? 0.0f : cycles;
    // No rebuild is needed: the cycles do not shape the table, they only scale the frame count in
    // Render.
    if (cycles != m_Cycles)
        m_Cycles = cycles;
}

void ParticleRenderer::AllocateUVFrames(int n)
{
    // The old table goes first, so a refused count leaves the renderer without a sheet animation.
    // The tile counts are not touched and need not agree with n.
    FreeUVFrames();
    if (n <= 0 || static_cast<int64_t>(n) > kMaxUVFrames)
        return;
    m_UVFrames = static_cast<Rectf*>(ORVIK_MALLOC(kMemParticles, sizeof(Rectf) * static_cast<size_t>(n)));
    std::memset(static_cast<void*>(m_UVFrames), 0, sizeof(Rectf) * static_cast<size_t>(n));
    m_UVFrameCount = n;
}

void ParticleRenderer::SetUVFrames(const Rectf* frames, int n)
{
    // The old table is freed before the copy, so frames must not point into this renderer's own
    // table. It must hold n entries; for a refused n it is not read.
    AllocateUVFrames(n);
    if (m_UVFrames != nullptr)
        std::memcpy(static_cast<void*>(m_UVFrames), frames, sizeof(Rectf) * static_cast<size_t>(m_UVFrameCount));
}

void ParticleRenderer::UpdateParticleRenderer()
{
    Renderer::UpdateManagerState(true);
}

void ParticleRenderer::UpdateRenderer()
{
    // With an emitter, visibility follows its particle count, and the bounds are marked dirty on
    // each update because the particles move. Without one the renderer leaves its manager, and
    // UpdateParticleRenderer is what puts it back.
    ParticleEmitter* emitter = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<ParticleEmitter>() : nullptr;
    if (emitter != nullptr)
    {
        const bool any = emitter->GetParticleCount() > 0;
        SetVisible(any);
        if (any)
            BoundsChanged();
    }
    else
    {
        Renderer::UpdateManagerState(false);
    }
    Renderer::UpdateRenderer();
}

void ParticleRenderer::AdjustBoundsForStretch(const ParticleEmitter& emitter, MinMaxAABB& bounds) const
{
    for (const Particle& p : emitter.GetParticles())
    {
        const float speed2 = SqrMagnitude(p.velocity);
        // Adds the tail end of the stretched quad. With velocity (0, 3, 0), size 0.5, length scale
        // 2 and velocity scale 0 the factor is 1/3, so the tail lies 1 unit behind. Near-zero
        // speeds are skipped to avoid dividing by almost nothing.
        if (speed2 > 0.00001f)
            bounds.Encapsulate(p.position - p.velocity * (m_LengthScale * p.size / std::sqrt(speed2) + m_VelocityScale));
    }
}

void ParticleRenderer::UpdateTransformInfo()
{
    Transform* transform = QueryTransform();
    TransformInfo& info = GetWritableTransformInfo();
    if (m_TransformDirty && transform != nullptr)
        info.transformType = transform->CalculateTransformMatrix(info.worldMatrix);
    if (!m_BoundsDirty)
        return;
    ParticleEmitter* emitter = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<ParticleEmitter>() : nullptr;
    if (emitter == nullptr || transform == nullptr)
    {
        // Without an emitter or a transform there is nothing to enclose, so both boxes shrink to a
        // point at the origin.
        info.localAABB = info.worldAABB = AABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    PrivateParticleInfo& particleInfo = emitter->GetPrivateInfo();
    MinMaxAABB box = particleInfo.aabb;
    if (m_StretchParticles == kStretchBehind)
        AdjustBoundsForStretch(*emitter, box);
    // Half the diagonal of a unit square: a corner of a quad of size s lies at most 0.707 s from
    // its centre however it is turned. A largest size of 2 pads the box by about 1.41 on each
    // side.
    const float pad = 0.70710677f * particleInfo.maxParticleSize;
    box = MinMaxAABB(box.GetMin() - Vector3f(pad, pad, pad), box.GetMax() + Vector3f(pad, pad, pad));
    const AABB bounds(box);
    // The emitter's box is in the space the particles live in, so the other box is derived from
    // it. Position and rotation suffice, as Render also leaves the transform's scale out.
    if (particleInfo.useWorldSpace)
    {
        info.worldAABB = bounds;
        InverseTransformAABB(bounds, transform->GetPosition(), transform->GetRotation(), info.localAABB);
    }
    else
    {
        info.localAABB = bounds;
        TransformAABB(bounds, transform->GetPosition(), transform->GetRotation(), info.worldAABB);
    }
}

void ParticleRenderer::SortBackToFront(ParticleArray& particles, const Matrix4x4f& M)
{
    const size_t count = particles.size();
    dynamic_array<float>& keys = SortKeys();
    if (keys.size() < count)
        keys.resize_uninitialized(count);
    // The view matrix's translation is left out of the key: it adds the same amount to each depth
    // and cannot change the order. View space looks down negative z, so ascending keys put the
    // farthest first: -10 is drawn before -2.
    const Vector3f row(M.Get(2, 0), M.Get(2, 1), M.Get(2, 2));
    for (size_t i = 0; i < count; ++i)
        keys[i] = Dot(particles[i].position, row);
    // The gnome sort only ever swaps neighbours that are strictly out of
    // order, so it is stable: its result is the stable order by key. A list
    // left sorted by the previous frame takes few swaps; one far from sorted
    // (the camera turned round) would take up to count^2 / 2, so past a
    // budget the rest is done by a stable sort, which gives the same order.
    size_t budget = 16 * count + 64;
    // After a swap the walk steps back once, as the smaller key may also belong before its new
    // neighbour. Keys 3, 1, 2 become 1, 3, 2, then 1, 2, 3.
    size_t i = 0;
    while (i + 1 < count)
    {
        if (keys[i] > keys[i + 1])
        {
            // Tested before the swap, so keys and particles are still paired when the stable sort
            // takes over. For 100 particles this happens after 1664 swaps.
            if (budget-- == 0)
                break;
            std::swap(keys[i], keys[i + 1]);
            std::swap(particles[i], particles[i + 1]);
            if (i > 0)
                --i;
        }
        else
        {
            ++i;
        }
    }
    // A walk that reached the end has sorted everything; only one stopped by the budget continues
    // below.
    if (i + 1 >= count)
        return;
    // Keys that are not numbers (positions from data) go last, in their order.
    dynamic_array<std::pair<float, uint32_t>> order(kMemTempAlloc);
    // Sorting key and index pairs moves the particles just once, when they are gathered
    // afterwards.
    order.resize_uninitialized(count);
    for (size_t k = 0; k < count; ++k)
        order[k] = std::make_pair(keys[k], static_cast<uint32_t>(k));
    std::stable_sort(order.begin(), order.end(),
                     [](const std::pair<float, uint32_t>& a, const std::pair<float, uint32_t>& b)
                     {
                         // A plain less-than is not a valid ordering for std::stable_sort when
                         // some keys are not numbers, so those are grouped and treated as equal to
                         // each other.
                         const bool aNumber = a.first == a.first, bNumber = b.first == b.first;
                         if (aNumber != bNumber)
                             return aNumber;
                         return aNumber && a.first < b.first;
                     });
    ParticleArray sorted(kMemTempAlloc);
    sorted.resize_uninitialized(count);
    for (size_t k = 0; k < count; ++k)
    {
        sorted[k] = particles[order[k].second];
        keys[k] = order[k].first;
    }
    std::memcpy(static_cast<void*>(particles.data()), sorted.data(), count * sizeof(Particle));
}

int ParticleRenderer::FrameForRatio(float t, int wholeFrames, int frameCount)
{
    // A ratio that is not a number counts as a newborn particle.
    if (!(t == t))
        t = 1.0f;
    // Energy runs down, so t goes from 1 at birth to 0 at death. With 4 frames and 2 cycles
    // wholeFrames is 8, and t = 0.3 gives 0.7 * 8 = 5.6, frame 5, wrapped to 1. The 64-bit integer
    // is needed because the largest int rounds up when it becomes a float. frameCount must not be
    // 0.
    t = std::min(std::max(t, 0.0f), 1.0f);
    const int64_t frame = static_cast<int64_t>((1.0f - t) * static_cast<float>(wholeFrames));
    return static_cast<int>(frame % frameCount);
}

namespace
{
// What every particle's quad is made from: the mode, the matrix to view
// space, the axes of the axis-aligned modes, the camera's velocity in the
// particles' space, the size limit (a z + b) and the stretch scales.
struct ParticleQuadSetup
{
    int mode;
    Matrix4x4f M;
    Vector3f A, U;
    Vector3f cameraVelocity;
    float a, b;
    float velocityScale, lengthScale, cameraVelocityScale;
};

// The four view-space corners of one particle's quad (P its view-space
// centre), by the mode: a billboard, a stretched quad, or an axis-aligned one.
void ParticleQuadCorners(const ParticleQuadSetup& q, const Particle& p, const Vector3f& P, bool rotated, Vector3f corner[4])
{
    const float c = std::cos(p.rotation), s = std::sin(p.rotation);
    // Half the side length after the size limit, for a quad at view depth z.
    auto clampedHalf = [&](float z) { return 0.5f * std::min(p.size, q.a * z + q.b); };
    switch (q.mode)
    {
    case ParticleRenderer::kBillboard:
    case ParticleRenderer::kSortedBillboard:
    {
        const float h = clampedHalf(P.z);
        if (!rotated)
        {
            corner[0] = Vector3f(P.x - h, P.y + h, P.z);
            corner[1] = Vector3f(P.x + h, P.y + h, P.z);
            corner[2] = Vector3f(P.x + h, P.y - h, P.z);
            corner[3] = Vector3f(P.x - h, P.y - h, P.z);
        }
        else
        {
            // The unrotated corners turned clockwise about the centre: at 90 degrees corner 0
            // moves from top left to top right. At angle 0 these formulas give the same corners as
            // the branch above.
            corner[0] = Vector3f(P.x + h * (s - c), P.y + h * (s + c), P.z);
            corner[1] = Vector3f(P.x + h * (s + c), P.y + h * (c - s), P.z);
            corner[2] = Vector3f(P.x + h * (c - s), P.y - h * (s + c), P.z);
            corner[3] = Vector3f(P.x - h * (s + c), P.y + h * (s - c), P.z);
        }
        break;
    }
    case ParticleRenderer::kStretchAhead:
    case ParticleRenderer::kStretchBehind:
    {
        const Vector3f v = p.velocity - q.cameraVelocityScale * q.cameraVelocity;
        const float speed2 = SqrMagnitude(v);
        // Multiplied by v this gives a length of velocityScale * speed + lengthScale * size. A
        // particle at rest relative to the scaled camera motion gets 0, so its tail falls on its
        // head.
        const float L = speed2 > 0.00001f ? q.velocityScale + q.lengthScale * p.size / std::sqrt(speed2) : 0.0f;
        const Vector3f tail = q.mode == ParticleRenderer::kStretchAhead ? p.position + v * L : p.position - v * L;
        const Vector3f H = P;
        const Vector3f Tp = q.M.MultiplyPoint3(tail);
        const float h = clampedHalf(Tp.z);
        Vector3f side;
        if (q.mode == ParticleRenderer::kStretchAhead)
        {
            Vector3f d(Tp.x - H.x, Tp.y - H.y, 0.0f);
            const float d2 = d.x * d.x + d.y * d.y;
            // Motion straight along the view axis has no direction on screen, so the x axis stands
            // in and the division is avoided.
            if (d2 < 0.00001f)
                d = Vector3f(1.0f, 0.0f, 0.0f);
            else
                d /= std::sqrt(d2);
            side = Vector3f(-d.y, d.x, 0.0f) * h;
        }
        else
        {
            // The x and y parts of the cross product of tail and head. That vector is
            // perpendicular to the plane through the camera and the streak, so the width turns
            // towards the viewer. When it is zero the quad has no area.
            Vector3f K(Tp.y * H.z - H.y * Tp.z, Tp.z * H.x - Tp.x * H.z, 0.0f);
            const float k = Magnitude(K);
            K = k > 0.0f ? K / k : Vector3f::zero;
            side = K * h;
        }
        corner[0] = H + side;
        corner[1] = Tp + side;
        corner[2] = Tp - side;
        corner[3] = H - side;
        break;
    }
    case ParticleRenderer::kHorizontal:
    case ParticleRenderer::kVertical:
    {
        if (!rotated)
        {
            // The limit is taken half a diagonal farther away than the centre, which in
            // perspective makes it slightly looser; in orthographic views depth has no effect on
            // it.
            const float h = clampedHalf(P.z - 0.70710677f * p.size);
            corner[0] = Corner(q.M, p.position - h * q.A + h * q.U);
            corner[1] = Corner(q.M, p.position + h * q.A + h * q.U);
            corner[2] = Corner(q.M, p.position + h * q.A - h * q.U);
            corner[3] = Corner(q.M, p.position - h * q.A - h * q.U);
        }
        else
        {
            const float h = clampedHalf(P.z);
            corner[0] = Corner(q.M, p.position + h * (c * q.A + s * q.U));
            corner[1] = Corner(q.M, p.position + h * (c * q.U - s * q.A));
            corner[2] = Corner(q.M, p.position - h * (c * q.A + s * q.U));
            corner[3] = Corner(q.M, p.position - h * (c * q.U - s * q.A));
        }
        break;
    }
    default:
        // The mode comes from data and is not range-checked on load, so an unknown value gives
        // quads without area instead of unset corners.
        corner[0] = corner[1] = corner[2] = corner[3] = Vector3f::zero;
        break;
    }
}
} // namespace

void ParticleRenderer::Render(int, const ChannelAssigns& channels)
{
    ParticleEmitter* emitter = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<ParticleEmitter>() : nullptr;
    if (emitter == nullptr || emitter->GetParticleCount() == 0)
        return;
    IRenderManager* manager = GetIRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    Transform* transform = QueryTransform();
    if (camera == nullptr || transform == nullptr)
        return;
    ParticleArray& particles = emitter->GetParticles();
    const size_t count = particles.size();
    const int mode = m_StretchParticles;

    // Axes of the axis-aligned modes.
    Vector3f A(1.0f, 0.0f, 0.0f), U(0.0f, 0.0f, 1.0f);
    if (mode == kVertical)
    {
        Transform* cameraTransform = camera->QueryTransform();
        const Quaternionf rotation = cameraTransform != nullptr ? cameraTransform->GetRotation() : Quaternionf::identity();
        const Vector3f f = RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, 1.0f));
        // World up crossed with the camera's forward: looking along +z gives (1, 0, 0). Looking
        // straight up or down gives no usable axis, and the zero A then makes the quads collapse.
        const Vector3f right = Cross(Vector3f(0.0f, 1.0f, 0.0f), f);
        const float length = Magnitude(right);
        A = length > 0.00001f ? right / length : Vector3f::zero;
        U = Vector3f(0.0f, 1.0f, 0.0f);
    }

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f V = device.GetViewMatrix();
    Matrix4x4f M;
    Vector3f cameraVelocity;
    if (emitter->GetPrivateInfo().useWorldSpace)
    {
        M = V;
        cameraVelocity = camera->GetVelocity();
    }
    else
    {
        // The camera's velocity is turned into the emitter's space as well, because the stretch
        // modes subtract it from the particles' velocities.
        M = V * transform->GetLocalToWorldMatrixNoScale();
        cameraVelocity = transform->InverseTransformDirection(camera->GetVelocity());
    }

    const float F = camera->CalculateFarPlaneWorldSpaceLength();
    const float m = m_MaxParticleSize;
    float a, b;
    if (camera->GetOrthographic())
    {
        a = 0.0f;
        b = F * m;
    }
    else
    {
        // View depths in front of the camera are negative, hence the minus sign. With F = 800, a
        // far plane at 1000 and m = 0.25, a is -0.2, so at z = -10 a particle may be 2 wide: the
        // limit grows with distance and stays the same share of the view.
        a = -F * m / camera->GetFar();
        b = 0.0f;
    }

    // Must come before the vertices are written, since they follow array order. The order is kept
    // in the emitter, which gives the next frame a nearly sorted start.
    if (mode == kSortedBillboard)
        SortBackToFront(particles, M);

    // The whole frames over a life, kept within the integer range.
    double whole = std::floor(static_cast<double>(m_UVFrameCount) * static_cast<double>(m_Cycles));
    // Also catches a product that is not a number. The upper bound is applied before the cast, as
    // converting a double outside the int range is undefined.
    if (!(whole >= 0.0))
        whole = 0.0;
    const int T = static_cast<int>(std::min(whole, 2147483647.0));

    const ParticleQuadSetup quad = {mode, M, A, U, cameraVelocity, a, b, m_VelocityScale, m_LengthScale, m_CameraVelocityScale};
    DynamicVBO& vbo = device.GetDynamicVBO();
    // Counted in 64 bits so that four corners per particle cannot wrap before the 32-bit limit is
    // tested. If no chunk is available nothing is drawn, and the device's view matrix has not been
    // changed yet.
    const uint64_t vertexCount = static_cast<uint64_t>(count) * 4;
    void* chunk = nullptr;
    if (vertexCount > 0xFFFFFFFFull ||
        !vbo.GetChunk(sizeof(Vertex), static_cast<uint32_t>(vertexCount), 0, kPrimitiveQuads, &chunk, nullptr) || chunk == nullptr)
        return;
    Vertex* out = static_cast<Vertex*>(chunk);
    const bool swizzle = gGraphicsCaps.needsVertexColorSwizzle;
    const Vector3f normal(0.0f, 0.0f, 1.0f);
    // Top left, top right, bottom right, bottom left, matching the corner order of an unrotated
    // billboard; frameUV below uses the same order.
    static const float kFixedUV[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    bool rotated = false;

    for (size_t i = 0; i < count; ++i)
    {
        const Particle& p = particles[i];
        const Vector3f P = M.MultiplyPoint3(p.position);
        // Stays true from the first turned particle on, so the ones after it take the rotated
        // formulas even at angle 0.
        rotated = rotated || p.rotation != 0.0f;
        Vector3f corner[4];
        ParticleQuadCorners(quad, p, P, rotated, corner);

        ColorRGBA32 color = p.color;
        if (swizzle)
            std::swap(color.r, color.b);
        float uv[4][2];
        if (m_UVFrameCount > 0)
        {
            // A start energy of 0 gives an infinite ratio or one that is not a number;
            // FrameForRatio brings both into range.
            const float ratio = p.energy / p.startEnergy;
            const Rectf& f = m_UVFrames[FrameForRatio(ratio, T, m_UVFrameCount)];
            const float frameUV[4][2] = {{f.x, f.y + f.height}, {f.x + f.width, f.y + f.height}, {f.x + f.width, f.y}, {f.x, f.y}};
            std::memcpy(uv, frameUV, sizeof(uv));
        }
        else
        {
            std::memcpy(uv, kFixedUV, sizeof(uv));
        }
        for (int k = 0; k < 4; ++k)
        {
            Vertex& vertex = out[i * 4 + k];
            vertex.position = corner[k];
            vertex.normal = normal;
            vertex.color = color;
            vertex.u = uv[k][0];
            vertex.v = uv[k][1];
        }
    }
    vbo.ReleaseChunk(static_cast<uint32_t>(vertexCount), 0);

    const Matrix4x4f savedView = V;
    // The corners are already in view space, so the camera's matrix would transform them a second
    // time. It is put back after the draw for whatever renders next.
    device.SetViewMatrix(Matrix4x4f::identity);
    if (m_CustomProperties != nullptr)
        device.SetMaterialProperties(*m_CustomProperties);
    MeshVertexFormatManager& formats = GetMeshVertexFormatManager();
    if (ParticleRendererFormat::gParticleVertexFormatOwner != &formats || ParticleRendererFormat::gParticleVertexFormat == nullptr)
    {
        ParticleRendererFormat::gParticleVertexFormatOwner = &formats;
        ParticleRendererFormat::gParticleVertexFormat = formats.GetDefault(kLegacyParticleChannels);
    }
    vbo.DrawChunk(channels, ParticleRendererFormat::gParticleVertexFormat->GetVertexDeclaration(channels.GetTargetMap(), nullptr));
    device.SetViewMatrix(savedView);
}

void RegisterClass_ParticleRenderer()
{
    RegisterInitializeClassCallback(26, ParticleRenderer::RegisterClass, nullptr, nullptr, nullptr);
}
