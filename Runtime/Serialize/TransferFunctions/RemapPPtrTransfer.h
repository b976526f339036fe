// Passes every object reference of a Transfer routine through an
// InstanceIDFunctor, with the meta flags in force at that reference; other
// data is not touched.
#pragma once

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class InstanceIDFunctor
{
public:
    // The instance ID the reference shall hold.
    virtual int GenerateInstanceID(int instanceID, TransferMetaFlags metaFlags) = 0;
    virtual ~InstanceIDFunctor() {}
};

class RemapPPtrTransfer : public TransferBase
{
public:
    // With writeBack every reference takes the ID the functor returns.
    RemapPPtrTransfer(TransferInstructionFlags flags, bool writeBack);

    void SetGenerateIDFunctor(InstanceIDFunctor* functor) { m_GenerateIDFunctor = functor; }
    InstanceIDFunctor* GetGenerateIDFunctor() const { return m_GenerateIDFunctor; }

    static constexpr bool IsRemapPPtrTransfer() { return true; }
    bool IsReadingPPtr() const { return m_ReadPPtrs; }

    template <class T> void Transfer(T& data, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        if constexpr (SerializeTraits<T>::MightContainPPtr())
        {
            PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            PopMetaFlag();
        }
    }
    template <class T> void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }
    template <class T> void TransferBasicData(T&) {}

    template <class T> void TransferSTLStyleArray(T& data, TransferMetaFlags = kNoTransferFlags)
    {
        typedef typename T::value_type E;
        if constexpr (SerializeTraits<std::remove_const_t<E>>::MightContainPPtr())
        {
            for (auto it = data.begin(); it != data.end(); ++it)
                Transfer(const_cast<std::remove_const_t<E>&>(*it), "data");
        }
    }
    template <class T> void TransferSTLStyleMap(T& data, TransferMetaFlags flags = kNoTransferFlags) { TransferSTLStyleArray(data, flags); }

    void TransferTypeless(unsigned*, const char*, TransferMetaFlags = kNoTransferFlags) {}
    void TransferTypelessData(unsigned, void*, TransferMetaFlags = kNoTransferFlags) {}

    void PushMetaFlag(TransferMetaFlags flags)
    {
        m_CachedMetaMaskStackTop = m_CachedMetaMaskStackTop | flags;
        m_MetaMaskStack.push_back(m_CachedMetaMaskStackTop);
    }
    void PopMetaFlag()
    {
        m_MetaMaskStack.pop_back();
        m_CachedMetaMaskStackTop = m_MetaMaskStack.back();
    }
    void AddMetaFlag(TransferMetaFlags flags)
    {
        m_MetaMaskStack.back() = m_MetaMaskStack.back() | flags;
        m_CachedMetaMaskStackTop = m_MetaMaskStack.back();
    }
    TransferMetaFlags GetMetaFlags() const { return m_CachedMetaMaskStackTop; }

    // Offers one reference to the functor with the current meta flags.
    int GenerateInstanceID(int instanceID) { return m_GenerateIDFunctor->GenerateInstanceID(instanceID, m_CachedMetaMaskStackTop); }

private:
    InstanceIDFunctor* m_GenerateIDFunctor;
    dynamic_array<TransferMetaFlags, 16> m_MetaMaskStack;
    TransferMetaFlags m_CachedMetaMaskStackTop;
    bool m_ReadPPtrs;
};
