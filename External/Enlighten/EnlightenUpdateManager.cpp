/*
 * Keeps systems, probe sets, cube maps, lights and environments in maps that commands change on a
 * single command thread, and turns them into lightmap texels, probe coefficients and cube map
 * faces. The Enqueue methods wrap a change in a closure and return; the command thread runs the
 * closures in the order queued, which is why the maps need no lock of their own. Update queues the
 * three solve stages as one command, waits for it, and then uploads textures on the calling
 * thread. The stages run in order because solving a system reads the lit values that the lighting
 * stage stored in it. Cube maps leave by another route than the other objects: they are put on a
 * retired list and released by the thread that next flushes or destroys the manager.
 */
#include "External/Enlighten/EnlightenUpdateManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Enlighten
{
namespace
{
// Pairs compare A first and B second, which also fixes the order in which the stages walk their
// objects and sum their lights.
std::pair<uint64_t, uint64_t> Key(const Geo::GeoGuid& guid)
{
    return std::make_pair(guid.A, guid.B);
}

// The keyed objects (systems, probe sets, cube maps), changed on the command
// thread: an object added under a GUID that names another one replaces it,
// and `drop` frees the replaced or removed one.
template <class Object, class Drop>
void PutKeyed(std::map<std::pair<uint64_t, uint64_t>, Object*>& objects, const Geo::GeoGuid& guid, Object* object, Drop drop)
{
    // operator[] inserts a null pointer for a GUID not seen before, so null here means there is
    // nothing to replace.
    Object*& slot = objects[Key(guid)];
    // Adding the same object twice must not drop it, or the slot would go on holding a released
    // pointer.
    if (slot != nullptr && slot != object)
        drop(slot);
    slot = object;
}

// An unknown GUID is ignored, so removing an object twice does no harm.
template <class Object, class Drop>
void EraseKeyed(std::map<std::pair<uint64_t, uint64_t>, Object*>& objects, const Geo::GeoGuid& guid, Drop drop)
{
    auto it = objects.find(Key(guid));
    if (it == objects.end())
        return;
    drop(it->second);
    objects.erase(it);
}

// The `drop` used for systems and probe sets, which are released at once on the command thread.
// Cube maps pass RetireCubeMap instead.
template <class Object> void ReleaseKeyed(Object* object)
{
    object->Release();
}

// RGBM with a range of 5, as the engine's real-time lightmaps decode it:
// colour = rgb x alpha x 5.
uint32_t EncodeRgbm(float r, float g, float b)
{
    const float range = 5.0f;
    // m is the largest channel as a fraction of the range. For (1, 0.5, 0) it is 0.2, so alpha
    // becomes 51/255 and the channels become 255, 128 and 0, packed as 0x330080FF.
    float m = std::max(std::max(r, g), std::max(b, 1e-6f)) / range;
    // The lower bound keeps alpha above zero, since the channels are divided by it. The upper
    // bound makes colours brighter than 5 saturate.
    m = std::min(std::max(m, 1.0f / 255.0f), 1.0f);
    // Rounding alpha up, not to nearest, keeps alpha x range at or above the largest channel, so
    // the clamp below does not cut colours within the range.
    const float alpha = std::ceil(m * 255.0f) / 255.0f;
    auto channel = [&](float v)
    {
        const float c = std::min(std::max(v / (alpha * range), 0.0f), 1.0f);
        return static_cast<uint32_t>(c * 255.0f + 0.5f);
    };
    // Red sits in the lowest byte, so on a little-endian machine the word lies in memory as R, G,
    // B, A.
    return channel(r) | (channel(g) << 8) | (channel(b) << 16) | (static_cast<uint32_t>(alpha * 255.0f + 0.5f) << 24);
}
} // namespace

// Entry k of a table holds the falloff at the relative distance given here at k, where 1 is the
// light's full range. The positions must not rise, because Evaluate's search relies on their
// order.
const float InputLightFalloffTable::g_TableSampleIndices[kEntryCount] = {
    1.0f,  1.0f,       0.6813852f, 0.5345225f, 0.4432026f, 0.3779645f, 0.3273268f,  0.2857143f,
    0.25f, 0.2182179f, 0.1889822f, 0.1611646f, 0.1336306f, 0.1048285f, 0.07142857f, 0.0f};

// An unfilled table acts like a light without one in LightArrival: 1 up to the range and 0 past
// it.
InputLightFalloffTable::InputLightFalloffTable()
{
    for (float& entry : m_Entries)
        entry = 1.0f;
}

float InputLightFalloffTable::Evaluate(float d) const
{
    // Written as a negated comparison so that NaN is taken as 0 along with negative distances.
    if (!(d >= 0.0f))
        d = 0.0f;
    // Past the range the result is 0 whatever the last entries hold.
    if (d > 1.0f)
        return 0.0f;
    // The positions fall from 1 to 0: find the pair around d.
    for (int i = kEntryCount - 1; i > 0; --i)
    {
        // The walk starts at the 0 end, so the first pair whose far position reaches d encloses
        // it. For d = 0.3 that is i = 7, between 0.2857143 and 0.3273268, with t about 0.34. For d
        // = 1 it is i = 2 with t = 1, which gives m_Entries[1].
        const float near = g_TableSampleIndices[i], far = g_TableSampleIndices[i - 1];
        if (d <= far)
        {
            // Two equal positions would make the division below one by zero.
            if (far <= near)
                return m_Entries[i];
            const float t = (d - near) / (far - near);
            return m_Entries[i] + (m_Entries[i - 1] - m_Entries[i]) * t;
        }
    }
    return m_Entries[0];
}

// Indexed by the stage number given to RunStage, so the order must match the calls in RunStages
// and the cases in StageWorker::RunTask.
const wchar_t* const CpuUpdateManagerCommon::kStageLabels[3] = {L"Enlighten Input Lighting", L"Enlighten Solvers",
                                                                L"Enlighten Dynamic Object Interpolation"};

void CpuUpdateManagerCommon::Update()
{
    // Returns once the stages have run, so the upload flags gathered next are those of this
    // update.
    EnqueueAndWait([this] { RunStages(); });
    std::vector<CpuSystem*> systems;
    std::vector<IGpuTextureUpdater*> cubeMaps;
    // The maps belong to the command thread, so the pointers are collected there and the texture
    // work is left to the thread that called Update.
    EnqueueAndWait(
        [&]
        {
            for (auto& entry : m_Systems)
                systems.push_back(entry.second);
            for (auto& entry : m_CubeMaps)
                if (entry.second->GetAndClearUploadPending() && entry.second->GetGpuTexture() != nullptr)
                    cubeMaps.push_back(entry.second->GetGpuTexture()->GetUpdater());
        });
    for (CpuSystem* system : systems)
        system->UpdateGpuTexture();
    // The cube maps' textures, after the systems'.
    for (IGpuTextureUpdater* updater : cubeMaps)
        if (updater != nullptr)
            updater->Update();
}

// Runs as one command, so no other command can change the maps between or during the stages. The
// worker threads index the lists built here by task number, and those lists must stay as they are
// until RunStage returns.
void CpuUpdateManagerCommon::RunStages()
{
    m_StageSystems.clear();
    const bool full = m_FullSolveNextFrame;
    // The request lasts for one update and is used up even when the worker properties turn systems
    // off.
    m_FullSolveNextFrame = false;
    for (auto& entry : m_Systems)
    {
        CpuSystem* system = entry.second;
        const int32_t counter = system->GetUpdateCounter();
        // A counter of 0 means idle unless a full solve was asked for, a positive one counts the
        // updates left, and a negative one solves on each update without counting down. A counter
        // of 2 gives two solved updates and then rests at 0.
        if ((counter == 0 && !full) || !m_WorkerProperties.m_UpdateSystems)
            continue;
        // The qualified name calls BaseSystem's setter directly, passing over a CpuSystem function
        // of the same name.
        if (counter > 0)
            system->BaseSystem::SetUpdateCounter(counter - 1);
        m_StageSystems.push_back(system);
    }
    const int count = static_cast<int>(m_StageSystems.size());
    // Complete before any system is lit.
    m_Emitters.clear();
    // With no system to light, nothing would read the summaries. Otherwise they cover idle systems
    // too, because those still shine on the ones being lit.
    if (count > 0)
        SummariseEmitters();
    RunStage(0, count);
    // The summaries hold plain system pointers, which a later command may release, so they do not
    // outlive the stage that reads them.
    m_Emitters.clear();
    RunStage(1, count);
    // Probe sets and cube maps have no update counter: while their property is on, all of them are
    // solved on each update.
    m_StageProbeSets.clear();
    m_StageCubeMaps.clear();
    if (m_WorkerProperties.m_UpdateProbeSets)
        for (auto& entry : m_ProbeSets)
            m_StageProbeSets.push_back(entry.second);
    if (m_WorkerProperties.m_UpdateCubeMaps)
        for (auto& entry : m_CubeMaps)
            m_StageCubeMaps.push_back(entry.second);
    RunStage(2, static_cast<int>(m_StageProbeSets.size() + m_StageCubeMaps.size()));
}

// Null means no environment light. The pointer leads into the map, so it holds only until a
// command changes that entry, which cannot happen during a stage. The vector has 18 floats: six
// faces of three channels.
const std::vector<float>* CpuUpdateManagerCommon::FindEnvironment(const Geo::GeoGuid& guid) const
{
    auto environment = m_Environments.find(Key(guid));
    return environment != m_Environments.end() ? &environment->second : nullptr;
}

namespace
{
// The light arriving at a position: the unit vector toward the light and its
// falloff (1 for a directional light); false when none arrives.
bool LightArrival(const InputLight& light, const float position[3], float unit[3], float& falloff)
{
    float l[3];
    falloff = 1.0f;
    if (light.m_Type == 2)
    {
        // m_Direction is the way the light travels, so it is negated to point back toward the
        // light.
        l[0] = -light.m_Direction.x, l[1] = -light.m_Direction.y, l[2] = -light.m_Direction.z;
    }
    else if (light.m_Type == 0 || light.m_Type == 1)
    {
        l[0] = light.m_Position.x - position[0];
        l[1] = light.m_Position.y - position[1];
        l[2] = light.m_Position.z - position[2];
        const float distance = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        // At zero distance there is no direction to normalise, and the range is a divisor below.
        // The negated tests reject NaN as well.
        if (!(distance > 0.0f) || !(light.m_Range > 0.0f))
            return false;
        // Without a table the light keeps full strength up to its range and then stops.
        falloff =
            light.m_Falloff != nullptr ? light.m_Falloff->Evaluate(distance / light.m_Range) : (distance <= light.m_Range ? 1.0f : 0.0f);
        if (light.m_Type == 0)
        {
            // Inside the cone: the angle between the spot's axis and the
            // way to the point is at most half the outer angle.
            const float cosine = -(l[0] * light.m_Direction.x + l[1] * light.m_Direction.y + l[2] * light.m_Direction.z) / distance;
            if (cosine < std::cos(light.m_OuterAngle * 0.5f))
                return false;
        }
    }
    else
        return false;
    // Measured again for all types, so a directional light may have a direction of any length, and
    // one of zero length lights nothing.
    const float length = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    if (!(length > 0.0f))
        return false;
    for (int c = 0; c < 3; ++c)
        unit[c] = l[c] / length;
    return true;
}

// Face 2a is the positive and 2a + 1 the negative side of axis a. LightPoint's face choice and
// SolveProbeSet's opposite pairs count on the same order.
const float kFaceAxes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
} // namespace

void CpuUpdateManagerCommon::SolveProbeSet(BaseProbeSet& probeSet)
{
    const int probes = probeSet.GetNumProbes();
    // A probe whose position cannot be read is skipped below and keeps these zeros.
    // kProbeSetFloatsPerProbe has to be at least 12, for three channels of four coefficients.
    std::vector<float> values(static_cast<size_t>(probes) * kProbeSetFloatsPerProbe, 0.0f);
    const std::vector<float>* environment = FindEnvironment(probeSet.GetEmissiveEnvironment());
    const float scale = m_WorkerProperties.m_ProbeOutputScale;
    for (int i = 0; i < probes; ++i)
    {
        float position[3];
        if (!GetProbeSetProbePosition(probeSet.GetRadProbeSetCore(), i, position))
            continue;
        // Per channel: constant, x, y, z.
        float sh[3][4] = {};
        for (const auto& entry : m_Lights)
        {
            float unit[3], falloff;
            if (!LightArrival(entry.second, position, unit, falloff) || !(falloff > 0.0f))
                continue;
            const float colour[3] = {entry.second.m_Colour.x * falloff, entry.second.m_Colour.y * falloff,
                                     entry.second.m_Colour.z * falloff};
            // The clamped cosine of a light from `unit`, to order 1.
            for (int c = 0; c < 3; ++c)
            {
                // Approximates max(0, n . l) by 1/4 + 1/2 (n . l). A light of colour 1 from +z
                // gives 0.25 and z = 0.5, which reads as 0.75 for a normal facing it and -0.25 for
                // one facing away.
                sh[c][0] += colour[c] * 0.25f;
                for (int a = 0; a < 3; ++a)
                    sh[c][1 + a] += colour[c] * 0.5f * unit[a];
            }
        }
        if (environment != nullptr)
            for (int c = 0; c < 3; ++c)
            {
                const float* f = environment->data();
                // The mean of the faces, and half the difference of each opposite pair.
                sh[c][0] += (f[0 * 3 + c] + f[1 * 3 + c] + f[2 * 3 + c] + f[3 * 3 + c] + f[4 * 3 + c] + f[5 * 3 + c]) / 6.0f;
                for (int a = 0; a < 3; ++a)
                    sh[c][1 + a] += (f[(2 * a) * 3 + c] - f[(2 * a + 1) * 3 + c]) * 0.5f;
            }
        float* out = &values[static_cast<size_t>(i) * kProbeSetFloatsPerProbe];
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 4; ++k)
                out[c * 4 + k] = sh[c][k] * scale;
    }
    probeSet.WriteOutput(values);
}

