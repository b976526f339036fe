/*
 * Turns simulated particles into vertices, either as camera-dependent quads or as transformed
 * copies of a mesh. For quads, SetupParticleGeomConstants first derives the values shared by a
 * whole draw, then DrawParticlesInternal picks the loop compiled for the render mode, which writes
 * four vertices per particle with view-space positions. For meshes, BuildParticleMeshData collects
 * pointers to the vertex channels, ParticleMeshMatrices makes the two matrices of a particle, and
 * TransformParticleMeshForMask appends its vertices at a moving cursor. The pointers gathered in
 * both setups are borrowed, so the renderer's index cache and the mesh's vertex data must stay
 * unchanged until the vertices are written.
 */
#include "Runtime/ParticleSystem/ParticleSystemGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr float kDegToRad = 0.017453292f;
// π/4 radians, 45 degrees: it turns the first corner direction from an axis onto the diagonal.
constexpr float kQuarterTurn = 0.7853982f;
// 1/√2: the plain billboard's corner offsets have length √2, those of the other modes length 1 or
// 0, so this brings the normals' bend to a common scale.
constexpr float kBillboardBend = 0.70710677f;
// Serves as a bound for lengths in NormalizeAbove and for a squared speed in the stretched mode,
// where it means a speed of about 0.003.
constexpr float kMinLength = 0.00001f;
// Added to the particle's seed for its mesh choice; another value would give existing particles
// other meshes.
constexpr uint32_t kMeshChoiceOffset = 3159510623u;

