// Reading an avatar constant against copying its bytes: the test rig's
// humanoid (24 body bones and both hands, their axes, the T-pose, the default
// pose and the human with its reference pose) stored behind its size field,
// read by the native streamed reader into a chained allocator reserved from
// that size, checked and released; the peer copies the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/BenchMemcpyPeer.h"
#include "Runtime/Animation/AvatarConstantTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Testing/HumanRig.h"

namespace
{
using gaitrix::animation::AvatarConstant;

// The serialized root for both directions: AvatarBytes writes through Transfer and
// AvatarReadEngine reads through it, so the two layouts cannot drift apart. The avatar's memory
// comes from m_Chain and must not be used after the owner is gone.
struct BenchAvatarOwner
{
    AvatarConstant* m_Avatar = nullptr;
    UInt32 m_AvatarSize = 0;
    gaitrix::memory::ChainedAllocator m_Chain;
    bool m_Accepted = false;

    static const char* GetTypeString() { return "BenchAvatarOwner"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Keeps the outcome, so the timed loop can tell a refused avatar from one that was read.
        m_Accepted = TransferAvatarConstant(m_Avatar, m_AvatarSize, m_Chain, "bench", transfer);
    }
};

// The new pose is sized for the given skeleton, so the source pose must belong to that skeleton
// too. It lives as long as the allocator.
gaitrix::skeleton::SkeletonPose* CopyPose(const gaitrix::skeleton::Skeleton& skeleton, const gaitrix::skeleton::SkeletonPose& source,
                                          gaitrix::memory::Allocator& allocator)
{
    gaitrix::skeleton::SkeletonPose* pose = gaitrix::skeleton::CreateSkeletonPose(skeleton, allocator);
    gaitrix::skeleton::SkeletonPoseCopy(source, *pose);
    return pose;
}

const dynamic_array<UInt8>& AvatarBytes()
{
    // Built on the first call and reused after it. Both benchmarks ask for the bytes before their
    // timed loop, so building them is never measured.
    static dynamic_array<UInt8> s_Bytes(kMemTempAlloc);
    if (!s_Bytes.empty())
        return s_Bytes;
    // The avatar is created from pointers into this rig, so the rig has to stay alive until the
    // writing below is done.
    humanrig::Rig rig;
    BenchAvatarOwner source;
    gaitrix::memory::ChainedAllocator& chain = source.m_Chain;
    gaitrix::skeleton::Skeleton& skeleton = *rig.skeleton;
    AvatarConstant* avatar =
        gaitrix::animation::CreateAvatarConstant(&skeleton, CopyPose(skeleton, *rig.global, chain), CopyPose(skeleton, *rig.local, chain),
                                                 rig.human, nullptr, -1, math::xform(), chain);
    // One name identifier per bone, taken from the skeleton's own identifiers, so the array's
    // count equals the bone count.
    UInt32* names = gaitrix::memory::ConstructArray<UInt32>(skeleton.m_Count, chain);
    for (UInt32 i = 0; i < skeleton.m_Count; ++i)
        names[i] = skeleton.m_ID[i];
    avatar->m_SkeletonNameIDArray = names;
    avatar->m_SkeletonNameIDCount = skeleton.m_Count;
    // The size field is what the blob takes in memory, as one block.
    gaitrix::memory::ChainedAllocator measure;
    // CopyBlob reports the size here; the copy itself goes into a chain of its own and is dropped
    // on return.
    size_t size = 0;
    gaitrix::CopyBlob(*avatar, measure, size);
    source.m_Avatar = avatar;
    source.m_AvatarSize = static_cast<UInt32>(size);
    MemoryCacheWriter memory(s_Bytes);
    StreamedBinaryWrite<false> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    write.Transfer(source, "Base");
    // Finishes the cached writer before the bytes are handed out; the reader takes its end from
    // their size.
    write.GetCachedWriter().CompleteWriting();
    return s_Bytes;
}

void AvatarReadEngine(benchmark::State& state)
{
    const dynamic_array<UInt8>& bytes = AvatarBytes();
    for (auto _ : state)
    {
        // Made anew in each iteration, so reserving and releasing the chain is timed, just as the
        // peer allocates its buffer each time.
        BenchAvatarOwner owner;
        MemoryCacheReader memory(bytes);
        StreamedBinaryRead<false> read;
        CachedReader& reader = read.Init(kNoTransferInstructionFlags);
        reader.InitRead(memory, 0, bytes.size());
        read.Transfer(owner, "Base");
        reader.End();
        // A refused read, or one without its human, would do less work and look faster than it is.
        if (!owner.m_Accepted || owner.m_Avatar == nullptr || !gaitrix::animation::AvatarHasHuman(*owner.m_Avatar))
            state.SkipWithError("the avatar was refused");
        benchmark::DoNotOptimize(owner.m_Avatar);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void AvatarReadMemcpy(benchmark::State& state)
{
    // The same bytes as the engine case, so the bytes per second of both compare directly.
    const dynamic_array<UInt8>& bytes = AvatarBytes();
    CopyBytesAsPeer(state, bytes.data(), bytes.size());
}
} // namespace

BENCHMARK(AvatarReadEngine)->Name("animation/avatar_read/engine");
BENCHMARK(AvatarReadMemcpy)->Name("animation/avatar_read/memcpy");