// Works out one encoded colour per face, so detail within a face is not resolved. Lights are taken
// as they arrive at the cube map's position.
void CpuUpdateManagerCommon::SolveCubeMap(BaseCubeMap& cubeMap)
{
    const std::vector<float>* environment = FindEnvironment(cubeMap.GetEmissiveEnvironment());
    const float scale = m_WorkerProperties.m_IndirectOutputScale;
    uint32_t faces[6];
    for (int face = 0; face < 6; ++face)
    {
        // The environment's face, and every light x max(0, axis . l).
        float rgb[3] = {0.0f, 0.0f, 0.0f};
        if (environment != nullptr)
            for (int c = 0; c < 3; ++c)
                rgb[c] = (*environment)[static_cast<size_t>(face) * 3 + c];
        for (const auto& entry : m_Lights)
        {
            float unit[3], falloff;
            if (!LightArrival(entry.second, cubeMap.GetPosition(), unit, falloff))
                continue;
            const float cosine = std::max(0.0f, kFaceAxes[face][0] * unit[0] + kFaceAxes[face][1] * unit[1] + kFaceAxes[face][2] * unit[2]);
            const float weight = falloff * cosine;
            if (!(weight > 0.0f))
                continue;
            rgb[0] += entry.second.m_Colour.x * weight;
            rgb[1] += entry.second.m_Colour.y * weight;
            rgb[2] += entry.second.m_Colour.z * weight;
        }
        // The scale applies to environment and lights alike, and comes before the encoding because
        // RGBM values cannot be scaled linearly afterwards.
        faces[face] = EncodeRgbm(rgb[0] * scale, rgb[1] * scale, rgb[2] * scale);
    }
    cubeMap.WriteFaces(faces);
}