// What a channel the mesh lacks reads.
const float kZeros[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// White leaves the particle colour as it is in the mesh colour product: (255 + 1) · c >> 8 = c.
const uint8_t kWhite[4] = {255, 255, 255, 255};

// The fallback also takes over for a NaN length, since the comparison is then false.
Vector3f NormalizeAbove(const Vector3f& v, const Vector3f& fallback)
{
    const float length = Magnitude(v);
    return length > kMinLength ? v / length : fallback;
}

// The four uvs of a sheet frame, corners 0-3.
struct FrameCorners
{
    // Texture coordinates with v pointing up, so bottom is the smaller v of the tile.
    float left, bottom;
};

// Frames counted in 64 bits: tile counts read from data may give more than
// 2³¹ of them.
FrameCorners SheetFrame(const ParticleSystemGeomConstInputData& constants, int64_t frame)
{
    // Keeps the remainder and the division below away from zero.
    const int64_t tilesX = constants.numTilesX > 0 ? constants.numTilesX : 1;
    const int64_t column = frame % tilesX;
    const int64_t row = frame / tilesX;
    // Frames run left to right from the top row down. On a 4 × 2 sheet frame 5 is column 1 of row
    // 1, which gives left 0.25 and bottom 1 - 0.5 - 0.5 = 0.
    return FrameCorners{static_cast<float>(column) * constants.tileWidth,
                        1.0f - constants.tileHeight - static_cast<float>(row) * constants.tileHeight};
}

// The uvs of the four corners and their next-frame channel.
struct CornerUVs
{
    // Corners go top left, top right, bottom right, bottom left; the corner positions of the quad
    // modes follow the same numbering.
    Vector2f uv[4];
    // x and y are the uv in the following frame, z the weight of that frame in the blend.
    Vector4f next[4];
};

void ParticleCornerUVs(const ParticleSystemGeomConstInputData& constants, const ParticleSystemParticlesTempData& tempData, size_t i,
                       CornerUVs& out)
{
    // Without a sheet the quad shows the whole texture, and the next-frame channel repeats the
    // same uvs with a blend of 0.
    if (!constants.usesSheetIndex || tempData.sheetIndex == nullptr)
    {
        out.uv[0] = Vector2f(0.0f, 1.0f);
        out.uv[1] = Vector2f(1.0f, 1.0f);
        out.uv[2] = Vector2f(1.0f, 0.0f);
        out.uv[3] = Vector2f(0.0f, 0.0f);
        for (int c = 0; c < 4; ++c)
            out.next[c] = Vector4f(out.uv[c].x, out.uv[c].y, 0.0f, 0.0f);
        return;
    }
    // The whole part is the frame and the fraction the blend towards the next: 0.7 on a sheet of 8
    // frames gives 5.6, so frame 5 blended by 0.6 with frame 6.
    const float h = tempData.sheetIndex[i] * constants.numFrames;
    const float whole = std::floor(h);
    // A sheet position comes from the modules in [0, 1); anything else is
    // kept within the frame range.
    const int64_t frames = static_cast<int64_t>(std::max(constants.numTilesX, 1)) * std::max(constants.numTilesY, 1);
    // The comparison with numFrames comes before the cast, so a huge value never reaches the
    // integer conversion, and NaN fails the first test and takes frame 0. The outer minimum
    // matters because numFrames is a float and may have been rounded above the true count.
    const int64_t frame = whole >= 0.0f ? std::min(whole < constants.numFrames ? static_cast<int64_t>(whole) : frames - 1, frames - 1) : 0;
    const float blend = h - whole;
    const FrameCorners a = SheetFrame(constants, frame);
    // The frame after the last one is not wrapped: on a 4 × 2 sheet frame 8 gets bottom -0.5,
    // which in a repeating texture is the same place as frame 0 with bottom 0.5.
    const FrameCorners b = SheetFrame(constants, frame + 1);
    const float w = constants.tileWidth;
    const float t = constants.tileHeight;
    out.uv[0] = Vector2f(a.left, a.bottom + t);
    out.uv[1] = Vector2f(a.left + w, a.bottom + t);
    out.uv[2] = Vector2f(a.left + w, a.bottom);
    out.uv[3] = Vector2f(a.left, a.bottom);
    out.next[0] = Vector4f(b.left, b.bottom + t, blend, 0.0f);
    out.next[1] = Vector4f(b.left + w, b.bottom + t, blend, 0.0f);
    out.next[2] = Vector4f(b.left + w, b.bottom, blend, 0.0f);
    out.next[3] = Vector4f(b.left, b.bottom, blend, 0.0f);
}

// The quad's size after the depth clamp: c stands in when 0 <= c < size.
float ClampedSize(const ParticleSystemGeomConstInputData& constants, float depth, float size)
{
    // Depth is negative in front of the camera, so with perspective c grows with distance. With a
    // limit of 50 and a far clip of 1000, A is -0.05, and at depth -10 a size of 2 is cut to 0.5.
    // Behind the camera c is negative and the size stays as it is.
    const float c = constants.maxSizeFactorA * depth + constants.maxSizeFactorB;
    return c >= 0.0f && c < size ? c : size;
}

// Writes one particle's corners; offsets are view-space directions of the
// normals' bend.
void WriteQuad(ParticleSystemVertex* out, const Vector3f corners[4], const Vector3f offsets[4],
               const ParticleSystemGeomConstInputData& constants, const Matrix4x4f& viewToWorld, ColorRGBA32 color, const CornerUVs& uvs)
{
    for (int c = 0; c < 4; ++c)
    {
        ParticleSystemVertex& v = out[c];
        v.position = corners[c];
        // The two parts carry the sine and cosine of one angle, so for the camera-facing modes,
        // where the offsets are perpendicular to the view axis, the normal has unit length without
        // normalizing, provided the matrix is a pure rotation for directions.
        v.normal = constants.baseNormal + constants.bendNormalFactor * viewToWorld.MultiplyVector3(offsets[c]);
        v.color = color;
        v.uv = uvs.uv[c];
        v.nextFrame = uvs.next[c];
    }
}
} // namespace

