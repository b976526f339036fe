// What the mixer's tests share: an allocator that counts and remembers its
// blocks with the alignment each was asked with, and an owner of a constant
// that transfers it as the mixer asset does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Testing/AudioMixerConstantBuilder.h"

class CountingMixerAllocator : public gaitrix::memory::Allocator
{
public:
    CountingMixerAllocator() : m_Heap(kMemAudio) {}
    ~CountingMixerAllocator() { EXPECT_TRUE(m_Blocks.empty()) << m_Blocks.size() << " blocks left"; }

    void* Allocate(size_t size, size_t align) override
    {
        void* block = m_Heap.Allocate(size, align);
        if (block != nullptr)
            m_Blocks[block] = align;
        return block;
    }
    void Deallocate(void* pointer) override
    {
        if (pointer == nullptr)
            return;
        EXPECT_EQ(m_Blocks.erase(pointer), 1u) << "a block not of this allocator";
        m_Heap.Deallocate(pointer);
    }
    int Live() const { return static_cast<int>(m_Blocks.size()); }
    // The alignment a block was asked with (0 for a block not of this
    // allocator); the block is checked to have it.
    size_t AlignmentOf(const void* block) const
    {
        const auto found = m_Blocks.find(const_cast<void*>(block));
        if (found == m_Blocks.end())
            return 0;
        return reinterpret_cast<uintptr_t>(block) % found->second == 0 ? found->second : 0;
    }

private:
    gaitrix::memory::GaitrixAllocator m_Heap;
    std::map<void*, size_t> m_Blocks;
};

// Holds a constant as the mixer asset does, under "m_MixerConstant".
struct MixerConstantOwner
{
    explicit MixerConstantOwner(gaitrix::memory::Allocator& allocator) : m_Allocator(allocator) {}
    ~MixerConstantOwner() { audio::mixer::DestroyAudioMixerConstant(constant, m_Allocator); }
    MixerConstantOwner(const MixerConstantOwner&) = delete;
    MixerConstantOwner& operator=(const MixerConstantOwner&) = delete;

    audio::mixer::AudioMixerConstant* constant = nullptr;
    gaitrix::memory::Allocator& m_Allocator;

    static const char* GetTypeString() { return "MixerConstantOwner"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        audio::mixer::TransferAudioMixerConstant(constant, m_Allocator, transfer, "m_MixerConstant");
    }
};