// Several worker threads run this at once, so it only reads shared state and writes to the
// caller's two arrays. `direction` is a sum weighted by brightness, not a unit vector; the
// environment adds to rgb but not to it.
void CpuUpdateManagerCommon::LightPoint(const CpuSystem& system, const InputSamplePoint& point, float rgb[3], float direction[3]) const
{
    const float* n = point.normal;
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    direction[0] = direction[1] = direction[2] = 0.0f;
    for (const auto& entry : m_Lights)
    {
        const InputLight& light = entry.second;
        float unit[3], falloff;
        if (!LightArrival(light, point.position, unit, falloff))
            continue;
        // The normal is used as stored, so its length scales the result.
        const float cosine = std::max(0.0f, n[0] * unit[0] + n[1] * unit[1] + n[2] * unit[2]);
        const float weight = falloff * cosine;
        if (!(weight > 0.0f))
            continue;
        rgb[0] += light.m_Colour.x * weight;
        rgb[1] += light.m_Colour.y * weight;
        rgb[2] += light.m_Colour.z * weight;
        // Brighter light pulls the direction harder: white light of colour (1, 1, 1) from +x with
        // weight 0.5 adds (1.5, 0, 0).
        const float strength = (light.m_Colour.x + light.m_Colour.y + light.m_Colour.z) * weight;
        for (int c = 0; c < 3; ++c)
            direction[c] += unit[c] * strength;
    }
    auto environment = m_Environments.find(std::make_pair(system.GetEmissiveEnvironment().A, system.GetEmissiveEnvironment().B));
    if (environment != m_Environments.end())
    {
        // The face the normal points into: its largest component and sign.
        int axis = 0;
        // The strict comparison lets the earlier axis win a tie. A normal of (0.1, -0.9, 0.2)
        // picks axis 1 and face 3, whose colour is at floats 9 to 11.
        for (int c = 1; c < 3; ++c)
            if (std::fabs(n[c]) > std::fabs(n[axis]))
                axis = c;
        const int face = axis * 2 + (n[axis] < 0.0f ? 1 : 0);
        for (int c = 0; c < 3; ++c)
            rgb[c] += environment->second[static_cast<size_t>(face) * 3 + c];
    }
}

