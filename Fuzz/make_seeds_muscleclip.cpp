// Writes the seed corpus of fuzz_muscleclip: muscle clips (streamed, dense
// and constant curves with a binding; the default clip of an empty owner) in
// each reader's form.
// Usage: make_seeds_muscleclip <corpus folder>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "Fuzz/FuzzMuscleClipRecord.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"

namespace
{
using namespace gaitrix::animation;

// Builds a small clip by hand, checks it, and writes it and an empty owner through four reader
// forms each. MakeClip fills raw blocks taken from the owner's allocator and hangs the finished
// constant on the owner, which the write loop then serializes. FloatWord supplies the bit patterns
// for the streamed curves, whose data mixes floats and integers in one array of words.
UInt32 FloatWord(float value)
{
    UInt32 word;
    std::memcpy(&word, &value, 4);
    return word;
}

// Copies the values into a block from the given allocator, which stays responsible for the memory.
// Elements are assigned into raw storage without being constructed, so T has to be a plain data
// type.
template <class T> T* Copy(gaitrix::memory::Allocator& allocator, const std::vector<T>& values)
{
    T* out = static_cast<T*>(allocator.Allocate(values.size() * sizeof(T), alignof(T)));
    for (size_t i = 0; i < values.size(); ++i)
        out[i] = values[i];
    return out;
}

// Two streamed curves keyed at 0 and 0.5 (the first drives the root's x),
// two dense curves of three frames and one constant curve.
void MakeClip(FuzzMuscleClipOwner& owner)
{
    // Every block of the clip comes from the owner's own allocator, and nothing is freed here. The
    // clip must therefore not be used after its owner is gone.
    gaitrix::memory::Allocator& allocator = owner.m_Chain;
    ClipMuscleConstant* constant = new (allocator.Allocate(sizeof(ClipMuscleConstant), 16)) ClipMuscleConstant();
    Clip* clip = new (allocator.Allocate(sizeof(Clip), 8)) Clip();
    const UInt32 inf = FloatWord(std::numeric_limits<float>::infinity());
    // Each frame is a time, a key count and then five words per key: the curve index and four
    // coefficients. Time 0 has keys for curves 0 and 1 (2 + 10 words), time 0.5 has one for curve
    // 0 (2 + 5), and an infinite time with no keys ends the stream (2), 21 words in all. A count
    // that does not match its keys would shift everything after it.
    const std::vector<UInt32> words = {FloatWord(0.0f),
                                       2,
                                       0,
                                       FloatWord(0),
                                       FloatWord(0),
                                       FloatWord(1.0f),
                                       FloatWord(0),
                                       1,
                                       FloatWord(0),
                                       FloatWord(0),
                                       FloatWord(0),
                                       FloatWord(1.0f),
                                       FloatWord(0.5f),
                                       1,
                                       0,
                                       FloatWord(0),
                                       FloatWord(0),
                                       FloatWord(-1.0f),
                                       FloatWord(0.5f),
                                       inf,
                                       0};
    clip->m_StreamedClip.data = Copy(allocator, words);
    clip->m_StreamedClip.dataCount = static_cast<UInt32>(words.size());
    clip->m_StreamedClip.curveCount = 2;
    clip->m_DenseClip.m_FrameCount = 3;
    clip->m_DenseClip.m_CurveCount = 2;
    clip->m_DenseClip.m_SampleRate = 4.0f;
    // Samples are stored frame by frame, so 3 frames x 2 curves = 6. The first curve reads 0, 0.5,
    // 1 and the second 1, 0.5, 0.
    clip->m_DenseClip.m_SampleArray = Copy<float>(allocator, {0, 1, 0.5f, 0.5f, 1, 0});
    clip->m_DenseClip.m_SampleArrayCount = 6;
    clip->m_ConstantClip.data = Copy<float>(allocator, {0.25f});
    clip->m_ConstantClip.dataCount = 1;
    gaitrix::ValueArrayConstant* binding = new (allocator.Allocate(sizeof(gaitrix::ValueArrayConstant), 8)) gaitrix::ValueArrayConstant();
    gaitrix::ValueConstant value;
    value.m_ID = 0x12345678u;
    value.m_Type = 1;
    binding->m_ValueArray = Copy(allocator, std::vector<gaitrix::ValueConstant>{value});
    binding->m_Count = 1;
    clip->m_Binding = binding;
    constant->m_Clip = clip;
    // One start and stop pair per curve, in the order streamed, dense, constant: 2 + 2 + 1 = 5.
    // The dense pairs {0, 1} and {1, 0} are the first and last samples above, and the constant
    // curve has 0.25 twice.
    constant->m_ValueArrayDelta = Copy<ValueDelta>(allocator, {{0, 0.5f}, {1, 1}, {0, 1}, {1, 0}, {0.25f, 0.25f}});
    constant->m_ValueArrayCount = 5;
    // The root's x, a body muscle, a goal and a finger muscle.
    constant->m_IndexArray[7] = 0;
    // The stored values number the curves across all three kinds: 0 and 1 are streamed, 2 and 3
    // dense, 4 constant. Slot 14, for example, takes the first dense curve.
    constant->m_IndexArray[60] = 1;
    constant->m_IndexArray[14] = 2;
    constant->m_IndexArray[100] = 3;
    constant->m_IndexArray[133] = 4;
    constant->m_StopTime = 1.0f;
    constant->m_LoopTime = true;
    constant->m_LoopBlend = true;
    owner.m_MuscleClip = constant;
    owner.m_MuscleClipSize = 2048;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_muscleclip <corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzRuntimeOnly);
    const std::string folder = argv[1];
    const char* const kReaders[4] = {"native", "swapped", "tree", "tree_swapped"};
    bool ok = true;
    for (int shape = 0; shape < 2; ++shape)
    {
        // A new owner for each shape, so the second starts empty and nothing of the first clip
        // carries over into the "empty_" seeds.
        FuzzMuscleClipOwner owner;
        if (shape == 0)
        {
            MakeClip(owner);
            // A seed the clip check refused would never reach the evaluation.
            if (!IsClipMuscleConstantValid(*owner.m_MuscleClip))
            {
                std::fprintf(stderr, "make_seeds_muscleclip: the seed clip fails the clip check\n");
                return 1;
            }
        }
        for (int reader = 0; reader < 4; ++reader)
        {
            // Readers 1 and 3 expect swapped bytes. The leading reader byte is what separates the
            // native seed from the tree seed, whose records are the same.
            const bool swap = reader == 1 || reader == 3;
            const std::string path = folder + "/" + (shape == 0 ? "clip_" : "empty_") + kReaders[reader];
            ok &= WriteSeedFileWithReader(path, static_cast<uint8_t>(reader),
                                          swap ? WriteTransferRecord<true>(owner) : WriteTransferRecord<false>(owner));
        }
    }
    return ok ? 0 : 1;
}
