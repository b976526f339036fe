// Test clips in the key-stream format: keyframed cubic segments turned into
// frames, with every curve's first value at the lowest finite float, its
// final value as a constant key at its end time, and the +infinity frame.
#pragma once

#include <cfloat>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "Runtime/gaitrix/animation/Clip.h"

namespace cliptest
{
// ((a u + b) u + c) u + d from `time` on.
struct Segment
{
    float time, a, b, c, d;
    double At(double t) const
    {
        const double u = t - time;
        return ((double(a) * u + b) * u + c) * u + d;
    }
};

struct Curve
{
    std::vector<Segment> segments; // ascending times
    float end;                     // the last key's time
};

inline UInt32 FloatWord(float value)
{
    UInt32 word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

inline std::vector<UInt32> BuildKeyStream(const std::vector<Curve>& curves, bool leadingKeys = true)
{
    // frame time -> keys sorted by curve index
    std::map<float, std::map<UInt32, Segment>> frames;
    for (UInt32 i = 0; i < curves.size(); ++i)
    {
        const Curve& curve = curves[i];
        if (leadingKeys)
            frames[-FLT_MAX][i] = Segment{-FLT_MAX, 0, 0, 0, curve.segments.front().d};
        for (const Segment& s : curve.segments)
            frames[s.time][i] = s;
        frames[curve.end][i] = Segment{curve.end, 0, 0, 0, float(curve.segments.back().At(curve.end))};
    }
    std::vector<UInt32> words;
    for (const auto& frame : frames)
    {
        words.push_back(FloatWord(frame.first));
        words.push_back(UInt32(frame.second.size()));
        for (const auto& key : frame.second)
        {
            words.push_back(key.first);
            for (float v : {key.second.a, key.second.b, key.second.c, key.second.d})
                words.push_back(FloatWord(v));
        }
    }
    words.push_back(FloatWord(std::numeric_limits<float>::infinity()));
    words.push_back(0);
    return words;
}

// Points the clip's stream at `words` (kept alive by the caller).
inline void SetStream(gaitrix::animation::StreamedClip& clip, std::vector<UInt32>& words, UInt32 curveCount)
{
    clip.data = words.empty() ? nullptr : words.data();
    clip.dataCount = UInt32(words.size());
    clip.curveCount = curveCount;
}
} // namespace cliptest