namespace
{
// A sample point from data: false for a point off the finite range or
// without a direction; the normal is made a unit vector.
bool UsableEmissionPoint(InputSamplePoint& point)
{
    float length = 0.0f;
    for (int c = 0; c < 3; ++c)
    {
        if (!std::isfinite(point.position[c]) || !std::isfinite(point.normal[c]))
            return false;
        length += point.normal[c] * point.normal[c];
    }
    length = std::sqrt(length);
    // The squares of finite components can still overflow to infinity or vanish to zero, so the
    // length needs its own test.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    for (float& component : point.normal)
        component /= length;
    return true;
}
} // namespace

// Gathers what AddEmittedLight needs before the threads start, so that they share one read-only
// list.
void CpuUpdateManagerCommon::SummariseEmitters()
{
    for (auto& entry : m_Systems)
    {
        const CpuSystem& system = *entry.second;
        const float* emission = system.GetMeanEmission();
        // Needs surface data and at least one channel with positive mean emission.
        if (!system.HasSurface() || !(emission[0] > 0.0f || emission[1] > 0.0f || emission[2] > 0.0f))
            continue;
        EmitterSummary summary;
        summary.system = &system;
        for (int c = 0; c < 3; ++c)
            summary.emission[c] = emission[c];
        const InputWorkspace* workspace = system.GetInputWorkspace();
        const int64_t points = GetInputSamplePointCount(workspace);
        // The cap bounds the cost, since each lit point visits the kept points of the other
        // emitters.
        const int64_t used = std::min<int64_t>(points, kEmissionTransferMaxPoints);
        for (int64_t k = 0; k < used; ++k)
        {
            InputSamplePoint point;
            // Spreads the kept points evenly over the whole set: 10 points under a cap of 4 give
            // indices 0, 2, 5 and 7. The product is formed in 64 bits so that it cannot overflow,
            // and with no points the loop never divides.
            if (GetInputSamplePoint(workspace, static_cast<int>(k * points / used), point) && UsableEmissionPoint(point))
                summary.points.push_back(point);
        }
        // Leaving out emitters without points also keeps AddEmittedLight from dividing by zero.
        if (!summary.points.empty())
            m_Emitters.push_back(std::move(summary));
    }
}

void CpuUpdateManagerCommon::AddEmittedLight(const CpuSystem& system, const InputSamplePoint& point, float rgb[3]) const
{
    // A copy, because the check below rescales the normal to unit length and the caller's point is
    // const.
    InputSamplePoint receiver = point;
    if (m_Emitters.empty() || !UsableEmissionPoint(receiver))
        return;
    const float minimum = kEmissionTransferMinDistance * kEmissionTransferMinDistance;
    for (const EmitterSummary& emitter : m_Emitters)
    {
        // A system's own emission is left out here; SolveSystem adds it to the texels.
        if (emitter.system == &system)
            continue;
        // Summed in the emitter's point order, whichever thread lights the point.
        float sum = 0.0f;
        for (const InputSamplePoint& source : emitter.points)
        {
            float d[3];
            for (int c = 0; c < 3; ++c)
                d[c] = receiver.position[c] - source.position[c];
            const float squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            const float distance = std::sqrt(squared);
            if (!(distance > 0.0f))
                continue;
            // d runs from the source to the receiver, so both cosines are positive only when the
            // two surfaces face each other. Two points facing head-on at distance 2 add 1 x 1 / 4
            // = 0.25, provided the minimum distance is not above 2.
            const float out = (source.normal[0] * d[0] + source.normal[1] * d[1] + source.normal[2] * d[2]) / distance;
            const float in = -(receiver.normal[0] * d[0] + receiver.normal[1] * d[1] + receiver.normal[2] * d[2]) / distance;
            if (!(out > 0.0f) || !(in > 0.0f))
                continue;
            // The floor on the squared distance stops nearly touching points from producing huge
            // values.
            sum += out * in / std::max(squared, minimum);
        }
        // Dividing by the number of points makes this a mean, so a more densely sampled emitter is
        // not brighter for it.
        const float weight = sum * kEmissionTransferScale / static_cast<float>(emitter.points.size());
        for (int c = 0; c < 3; ++c)
            rgb[c] += emitter.emission[c] * weight;
    }
}

// The task of stage 0. It writes only to its own system, so several of these can run side by side.
void CpuUpdateManagerCommon::LightSystem(CpuSystem& system)
{
    const InputWorkspace* workspace = system.GetInputWorkspace();
    const int counted = GetInputSamplePointCount(workspace);
    // A negative count is treated as no points.
    const int points = counted > 0 ? counted : 0;
    // Six floats per point: the colour, then the weighted light direction. A point that cannot be
    // read stays at zero but keeps its place, so indices still match the workspace.
    std::vector<float> lit(static_cast<size_t>(static_cast<unsigned>(points)) * 6, 0.0f);
    for (int i = 0; i < points; ++i)
    {
        InputSamplePoint point;
        if (GetInputSamplePoint(workspace, i, point))
        {
            LightPoint(system, point, &lit[static_cast<size_t>(i) * 6], &lit[static_cast<size_t>(i) * 6 + 3]);
            AddEmittedLight(system, point, &lit[static_cast<size_t>(i) * 6]);
        }
    }
    // Three lit values per point, then the light's direction of the points.
    std::vector<float> values(static_cast<size_t>(static_cast<unsigned>(points)) * 3);
    float dominant[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < points; ++i)
        for (int c = 0; c < 3; ++c)
        {
            values[static_cast<size_t>(i) * 3 + c] = lit[static_cast<size_t>(i) * 6 + c];
            dominant[c] += lit[static_cast<size_t>(i) * 6 + 3 + c];
        }
    InputLightingBuffer* buffer = system.GetInputLightingBuffer();
    if (buffer != nullptr)
        buffer->SetStatic(system.HasLitValues() && system.LitValues() == values);
    system.SetLitValues(std::move(values));
    // Stored as a plain sum; SolveSystem brings it to unit length.
    system.SetDominantDirection(dominant);
}