// Must run before the quads are generated, and again whenever the camera, the render mode or the
// tile counts change, because its results depend on all of them.
void SetupParticleGeomConstants(ParticleSystemGeomConstInputData& constants, const ParticleGeomCameraInput& camera,
                                const ParticleSystemRendererData& data, const ParticleSystemRenderer* renderer, int renderMode, int tilesX,
                                int tilesY, bool usesSheetIndex)
{
    constants.viewMatrix = camera.viewMatrix;
    constants.cameraVelocity = camera.viewMatrix.MultiplyVector3(camera.velocity);
    constants.renderer = renderer;
    for (int i = 0; i < kParticleSystemMaxMeshes; ++i)
    {
        // Without a renderer the slots become null with a count of 0, so no pointer from an
        // earlier setup remains.
        const dynamic_array<uint16_t>* indices = renderer != nullptr ? &renderer->GetCachedMeshIndices(i) : nullptr;
        constants.meshIndices[i] = indices != nullptr ? indices->data() : nullptr;
        constants.meshIndexCount[i] = indices != nullptr ? static_cast<int>(indices->size()) : 0;
    }
    // Counts of zero or less become 1 here, before the tile sizes divide by them.
    constants.numTilesX = tilesX > 0 ? tilesX : 1;
    constants.numTilesY = tilesY > 0 ? tilesY : 1;
    // The largest quad size at the far plane. An orthographic view applies it at all depths; with
    // perspective it shrinks in proportion to the depth, so that the quad's share of the screen is
    // what is limited.
    const float limit = camera.farPlaneLength * data.maxParticleSize;
    if (camera.orthographic)
    {
        constants.maxSizeFactorA = 0.0f;
        constants.maxSizeFactorB = limit;
    }
    else
    {
        constants.maxSizeFactorA = -limit / camera.farClip;
        constants.maxSizeFactorB = 0.0f;
    }
    // Multiplied as floats, because the product of two large ints could overflow.
    constants.numFrames = static_cast<float>(constants.numTilesX) * static_cast<float>(constants.numTilesY);
    constants.tileWidth = 1.0f / static_cast<float>(constants.numTilesX);
    constants.tileHeight = 1.0f / static_cast<float>(constants.numTilesY);

    const Matrix4x4f& view = camera.viewMatrix;
    if (renderMode == kParticleRenderHorizontalBillboard)
    {
        // World directions carried into view space, so the quad lies flat in the world's XZ plane
        // however the camera is turned.
        constants.xAxis = view.MultiplyVector3(Vector3f(-1.0f, 0.0f, 0.0f));
        constants.yAxis = view.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    }
    else if (renderMode == kParticleRenderVerticalBillboard)
    {
        const Vector3f g = view.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
        // When g points straight along the up axis the cross product vanishes, and the zero
        // fallback replaces a division by almost nothing.
        const Vector3f h = NormalizeAbove(Cross(Vector3f(0.0f, 1.0f, 0.0f), g), Vector3f::zero);
        constants.yAxis = view.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
        constants.xAxis = view.MultiplyVector3(h);
    }
    else
    {
        // The two camera-facing modes build their corners without these axes; they are set so that
        // the fields hold defined values.
        constants.xAxis = Vector3f(1.0f, 0.0f, 0.0f);
        constants.yAxis = Vector3f(0.0f, 1.0f, 0.0f);
    }
    constants.usesSheetIndex = usesSheetIndex;
    // Direction 1 means 90 degrees: the sine is 1 and all normals equal the base normal. Direction
    // 0 leaves the base normal zero, and the normals point outward along the corner offsets.
    const float theta = data.normalDirection * 90.0f * kDegToRad;
    const float k = renderMode == kParticleRenderBillboard ? kBillboardBend : 1.0f;
    constants.bendNormalFactor = k * std::cos(theta);
    Vector3f towards;
    if (renderMode == kParticleRenderHorizontalBillboard || renderMode == kParticleRenderVerticalBillboard)
        towards = NormalizeAbove(Cross(constants.xAxis, constants.yAxis), Vector3f::zero);
    else
        towards = camera.viewToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    constants.baseNormal = std::sin(theta) * towards;
}

