// The 3D levels of a channel against listener 0: the distance level (the
// rolloff callback's answer, or inverse distance beyond the minimum distance
// without one), the cone, the pan by direction narrowed by the spread, and the
// Doppler factor of the two velocities.
#include <algorithm>
#include <cmath>
#include <limits>

#include "External/FMOD/FMODKitInternal.h"

using namespace FMODKit;

namespace
{
struct Vec
{
    double x, y, z;
};

Vec ToVec(const FMOD_VECTOR& v)
{
    return {v.x, v.y, v.z};
}
Vec Sub(const Vec& a, const Vec& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const Vec& v)
{
    return std::sqrt(Dot(v, v));
}
Vec Scale(const Vec& v, double s)
{
    return {v.x * s, v.y * s, v.z * s};
}

constexpr double kTiny = 1e-6;

struct Levels
{
    float distance;
    float cone;
    float pan;
    float doppler;
};

Levels Measure(const SystemImpl& system, const ChannelImpl& channel)
{
    Levels levels = {0.0f, 1.0f, 0.0f, 1.0f};
    Vec source = ToVec(channel.m_Pos);
    Vec listener = ToVec(system.m_ListenerPos);
    Vec toListener = Sub(listener, source);
    double distance = Length(toListener);
    levels.distance = static_cast<float>(std::min(distance, static_cast<double>(std::numeric_limits<float>::max())));
    if (distance <= kTiny)
        return levels;
    Vec unit = Scale(toListener, 1.0 / distance);

    // Pan: the source's direction in the listener's frame (right = up × forward).
    Vec right = Cross(ToVec(system.m_ListenerUp), ToVec(system.m_ListenerForward));
    double rightLength = Length(right);
    if (rightLength > kTiny)
    {
        double pan = std::clamp(-Dot(unit, right) / rightLength, -1.0, 1.0);
        levels.pan = static_cast<float>(pan * (1.0 - channel.m_Spread / 360.0));
    }

    // Cone: full level inside the inner angle, the outside volume beyond the outer one.
    if (channel.m_ConeInside < 360.0f || channel.m_ConeOutside < 360.0f)
    {
        Vec facing = ToVec(channel.m_ConeOrientation);
        double facingLength = Length(facing);
        if (facingLength > kTiny)
        {
            double cosine = std::clamp(Dot(facing, unit) / facingLength, -1.0, 1.0);
            double aperture = 2.0 * std::acos(cosine) * 180.0 / M_PI;
            double inside = channel.m_ConeInside;
            double outside = channel.m_ConeOutside;
            double outsideVolume = channel.m_ConeOutsideVolume;
            if (aperture <= inside)
                levels.cone = 1.0f;
            else if (aperture >= outside || outside <= inside)
                levels.cone = static_cast<float>(outsideVolume);
            else
                levels.cone = static_cast<float>(1.0 + (outsideVolume - 1.0) * (aperture - inside) / (outside - inside));
        }
    }

    // Doppler: (c - k v_l.u) / (c - k v_s.u), c the speed of sound in units per second.
    double k = static_cast<double>(system.m_DopplerScale) * channel.m_DopplerLevel;
    if (k > 0.0)
    {
        double speed = 340.0 * system.m_DistanceFactor;
        double heard = speed - k * Dot(ToVec(system.m_ListenerVel), unit);
        double sent = speed - k * Dot(ToVec(channel.m_Vel), unit);
        double ratio = sent > 0.0 ? heard / sent : 10.0;
        // Speeds and scales too large for a double give no shift at all.
        levels.doppler = std::isfinite(ratio) ? static_cast<float>(std::clamp(ratio, 0.1, 10.0)) : 1.0f;
    }
    return levels;
}

// Inverse distance beyond the minimum distance, no lower beyond the maximum.
float KitAttenuation(const SystemImpl& system, const ChannelImpl& channel, float distance)
{
    float minimum = channel.m_MinDistance;
    float clamped = std::clamp(distance, minimum, channel.m_MaxDistance);
    float denominator = minimum + system.m_RolloffScale * (clamped - minimum);
    return denominator > 0.0f ? std::min(1.0f, minimum / denominator) : 1.0f;
}
} // namespace

void SystemImpl::Compute3D(const FMOD::Channel* only)
{
    // By handle: a channel may end, or the system close, while the callback runs.
    struct Job
    {
        FMOD::Channel* handle;
        float distance;
        float gain;
    };
    Vector<Job> jobs;
    FMOD_ROLLOFF_CALLBACK rolloff;
    {
        Mutex::AutoLock lock(m_Lock);
        rolloff = m_Rolloff;
        // One allocation for the whole walk rather than one per doubling.
        if (rolloff && !only)
            jobs.reserve(m_Live.size());
        auto visit = [&](ChannelImpl* channel)
        {
            if (!channel || !channel->m_InUse || channel->m_Ended || !channel->Is3D())
                return;
            Levels levels = Measure(*this, *channel);
            channel->m_3DPan = levels.pan;
            channel->m_Doppler = levels.doppler;
            if (!rolloff)
            {
                channel->m_3DGain = KitAttenuation(*this, *channel, levels.distance) * levels.cone;
                channel->m_3DReady = true;
            }
            else
                jobs.push_back({ChannelHandle(channel), levels.distance, levels.cone});
        };
        if (only)
            visit(FindChannel(this, only));
        else
            for (ChannelImpl* channel : m_Live)
                visit(channel);
    }
    if (jobs.empty())
        return;
    // The callback's answer is the whole distance level: the kit adds none of its own.
    for (Job& job : jobs)
    {
        float level = rolloff(reinterpret_cast<FMOD_CHANNEL*>(job.handle), job.distance);
        job.gain *= std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f;
    }
    Mutex::AutoLock lock(m_Lock);
    for (const Job& job : jobs)
    {
        if (ChannelImpl* channel = FindChannel(this, job.handle))
        {
            channel->m_3DGain = job.gain;
            channel->m_3DReady = true;
        }
    }
}