// The task of stage 1. It reads the lit values and the direction that LightSystem stored for the
// same system.
void CpuUpdateManagerCommon::SolveSystem(CpuSystem& system)
{
    const std::vector<float>& lit = system.LitValues();
    float mean[3] = {0.0f, 0.0f, 0.0f};
    const size_t points = lit.size() / 3;
    for (size_t i = 0; i < points; ++i)
        for (int c = 0; c < 3; ++c)
            mean[c] += lit[i * 3 + c] / static_cast<float>(points);
    const float scale = m_WorkerProperties.m_IndirectOutputScale;
    // Each texel: the mean lit value x its albedo, plus its emission; one
    // value for the whole output without surface data. Texels are worked out
    // only for an output that can be written.
    const int width = system.GetOutputWidth(), height = system.GetOutputHeight();
    const uint32_t uniform = EncodeRgbm(mean[0] * scale, mean[1] * scale, mean[2] * scale);
    uint32_t irradianceKey = uniform;
    std::vector<uint32_t> irradiance;
    const bool surface = system.HasSurface();
    // Output 0 takes the irradiance. It must have memory and rows of at least 4 bytes per texel,
    // the same conditions that the write loop below checks.
    if (surface && system.GetOutputPointer(static_cast<OutputTextureType>(0)) != nullptr &&
        system.GetOutputPitchInBytes(static_cast<OutputTextureType>(0)) >= 4 * width)
    {
        irradiance.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        // FNV-1a over the texels tells whether the output changed.
        irradianceKey = 2166136261u;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                float albedo[3], emission[3];
                system.GetSurface(x, y, albedo, emission);
                const uint32_t value = EncodeRgbm((mean[0] * albedo[0] + emission[0]) * scale, (mean[1] * albedo[1] + emission[1]) * scale,
                                                  (mean[2] * albedo[2] + emission[2]) * scale);
                irradiance[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = value;
                irradianceKey = (irradianceKey ^ value) * 16777619u;
            }
    }
    // The dominant light direction, each component mapped from [-1, 1] to a
    // byte; without light the normal's (0, 0, 1).
    const float* d = system.DominantDirection();
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float unit[3] = {length > 0.0f ? d[0] / length : 0.0f, length > 0.0f ? d[1] / length : 0.0f,
                           length > 0.0f ? d[2] / length : 1.0f};
    auto byte = [](float v) { return static_cast<uint32_t>(std::min(std::max(v * 0.5f + 0.5f, 0.0f), 1.0f) * 255.0f + 0.5f); };
    // x goes to the lowest byte and alpha is 255. Without light the direction (0, 0, 1) becomes
    // the bytes 128, 128, 255, that is 0xFFFF8080.
    const uint32_t direction = 0xFFu << 24 | byte(unit[2]) << 16 | byte(unit[1]) << 8 | byte(unit[0]);
    const uint32_t keys[2] = {irradianceKey, direction};
    for (int type = 0; type < 2; ++type)
    {
        uint8_t* out = system.GetOutputPointer(static_cast<OutputTextureType>(type));
        const int32_t pitch = system.GetOutputPitchInBytes(static_cast<OutputTextureType>(type));
        // SetLastOutput comes last so that it is called only for an output that can be written.
        // When it returns false the texels are left alone and no update is marked.
        if (out == nullptr || pitch < 4 * width || !system.SetLastOutput(type, keys[type]))
            continue;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint32_t* value = &direction;
                if (type == 0)
                    value = irradiance.empty() ? &uniform
                                               : &irradiance[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
                // Rows are `pitch` bytes apart, which may exceed 4 x width; the padding is left
                // untouched. memcpy needs no particular alignment of the output.
                std::memcpy(out + static_cast<size_t>(y) * pitch + 4 * static_cast<size_t>(x), value, 4);
            }
        system.MarkUpdate(type, true);
    }
}

// Maps a task number to one object of the current stage. Different tasks name different objects,
// so threads do not write to the same one.
class MultithreadCpuUpdateManager::StageWorker : public MultithreadCpuWorkerCommon
{
public:
    explicit StageWorker(MultithreadCpuUpdateManager& owner) : m_Owner(owner) {}
    // A plain int is enough because RunStage sets it before the thread group starts to drain the
    // stage.
    int m_Stage = 0;

protected:
    void RunTask(int32_t task, int32_t) override
    {
        if (m_Stage == 2)
        {
            // The probe sets first, then the cube maps.
            const size_t index = static_cast<size_t>(task), probeSets = m_Owner.m_StageProbeSets.size();
            if (index < probeSets)
                m_Owner.SolveProbeSet(*m_Owner.m_StageProbeSets[index]);
            else
                m_Owner.SolveCubeMap(*m_Owner.m_StageCubeMaps[index - probeSets]);
            return;
        }
        CpuSystem& system = *m_Owner.m_StageSystems[static_cast<size_t>(task)];
        if (m_Stage == 0)
            m_Owner.LightSystem(system);
        else if (m_Stage == 1)
            m_Owner.SolveSystem(system);
    }

private:
    MultithreadCpuUpdateManager& m_Owner;
};

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties) : m_Properties(properties)
{
    // Created before the thread starts, since a command may run a stage. Starting the thread in
    // the constructor's body also means that the members are already built when it reads them.
    m_StageWorker = new StageWorker(*this);
    m_CommandThread = std::thread([this] { CommandThreadMain(); });
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    // The thread has to end first: the two calls below then touch the maps from this thread
    // without a race. ReleaseAllSystems only retires the cube maps, so the retired list is emptied
    // after it.
    StopWorking();
    ReleaseAllSystems();
    ReleaseRetiredCubeMaps();
    delete m_StageWorker;
}