// Expands particles first to end - 1 into quads. out belongs to particle first, not to particle 0,
// and needs room for 4 · (end - first) vertices. The mode is a template argument, so the choice of
// corner code costs nothing inside the loop.
template <int Mode>
void GenerateParticleGeometry(ParticleSystemVertex* out, const ParticleSystemGeomConstInputData& constants,
                              const ParticleSystemRendererData& data, const ParticleSystemParticles& particles,
                              const ParticleSystemParticlesTempData& tempData, size_t first, size_t end, const Matrix4x4f& particleToView,
                              const Matrix4x4f& viewToWorld)
{
    static_assert(Mode >= 0 && Mode <= 3, "billboard modes only");
    for (size_t i = first; i < end; ++i, out += 4)
    {
        // Corners are built and stored in view space, whereas WriteQuad takes the normals back to
        // world space.
        const Vector3f p = particleToView.MultiplyPoint3(particles.position[i]);
        const float size = tempData.size[i];
        // Half the clamped size, as the offsets reach outward from the centre.
        const float w = 0.5f * ClampedSize(constants, p.z, size);
        CornerUVs uvs;
        ParticleCornerUVs(constants, tempData, i, uvs);
        Vector3f corners[4];
        Vector3f offsets[4];
        if constexpr (Mode == kParticleRenderBillboard)
        {
            const float r = particles.rotation[i];
            const float c = std::cos(r);
            const float s = std::sin(r);
            // The corners (±1, ±1) turned clockwise by the rotation. At 0 they are (-1, 1), (1,
            // 1), (1, -1), (-1, -1), matching uv corners 0 to 3; at 90 degrees corner 0 has moved
            // to (1, 1).
            offsets[0] = Vector3f(s - c, s + c, 0.0f);
            offsets[1] = Vector3f(s + c, c - s, 0.0f);
            offsets[2] = Vector3f(c - s, -(s + c), 0.0f);
            offsets[3] = Vector3f(-(s + c), s - c, 0.0f);
            for (int k = 0; k < 4; ++k)
                corners[k] = p + w * offsets[k];
        }
        else if constexpr (Mode == kParticleRenderStretchedBillboard)
        {
            // Velocity as seen from the camera, with the scale deciding how much of the camera's
            // own motion counts.
            const Vector3f v = particleToView.MultiplyVector3(particles.velocity[i] + particles.animatedVelocity[i]) -
                               data.cameraVelocityScale * constants.cameraVelocity;
            const float speedSquared = SqrMagnitude(v);
            // Defaults for a particle that hardly moves: head and tail coincide, so the quad has
            // no area and the division by the speed is avoided.
            Vector3f tail = p;
            Vector3f side(1.0f, 0.0f, 0.0f);
            if (speedSquared > kMinLength)
            {
                // A factor on v, not a distance. The streak measures size · lengthScale + speed ·
                // velocityScale: with size 1, scales 2 and 0.5 and speed 4 the factor is 2 / 4 +
                // 0.5 = 1 and the tail lies 4 behind. The size used here is the unclamped one; the
                // clamp limits the width alone.
                const float length = size * data.lengthScale / std::sqrt(speedSquared) + data.velocityScale;
                tail = p - v * length;
                // x and y of the cross product of tail and p, which is perpendicular to the plane
                // through the eye and the streak. Widening the quad along it turns its broad side
                // to the viewer.
                const float kx = p.z * tail.y - p.y * tail.z;
                const float ky = p.x * tail.z - p.z * tail.x;
                const float kLength = std::sqrt(kx * kx + ky * ky);
                // The product is zero when the particle moves along the line of sight; the quad
                // then collapses instead of dividing by zero.
                side = kLength > 0.0f ? Vector3f(kx / kLength, ky / kLength, 0.0f) : Vector3f::zero;
            }
            const Vector3f across = w * side;
            // Corners 0 and 3 sit at the particle and 1 and 2 at the tail, so u runs from head to
            // tail.
            corners[0] = p + across;
            corners[1] = tail + across;
            corners[2] = tail - across;
            corners[3] = p - across;
            offsets[0] = offsets[1] = side;
            offsets[2] = offsets[3] = -side;
        }
        else
        {
            const float phi = particles.rotation[i] + kQuarterTurn;
            const float c = std::cos(phi);
            const float s = std::sin(phi);
            // e1 is e0 turned by 90 degrees within the plane of the two axes, and the remaining
            // corners are their opposites, which keeps the order running around the quad.
            const Vector3f e0 = c * constants.xAxis + s * constants.yAxis;
            const Vector3f e1 = c * constants.yAxis - s * constants.xAxis;
            offsets[0] = e0;
            offsets[1] = e1;
            offsets[2] = -e0;
            offsets[3] = -e1;
            for (int k = 0; k < 4; ++k)
                corners[k] = p + w * offsets[k];
        }
        WriteQuad(out, corners, offsets, constants, viewToWorld, tempData.color[i], uvs);
    }
}

// The template body is visible in this source file alone, so the modes other files may call are
// instantiated here. The numbers have to agree with the render mode constants that the body
// compares against.
template void GenerateParticleGeometry<0>(ParticleSystemVertex*, const ParticleSystemGeomConstInputData&, const ParticleSystemRendererData&,
                                          const ParticleSystemParticles&, const ParticleSystemParticlesTempData&, size_t, size_t,
                                          const Matrix4x4f&, const Matrix4x4f&);
