// Declaring and implementing the serialization of an Object class: the
// seven VirtualRedirectTransfer overloads forward to the class's Transfer
// template; ProxyTransfer and SafeBinaryRead first open the root node "Base"
// whose type is the class's registered name.
//
//     class Foo : public NamedObject { DECLARE_OBJECT_SERIALIZE() ... };
//     IMPLEMENT_OBJECT_SERIALIZE(Foo)   // in Foo.cpp, after Foo::Transfer
#pragma once

// The implementing file includes "Runtime/Serialize/TransferFunctions/SerializeTransfer.h".
#include "Runtime/BaseClasses/BaseObject.h"

// A virtual function cannot be a template, so each visitor type needs its own overload, and each
// one selects the matching Transfer instantiation at compile time. A further visitor therefore
// needs an overload here, its body in IMPLEMENT_OBJECT_SERIALIZE and an explicit instantiation
// there. The macro leaves the access at public, so members declared after it are public until the
// class states otherwise. Since the bodies are only declared here, a class using this macro must
// also use the implementing one, in one source file only, or linking fails.
#define DECLARE_OBJECT_SERIALIZE()                                                                                                         \
public:                                                                                                                                    \
    template <class TransferFunction> void Transfer(TransferFunction& transfer);                                                           \
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override;                                                           \
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override;                                                            \
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override;                                                                    \
    void VirtualRedirectTransfer(ProxyTransfer& transfer) override;                                                                        \
    void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override;                                                             \
    void VirtualRedirectTransfer(SafeBinaryRead& transfer) override;                                                                       \
    void VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer) override;

// Also instantiates TYPE::Transfer for every visitor, so that derived
// classes in other files can call it.
#define IMPLEMENT_OBJECT_SERIALIZE(TYPE)                                                                                                   \
    void TYPE::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer)                                                               \
    {                                                                                                                                      \
        Transfer(transfer);                                                                                                                \
    }                                                                                                                                      \
    void TYPE::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer)                                                                \
    {                                                                                                                                      \
        Transfer(transfer);                                                                                                                \
    }                                                                                                                                      \
    void TYPE::VirtualRedirectTransfer(RemapPPtrTransfer& transfer)                                                                        \
    {                                                                                                                                      \
        Transfer(transfer);                                                                                                                \
    }                                                                                                                                      \
    void TYPE::VirtualRedirectTransfer(ProxyTransfer& transfer)                                                                            \
    {                                                                                                                                      \
        TransferObjectRoot(*this, transfer);                                                                                               \
    }                                                                                                                                      \
    void TYPE::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer)                                                                 \
    {                                                                                                                                      \
        Transfer(transfer);                                                                                                                \
    }                                                                                                                                      \
    void TYPE::VirtualRedirectTransfer(SafeBinaryRead& transfer)                                                                           \
    {                                                                                                                                      \
        TransferObjectRoot(*this, transfer);                                                                                               \
    }                                                                                                                                      \
    void TYPE::VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer)                                                                \
    {                                                                                                                                      \
        Transfer(transfer);                                                                                                                \
    }                                                                                                                                      \
    template void TYPE::Transfer(StreamedBinaryWrite<false>&);                                                                             \
    template void TYPE::Transfer(StreamedBinaryRead<false>&);                                                                              \
    template void TYPE::Transfer(RemapPPtrTransfer&);                                                                                      \
    template void TYPE::Transfer(ProxyTransfer&);                                                                                          \
    template void TYPE::Transfer(StreamedBinaryRead<true>&);                                                                               \
    template void TYPE::Transfer(SafeBinaryRead&);                                                                                         \
    template void TYPE::Transfer(StreamedBinaryWrite<true>&);