void MultithreadCpuUpdateManager::Release()
{
    // Read now, because the member is gone once the destructor has run.
    IThreadGroup* group = m_Properties.m_ThreadGroup;
    StopWorking();
    // The memory goes back through Geo::AlignedFree, so the manager must have been built in a
    // block from the matching allocator. The destructor's own StopWorking finds the thread already
    // stopped and returns.
    this->~MultithreadCpuUpdateManager();
    Geo::AlignedFree(this);
    // Last, because the command thread calls Shutdown on the group before it ends.
    if (group != nullptr)
        group->Release();
}

void MultithreadCpuUpdateManager::CommandThreadMain()
{
    if (m_Properties.m_ThreadGroup != nullptr)
        m_Properties.m_ThreadGroup->Init();
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;)
    {
        m_Wake.wait(lock, [this] { return m_Stop || !m_Queue.empty(); });
        // An empty queue after the wait means a stop was asked for. Commands queued earlier are
        // thus still run before the thread leaves.
        if (m_Queue.empty())
            break;
        std::function<void()> command = std::move(m_Queue.front());
        m_Queue.pop_front();
        // Commands run without the lock: RetireCubeMap takes it itself and would deadlock, and
        // other threads could not queue anything meanwhile.
        lock.unlock();
        command();
        lock.lock();
        // Counted after the command has finished, so that FlushCommands cannot return while it is
        // still running.
        ++m_Done;
        m_Idle.notify_all();
    }
    lock.unlock();
    if (m_Properties.m_ThreadGroup != nullptr)
        m_Properties.m_ThreadGroup->Shutdown();
}

// False means the manager is stopping and the command will not run, so an object passed to an Add
// method has not been taken over. True says only that the command was queued, not that it found
// its object.
bool MultithreadCpuUpdateManager::Enqueue(CommandKind kind, std::function<void()> command)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Stopped || m_Stop)
        return false;
    ++m_CommandCounts[kind];
    m_Queue.push_back(std::move(command));
    ++m_Queued;
    m_Wake.notify_one();
    return true;
}

// Must not be called on the command thread, which would wait for itself. After the stop it returns
// without running the command, so the caller's results keep their initial values.
void MultithreadCpuUpdateManager::EnqueueAndWait(std::function<void()> command)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Stopped)
            return;
        m_Queue.push_back(std::move(command));
        ++m_Queued;
        m_Wake.notify_one();
    }
    FlushCommands();
}

void MultithreadCpuUpdateManager::FlushCommands()
{
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        // Commands finish in queue order, so comparing counts is enough. With 7 queued and 5 done
        // this waits for 2 more, and commands queued later do not prolong it.
        const uint64_t target = m_Queued;
        m_Idle.wait(lock, [&] { return m_Done >= target || m_Stopped; });
    }
    // This is where cube maps removed by earlier commands are released, on the calling thread.
    ReleaseRetiredCubeMaps();
}

void MultithreadCpuUpdateManager::RetireCubeMap(BaseCubeMap* cubeMap)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_RetiredCubeMaps.push_back(cubeMap);
}

void MultithreadCpuUpdateManager::ReleaseRetiredCubeMaps()
{
    std::vector<BaseCubeMap*> retired;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Swapping the list out lets Release run without the lock held.
        retired.swap(m_RetiredCubeMaps);
    }
    for (BaseCubeMap* cubeMap : retired)
        cubeMap->Release();
}

void MultithreadCpuUpdateManager::StopWorking()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Makes a second call harmless; joining the thread twice would throw.
        if (m_Stopped)
            return;
        m_Stop = true;
        m_Wake.notify_one();
    }
    // The thread runs what is queued, then shuts the group down.
    m_CommandThread.join();
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Stopped = true;
    // Wakes threads still waiting in FlushCommands, whose condition also accepts m_Stopped.
    m_Idle.notify_all();
}

void MultithreadCpuUpdateManager::Update()
{
    CpuUpdateManagerCommon::Update();
}

void MultithreadCpuUpdateManager::RunStage(int stage, int taskCount)
{
    IThreadGroup* group = m_Properties.m_ThreadGroup;
    m_StageWorker->m_Stage = stage;
    m_StageWorker->BeginStage(taskCount);
    // Without a group, or with one that reports no threads, the command thread works through the
    // tasks itself.
    const int threads = group != nullptr ? group->GetNumThreads() : 0;
    if (threads <= 0)
    {
        while (m_StageWorker->DoNextTask(0))
        {
        }
        return;
    }
    // Fresh processors on each stage, with no stop query, so the threads are not told to stop
    // early. A stage of 0 tasks still goes through Run, and its threads find nothing to take.
    m_Processors.assign(static_cast<size_t>(threads), TaskProcessor());
    for (int i = 0; i < threads; ++i)
    {
        m_Processors[static_cast<size_t>(i)].worker = m_StageWorker;
        m_Processors[static_cast<size_t>(i)].threadIndex = i;
    }
    group->Run(m_Processors.data(), kStageLabels[stage]);
}

CpuSystem* MultithreadCpuUpdateManager::AllocateSystemInternal()
{
    void* block = Geo::AlignedMalloc(sizeof(CpuSystem), 16);
    // Built in place in a block from Geo::AlignedMalloc, so a plain `delete` would not match it.
    return block != nullptr ? new (block) CpuSystem() : nullptr;
}

CpuSystem* MultithreadCpuUpdateManager::AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace, uint32_t outputMask)
{
    RadSystemCoreInfo info;
    // A core that cannot be read is refused before anything is allocated.
    if (!GetRadSystemCoreInfo(core, info))
        return nullptr;
    CpuSystem* system = AllocateSystemInternal();
    if (system == nullptr)
        return nullptr;
    system->SetRecords(core, workspace);
    system->AllocateSolutionSpaces(m_Properties.m_TextureAllocator, outputMask, kTextureFormatRgba8);
    if (!system->AllocateInputLightingBuffers())
    {
        // Release also disposes of the half-built system's earlier allocations, so no separate
        // clean-up follows.
        system->Release();
        return nullptr;
    }
    return system;
}