template void GenerateParticleGeometry<1>(ParticleSystemVertex*, const ParticleSystemGeomConstInputData&, const ParticleSystemRendererData&,
                                          const ParticleSystemParticles&, const ParticleSystemParticlesTempData&, size_t, size_t,
                                          const Matrix4x4f&, const Matrix4x4f&);
template void GenerateParticleGeometry<2>(ParticleSystemVertex*, const ParticleSystemGeomConstInputData&, const ParticleSystemRendererData&,
                                          const ParticleSystemParticles&, const ParticleSystemParticlesTempData&, size_t, size_t,
                                          const Matrix4x4f&, const Matrix4x4f&);
template void GenerateParticleGeometry<3>(ParticleSystemVertex*, const ParticleSystemGeomConstInputData&, const ParticleSystemRendererData&,
                                          const ParticleSystemParticles&, const ParticleSystemParticlesTempData&, size_t, size_t,
                                          const Matrix4x4f&, const Matrix4x4f&);

// Maps the run-time render mode to its compiled loop. As there, out is the place of particle
// first.
void DrawParticlesInternal(const ParticleSystemGeomConstInputData& constants, const ParticleSystemRendererData& data,
                           const Matrix4x4f& particleToView, const Matrix4x4f& viewToWorld, const ParticleSystemParticles& particles,
                           const ParticleSystemParticlesTempData& tempData, ParticleSystemVertex* out, size_t first, size_t count,
                           int renderMode)
{
    const size_t end = first + count;
    switch (renderMode)
    {
    case kParticleRenderBillboard:
        GenerateParticleGeometry<0>(out, constants, data, particles, tempData, first, end, particleToView, viewToWorld);
        break;
    case kParticleRenderStretchedBillboard:
        GenerateParticleGeometry<1>(out, constants, data, particles, tempData, first, end, particleToView, viewToWorld);
        break;
    case kParticleRenderHorizontalBillboard:
        GenerateParticleGeometry<2>(out, constants, data, particles, tempData, first, end, particleToView, viewToWorld);
        break;
    case kParticleRenderVerticalBillboard:
        GenerateParticleGeometry<3>(out, constants, data, particles, tempData, first, end, particleToView, viewToWorld);
        break;
    // Modes without quads, such as meshes, write nothing and leave out untouched.
    default:
        break;
    }
}

// Fills out with pointers into the mesh's own vertex data, without copying. It returns false
// before writing to out when the mesh has no vertices or its positions are not at least three
// floats. Optional channels in an unsuitable format get constant data instead, so the transform
// loop needs no test for a missing channel.
bool BuildParticleMeshData(const Mesh& mesh, const uint16_t* indices, uint32_t indexCount, ParticleMeshData& out)
{
    const VertexData& vertices = mesh.GetVertexData();
    const ChannelInfo& position = vertices.GetChannel(kShaderChannelVertex);
    if (vertices.GetVertexCount() == 0 || vertices.GetDataPtr() == nullptr || position.format != kFormatFloat32 || position.dimension < 3)
        return false;
    out.positions = vertices.GetChannelDataPtr(kShaderChannelVertex);
    out.positionStride = vertices.GetChannelStride(kShaderChannelVertex);

    const ChannelInfo& normal = vertices.GetChannel(kShaderChannelNormal);
    const bool hasNormal = normal.format == kFormatFloat32 && normal.dimension >= 3;
    out.normals = hasNormal ? vertices.GetChannelDataPtr(kShaderChannelNormal) : reinterpret_cast<const uint8_t*>(kZeros);
    // With a stride of 0 all vertices read the same constant.
    out.normalStride = hasNormal ? vertices.GetChannelStride(kShaderChannelNormal) : 0;

    const ChannelInfo& tangent = vertices.GetChannel(kShaderChannelTangent);
    // Four components are required, because the fourth is passed on separately from the direction.
    const bool hasTangent = tangent.format == kFormatFloat32 && tangent.dimension >= 4;
    out.tangents = hasTangent ? vertices.GetChannelDataPtr(kShaderChannelTangent) : reinterpret_cast<const uint8_t*>(kZeros);
    out.tangentStride = hasTangent ? vertices.GetChannelStride(kShaderChannelTangent) : 0;

    const ChannelInfo& color = vertices.GetChannel(kShaderChannelColor);
    const bool hasColor = color.format == kFormatColor8 && color.dimension == 4;
    out.colors = hasColor ? vertices.GetChannelDataPtr(kShaderChannelColor) : kWhite;
    out.colorStride = hasColor ? vertices.GetChannelStride(kShaderChannelColor) : 0;

    for (int j = 0; j < 4; ++j)
    {
        const ShaderChannel channel = static_cast<ShaderChannel>(kShaderChannelTexCoord0 + j);
        const ChannelInfo& uv = vertices.GetChannel(channel);
        // At most four, the size of both kZeros and the buffer that TransformParticleMesh copies
        // into.
        const int dimension = uv.dimension > 4 ? 4 : uv.dimension;
        out.texCoordDimension[j] = dimension;
        // Only floats are copied; a set stored otherwise reads zeros.
        const bool copied = dimension > 0 && uv.format == kFormatFloat32;
        out.texCoords[j] = copied ? vertices.GetChannelDataPtr(channel) : reinterpret_cast<const uint8_t*>(kZeros);
        out.texCoordStride[j] = copied ? vertices.GetChannelStride(channel) : 0;
    }
    out.vertexCount = vertices.GetVertexCount();
    out.indexCount = indexCount;
    out.indices = indices;
    return true;
}