bool MultithreadCpuUpdateManager::HasSystem(const Geo::GeoGuid& guid)
{
    bool found = false;
    // Capturing by reference works because this call blocks until the command has run. Running in
    // the queue also means that the answer includes an add queued just before.
    EnqueueAndWait([&] { found = m_Systems.count(Key(guid)) != 0; });
    return found;
}

bool MultithreadCpuUpdateManager::EnqueueAddSystem(CpuSystem* system)
{
    if (system == nullptr)
        return false;
    // The GUID is read when the command runs, not when it is queued, so it must be set beforehand
    // and left alone until then.
    return Enqueue(kCommandAddSystem, [this, system] { PutKeyed(m_Systems, system->GetSystemGuid(), system, ReleaseKeyed<CpuSystem>); });
}

CpuSystem* MultithreadCpuUpdateManager::AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                                                       const PrecomputedVisibilityData*, uint32_t outputMask)
{
    return AllocateSystem(core, workspace, outputMask);
}

bool MultithreadCpuUpdateManager::EnqueueUpdateLight(const Geo::GeoGuid& guid, const InputLight& light, bool, bool, int32_t, int32_t)
{
    // The light is copied into the command, so the host may reuse its own. An unknown GUID adds a
    // light; a known one overwrites it.
    return Enqueue(kCommandUpdateLight, [this, guid, light] { m_Lights[Key(guid)] = light; });
}

bool MultithreadCpuUpdateManager::EnqueueRemoveLight(const Geo::GeoGuid& guid)
{
    return Enqueue(kCommandRemoveLight, [this, guid] { m_Lights.erase(Key(guid)); });
}

bool MultithreadCpuUpdateManager::EnqueueUpdateEmissiveEnvironment(const Geo::GeoGuid& guid, int32_t resolution, const float* data)
{
    // Missing data or a resolution outside 1 to 256 removes the environment instead of keeping an
    // old one.
    if (data == nullptr || resolution < 1 || resolution > 256)
        return EnqueueRemoveEmissiveEnvironment(guid);
    // The face means are taken now: the host's buffer is not kept.
    std::vector<float> faces(18, 0.0f);
    const size_t texels = static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
    for (size_t face = 0; face < 6; ++face)
        for (size_t i = 0; i < texels; ++i)
            for (size_t c = 0; c < 3; ++c)
                faces[face * 3 + c] += data[(face * texels + i) * 4 + c] / static_cast<float>(texels);
    return Enqueue(kCommandUpdateEmissiveEnvironment, [this, guid, faces] { m_Environments[Key(guid)] = faces; });
}

bool MultithreadCpuUpdateManager::EnqueueRemoveEmissiveEnvironment(const Geo::GeoGuid& guid)
{
    return Enqueue(kCommandRemoveEmissiveEnvironment, [this, guid] { m_Environments.erase(Key(guid)); });
}

bool MultithreadCpuUpdateManager::EnqueueCopyInputLightingBuffer(const Geo::GeoGuid& guid, InputLightingBuffer** out)
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    // The copy is written to `out` later by the command thread, so that pointer must stay valid
    // and be read only after a flush. It stays null when the system is unknown.
    return Enqueue(kCommandCopyInputLightingBuffer,
                   [this, guid, out]
                   {
                       auto it = m_Systems.find(Key(guid));
                       if (it == m_Systems.end())
                           return;
                       const CpuSystem& system = *it->second;
                       const InputLightingBuffer* own = system.GetInputLightingBuffer();
                       const std::vector<float>& lit = system.LitValues();
                       *out = InputLightingBuffer::CreateCopy(own != nullptr && own->IsStatic(), lit.data(),
                                                              static_cast<int32_t>(lit.size() / 3));
                   });
}

bool MultithreadCpuUpdateManager::EnqueueRemoveSystem(const Geo::GeoGuid& guid, int)
{
    return Enqueue(kCommandRemoveSystem, [this, guid] { EraseKeyed(m_Systems, guid, ReleaseKeyed<CpuSystem>); });
}

bool MultithreadCpuUpdateManager::EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    // As an update's stages are a single command, new properties take effect between updates and
    // not in the middle of one.
    return Enqueue(kCommandSetWorkerProperties, [this, properties] { m_WorkerProperties = properties; });
}

bool MultithreadCpuUpdateManager::EnqueueSetAllUpdateCounters(int32_t counter)
{
    return Enqueue(kCommandSetAllUpdateCounters,
                   [this, counter]
                   {
                       // Reaches the systems present when the command runs; those added later keep
                       // their own counter.
                       for (auto& entry : m_Systems)
                           entry.second->SetUpdateCounter(counter);
                   });
}

bool MultithreadCpuUpdateManager::EnqueueSetObjectParameter(const Geo::GeoGuid& object, ObjectParameter parameter,
                                                            const SystemAlbedoData& value)
{
    return Enqueue(kCommandSetObjectParameter,
                   [this, object, parameter, value]
                   {
                       auto it = m_Systems.find(Key(object));
                       // An unknown system or another parameter is passed over without notice,
                       // although the call returned true.
                       if (it != m_Systems.end() && parameter == kParameterAlbedoData)
                       {
                           it->second->BaseSystem::SetAlbedoData(value);
                           // The pointer leads to the command's own copy, which lasts only until
                           // the command is destroyed.
                           it->second->SetAlbedoData(&value);
                       }
                   });
}

bool MultithreadCpuUpdateManager::EnqueueSetDoFullSolveNextFrame()
{
    // Several requests before the next update still give one full solve.
    return Enqueue(kCommandSetDoFullSolveNextFrame, [this] { m_FullSolveNextFrame = true; });
}

bool MultithreadCpuUpdateManager::EnqueueSetObjectParameter(const Geo::GeoGuid& object, ObjectParameter parameter,
                                                            const Geo::GeoGuid& value)
{
    return Enqueue(kCommandSetObjectParameter,
                   [this, object, parameter, value]
                   {
                       auto it = m_Systems.find(Key(object));
                       if (it != m_Systems.end() && parameter == kParameterEmissiveEnvironment)
                           it->second->SetEmissiveEnvironment(value);
                   });
}

// Empties the systems, probe sets and cube maps but leaves lights, environments and worker
// properties in place. The flush waits for that and then releases the retired cube maps on this
// thread.
void MultithreadCpuUpdateManager::Clear()
{
    Enqueue(kCommandClear, [this] { ReleaseAllSystems(); });
    FlushCommands();
}

// Runs on the command thread for Clear, or in the destructor once that thread has ended. The stage
// lists are emptied too, as they hold the same pointers.
void MultithreadCpuUpdateManager::ReleaseAllSystems()
{
    for (auto& entry : m_Systems)
        entry.second->Release();
    m_Systems.clear();
    m_StageSystems.clear();
    for (auto& entry : m_ProbeSets)
        entry.second->Release();
    m_ProbeSets.clear();
    m_StageProbeSets.clear();
    for (auto& entry : m_CubeMaps)
        RetireCubeMap(entry.second);
    m_CubeMaps.clear();
    m_StageCubeMaps.clear();
}

BaseProbeSet* MultithreadCpuUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, bool, void*, int32_t order, void* output)
{
    RadProbeSetCoreInfo info;
    // Only the L1 order is accepted, matching the four coefficients per channel that SolveProbeSet
    // writes.
    if (order != kProbeSetOrderL1 || !GetRadProbeSetCoreInfo(core, info))
        return nullptr;
    void* block = Geo::AlignedMalloc(sizeof(BaseProbeSet), 16);
    return block != nullptr ? new (block) BaseProbeSet(core, info, static_cast<float*>(output)) : nullptr;
}

bool MultithreadCpuUpdateManager::HasProbeSet(const Geo::GeoGuid& guid)
{
    bool found = false;
    EnqueueAndWait([&] { found = m_ProbeSets.count(Key(guid)) != 0; });
    return found;
}

BaseCubeMap* MultithreadCpuUpdateManager::AllocateCubeMap(const RadCubeMapCore* core, const PrecomputedVisibilityData*, int32_t,
                                                          const Geo::Matrix& transform)
{
    RadCubeMapCoreInfo info;
    // The face size is checked before it is used to create a texture.
    if (!GetRadCubeMapCoreInfo(core, info) || info.faceSize < 1 || info.faceSize > kMaxCubeMapFaceSize)
        return nullptr;
    void* block = Geo::AlignedMalloc(sizeof(BaseCubeMap), 16);
    if (block == nullptr)
        return nullptr;
    IGpuTextureAllocator* allocator = m_Properties.m_TextureAllocator;
    // A cube map without a texture is still created and solved; Update merely has nothing to
    // upload for it.
    IGpuTexture* texture = allocator != nullptr ? allocator->CreateCubeMap(info.faceSize, kTextureFormatRgba8) : nullptr;
    return new (block) BaseCubeMap(core, info, transform, texture);
}

bool MultithreadCpuUpdateManager::HasCubeMap(const Geo::GeoGuid& guid)
{
    bool found = false;
    EnqueueAndWait([&] { found = m_CubeMaps.count(Key(guid)) != 0; });
    return found;
}

bool MultithreadCpuUpdateManager::EnqueueAddProbeSet(BaseProbeSet* probeSet)
{
    if (probeSet == nullptr)
        return false;
    return Enqueue(kCommandAddProbeSet,
                   [this, probeSet] { PutKeyed(m_ProbeSets, probeSet->GetProbeSetGuid(), probeSet, ReleaseKeyed<BaseProbeSet>); });
}

bool MultithreadCpuUpdateManager::EnqueueRemoveProbeSet(const Geo::GeoGuid& guid, int)
{
    return Enqueue(kCommandRemoveProbeSet, [this, guid] { EraseKeyed(m_ProbeSets, guid, ReleaseKeyed<BaseProbeSet>); });
}

bool MultithreadCpuUpdateManager::EnqueueAddCubeMap(BaseCubeMap* cubeMap)
{
    if (cubeMap == nullptr)
        return false;
    return Enqueue(kCommandAddCubeMap,
                   [this, cubeMap] {
                       // A replaced cube map is retired, not released on the command thread.
                       PutKeyed(m_CubeMaps, cubeMap->GetCubeMapGuid(), cubeMap, [this](BaseCubeMap* replaced) { RetireCubeMap(replaced); });
                   });
}

bool MultithreadCpuUpdateManager::EnqueueRemoveCubeMap(const Geo::GeoGuid& guid, int)
{
    return Enqueue(kCommandRemoveCubeMap,
                   [this, guid] { EraseKeyed(m_CubeMaps, guid, [this](BaseCubeMap* removed) { RetireCubeMap(removed); }); });
}

bool MultithreadCpuUpdateManager::EnqueueSetObjectParameter(const Geo::GeoGuid& object, void (BaseProbeSet::*setter)(const Geo::GeoGuid&),
                                                            const Geo::GeoGuid& value)
{
    if (setter == nullptr)
        return false;
    return Enqueue(kCommandSetObjectParameter,
                   [this, object, setter, value]
                   {
                       auto it = m_ProbeSets.find(Key(object));
                       // The type of the setter picks this overload, and with it the map that is
                       // searched. An unknown GUID is ignored.
                       if (it != m_ProbeSets.end())
                           (it->second->*setter)(value);
                   });
}

bool MultithreadCpuUpdateManager::EnqueueSetObjectParameter(const Geo::GeoGuid& object, void (BaseCubeMap::*setter)(const Geo::GeoGuid&),
                                                            const Geo::GeoGuid& value)
{
    if (setter == nullptr)
        return false;
    return Enqueue(kCommandSetObjectParameter,
                   [this, object, setter, value]
                   {
                       auto it = m_CubeMaps.find(Key(object));
                       if (it != m_CubeMaps.end())
                           (it->second->*setter)(value);
                   });
}
} // namespace Enlighten