int ChooseParticleMesh(uint32_t randomSeed, int count)
{
    return ChooseParticleMeshByValue(RandomFromSeed(randomSeed, kMeshChoiceOffset), count);
}

int ChooseParticleMeshByValue(float x, int count)
{
    // With a count of 0 the step is infinite, but the loop does not run and the answer is 0.
    const float step = 1.0f / static_cast<float>(count);
    for (int i = 0; i < count; ++i)
    {
        // Both ends are inclusive and the lower index wins: with 4 meshes 0.6 falls in [0.5, 0.75]
        // and picks 2, while exactly 0.5 picks 1.
        if (static_cast<float>(i) * step <= x && x <= static_cast<float>(i + 1) * step)
            return i;
    }
    // Reached by NaN and by values outside the intervals; for a positive count 0 is still a valid
    // index.
    return 0;
}

// Makes one matrix for positions, with rotation, size and translation, and one for normals and
// tangents without the size, so that scaling a particle does not change the length of its
// directions.
void ParticleMeshMatrices(const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& tempData, size_t i,
                          Matrix4x4f& positionMatrix, Matrix4x4f& directionMatrix)
{
    // An axis too short to normalize falls back to up, the same axis used when particles carry
    // none.
    const Vector3f axis =
        particles.usesAxisOfRotation ? NormalizeAbove(particles.axisOfRotation[i], Vector3f(0.0f, 1.0f, 0.0f)) : Vector3f(0.0f, 1.0f, 0.0f);
    // A quaternion holds the sine and cosine of half the angle: a rotation of 180 degrees gives s
    // = 1 and w = 0.
    const float half = 0.5f * particles.rotation[i];
    const float s = std::sin(half);
    const Quaternionf rotation(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
    directionMatrix.SetTR(particles.position[i], rotation);
    positionMatrix = directionMatrix;
    const float size = tempData.size[i];
    // The scale goes on the upper 3 × 3 part; touching the fourth column would move the particle
    // as well.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            positionMatrix.Get(row, column) *= size;
}

// Appends the mesh's vertices for one particle as tightly packed bytes: position, normal, colour,
// texture coordinates, tangent. The vertex layout used for drawing has to match this order. With
// normals, tangents and one two-float uv set a vertex takes 12 + 12 + 4 + 8 + 16 = 52 bytes. The
// cursor is a reference and ends behind the last vertex, where the next particle continues.
template <bool WithNormals, bool WithTangents>
void TransformParticleMesh(const ParticleMeshData& mesh, ColorRGBA32 color, const VertexChannelsLayout& layout, int texCoordCount,
                           const Matrix4x4f& positionMatrix, const Matrix4x4f& directionMatrix, uint8_t*& cursor)
{
    const uint8_t particleColor[4] = {color.r, color.g, color.b, color.a};
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
    {
        Vector3f p;
        // Copied through memcpy, since a byte stream with a free stride promises no alignment for
        // floats.
        std::memcpy(&p, mesh.positions + v * mesh.positionStride, sizeof(p));
        const Vector3f position = positionMatrix.MultiplyPoint3(p);
        std::memcpy(cursor, &position, sizeof(position));
        cursor += sizeof(position);
        if constexpr (WithNormals)
        {
            Vector3f n;
            std::memcpy(&n, mesh.normals + v * mesh.normalStride, sizeof(n));
            const Vector3f normal = directionMatrix.MultiplyVector3(n);
            std::memcpy(cursor, &normal, sizeof(normal));
            cursor += sizeof(normal);
        }
        const uint8_t* meshColor = mesh.colors + v * mesh.colorStride;
        // Adding 1 lets the shift by 8 stand in for a division by 255 while full white stays
        // exact: 255 with 255 gives 255, and 128 with 200 gives 129 · 200 >> 8 = 100.
        for (int b = 0; b < 4; ++b)
            cursor[b] = static_cast<uint8_t>(((static_cast<uint32_t>(meshColor[b]) + 1u) * particleColor[b]) >> 8);
        cursor += 4;
        for (int j = 0; j < texCoordCount; ++j)
        {
            // The layout sets how many floats are written, the mesh how many are read. A two-float
            // set in a four-float layout becomes (u, v, 0, 0), and surplus mesh components are
            // dropped. The layout must not ask for more than the four floats in values.
            const int wanted = layout.channels[kShaderChannelTexCoord0 + j].dimension;
            const int own = mesh.texCoordDimension[j] < wanted ? mesh.texCoordDimension[j] : wanted;
            float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            if (own > 0)
                std::memcpy(values, mesh.texCoords[j] + v * mesh.texCoordStride[j], sizeof(float) * own);
            std::memcpy(cursor, values, sizeof(float) * wanted);
            cursor += sizeof(float) * wanted;
        }
        if constexpr (WithTangents)
        {
            float t[4];
            std::memcpy(t, mesh.tangents + v * mesh.tangentStride, sizeof(t));
            const Vector3f xyz = directionMatrix.MultiplyVector3(Vector3f(t[0], t[1], t[2]));
            // The fourth component is the sign of the bitangent by the usual convention, so it is
            // copied without being transformed.
            const float tangent[4] = {xyz.x, xyz.y, xyz.z, t[3]};
            std::memcpy(cursor, tangent, sizeof(tangent));
            cursor += sizeof(tangent);
        }
    }
}

// Tangents without normals have no instantiation, in line with the masks accepted below.
template void TransformParticleMesh<true, true>(const ParticleMeshData&, ColorRGBA32, const VertexChannelsLayout&, int, const Matrix4x4f&,
                                                const Matrix4x4f&, uint8_t*&);
template void TransformParticleMesh<true, false>(const ParticleMeshData&, ColorRGBA32, const VertexChannelsLayout&, int, const Matrix4x4f&,
                                                 const Matrix4x4f&, uint8_t*&);
template void TransformParticleMesh<false, false>(const ParticleMeshData&, ColorRGBA32, const VertexChannelsLayout&, int, const Matrix4x4f&,
                                                  const Matrix4x4f&, uint8_t*&);

// Bit 0 of the mask stands for normals and bit 1 for tangents, so 3 has both and 1 normals alone.
void TransformParticleMeshForMask(int normalTangentMask, const ParticleMeshData& mesh, ColorRGBA32 color,
                                  const VertexChannelsLayout& layout, int texCoordCount, const Matrix4x4f& positionMatrix,
                                  const Matrix4x4f& directionMatrix, uint8_t*& cursor)
{
    switch (normalTangentMask)
    {
    case 3:
        TransformParticleMesh<true, true>(mesh, color, layout, texCoordCount, positionMatrix, directionMatrix, cursor);
        break;
    case 1:
        TransformParticleMesh<true, false>(mesh, color, layout, texCoordCount, positionMatrix, directionMatrix, cursor);
        break;
    case 0:
        TransformParticleMesh<false, false>(mesh, color, layout, texCoordCount, positionMatrix, directionMatrix, cursor);
        break;
    // Mask 2, tangents without normals, ends up here too. Nothing is written and the cursor does
    // not move.
    default:
        ErrorString("Invalid normalTangentMask");
        break;
    }
}
