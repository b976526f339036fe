// The preprocessor helpers that turn the lines of the device-call list
// (GfxDeviceCalls.h) into declarations, calls, encoders and decoders.
//
// A parameter of a list line is a parenthesised pair (type, name), or a
// triple (type, name, Kind) whose kind picks how the threaded client carries
// the value where the type alone does not tell (see gfxcall::Arg in
// threaded/GfxCommands.h). A line has at most 14 parameters.
#pragma once

// Applies m to each parameter: GFXCALL_LIST separates the results with
// commas, GFXCALL_EACH puts them one after another.
#define GFXCALL_LIST(m, ...)                                                                                                               \
    __VA_OPT__(GFXCALL_PICK(__VA_ARGS__, GFXCALL_L14, GFXCALL_L13, GFXCALL_L12, GFXCALL_L11, GFXCALL_L10, GFXCALL_L9, GFXCALL_L8,          \
                            GFXCALL_L7, GFXCALL_L6, GFXCALL_L5, GFXCALL_L4, GFXCALL_L3, GFXCALL_L2, GFXCALL_L1, )(m, __VA_ARGS__))
#define GFXCALL_EACH(m, ...)                                                                                                               \
    __VA_OPT__(GFXCALL_PICK(__VA_ARGS__, GFXCALL_E14, GFXCALL_E13, GFXCALL_E12, GFXCALL_E11, GFXCALL_E10, GFXCALL_E9, GFXCALL_E8,          \
                            GFXCALL_E7, GFXCALL_E6, GFXCALL_E5, GFXCALL_E4, GFXCALL_E3, GFXCALL_E2, GFXCALL_E1, )(m, __VA_ARGS__))
#define GFXCALL_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, N, ...) N

#define GFXCALL_L1(m, a) m(a)
#define GFXCALL_L2(m, a, ...) m(a), GFXCALL_L1(m, __VA_ARGS__)
#define GFXCALL_L3(m, a, ...) m(a), GFXCALL_L2(m, __VA_ARGS__)
#define GFXCALL_L4(m, a, ...) m(a), GFXCALL_L3(m, __VA_ARGS__)
#define GFXCALL_L5(m, a, ...) m(a), GFXCALL_L4(m, __VA_ARGS__)
#define GFXCALL_L6(m, a, ...) m(a), GFXCALL_L5(m, __VA_ARGS__)
#define GFXCALL_L7(m, a, ...) m(a), GFXCALL_L6(m, __VA_ARGS__)
#define GFXCALL_L8(m, a, ...) m(a), GFXCALL_L7(m, __VA_ARGS__)
#define GFXCALL_L9(m, a, ...) m(a), GFXCALL_L8(m, __VA_ARGS__)
#define GFXCALL_L10(m, a, ...) m(a), GFXCALL_L9(m, __VA_ARGS__)
#define GFXCALL_L11(m, a, ...) m(a), GFXCALL_L10(m, __VA_ARGS__)
#define GFXCALL_L12(m, a, ...) m(a), GFXCALL_L11(m, __VA_ARGS__)
#define GFXCALL_L13(m, a, ...) m(a), GFXCALL_L12(m, __VA_ARGS__)
#define GFXCALL_L14(m, a, ...) m(a), GFXCALL_L13(m, __VA_ARGS__)

#define GFXCALL_E1(m, a) m(a)
#define GFXCALL_E2(m, a, ...) m(a) GFXCALL_E1(m, __VA_ARGS__)
#define GFXCALL_E3(m, a, ...) m(a) GFXCALL_E2(m, __VA_ARGS__)
#define GFXCALL_E4(m, a, ...) m(a) GFXCALL_E3(m, __VA_ARGS__)
#define GFXCALL_E5(m, a, ...) m(a) GFXCALL_E4(m, __VA_ARGS__)
#define GFXCALL_E6(m, a, ...) m(a) GFXCALL_E5(m, __VA_ARGS__)
#define GFXCALL_E7(m, a, ...) m(a) GFXCALL_E6(m, __VA_ARGS__)
#define GFXCALL_E8(m, a, ...) m(a) GFXCALL_E7(m, __VA_ARGS__)
#define GFXCALL_E9(m, a, ...) m(a) GFXCALL_E8(m, __VA_ARGS__)
#define GFXCALL_E10(m, a, ...) m(a) GFXCALL_E9(m, __VA_ARGS__)
#define GFXCALL_E11(m, a, ...) m(a) GFXCALL_E10(m, __VA_ARGS__)
#define GFXCALL_E12(m, a, ...) m(a) GFXCALL_E11(m, __VA_ARGS__)
#define GFXCALL_E13(m, a, ...) m(a) GFXCALL_E12(m, __VA_ARGS__)
#define GFXCALL_E14(m, a, ...) m(a) GFXCALL_E13(m, __VA_ARGS__)

// One parameter as a declaration ("type name"), as one that a body may leave
// unused, as its name, and as its encoding (gfxcall::Arg<type[, gfxcall::Kind]>).
#define GFXCALL_DECL(p) GFXCALL_DECL_ p
#define GFXCALL_DECL_(type, name, ...) type name
#define GFXCALL_UNUSED_DECL(p) GFXCALL_UNUSED_DECL_ p
#define GFXCALL_UNUSED_DECL_(type, name, ...) [[maybe_unused]] type name
#define GFXCALL_NAME(p) GFXCALL_NAME_ p
#define GFXCALL_NAME_(type, name, ...) name
#define GFXCALL_ARG(p) GFXCALL_ARG_ p
#define GFXCALL_ARG_(type, name, ...) gfxcall::Arg<type __VA_OPT__(, gfxcall::__VA_ARGS__)>

// The "send" column of a line: whether the call has a command id, and
// whether its command is encoded and decoded from the list (the other
// columns are described in GfxDeviceCalls.h).
#define GFXCALL_IF_COMMAND(send, ...) GFXCALL_IF_COMMAND_##send(__VA_ARGS__)
#define GFXCALL_IF_COMMAND_NONE(...)
#define GFXCALL_IF_COMMAND_HAND(...) __VA_ARGS__
#define GFXCALL_IF_COMMAND_REC(...) __VA_ARGS__
#define GFXCALL_IF_COMMAND_REC_BATCH(...) __VA_ARGS__
#define GFXCALL_IF_COMMAND_REC_NOW(...) __VA_ARGS__
#define GFXCALL_IF_COMMAND_REC_WAIT(...) __VA_ARGS__
#define GFXCALL_IF_COMMAND_RT(...) __VA_ARGS__
#define GFXCALL_IF_COMMAND_RT_BATCH(...) __VA_ARGS__
#define GFXCALL_IF_COMMAND_RT_NOW(...) __VA_ARGS__
#define GFXCALL_IF_ENCODED(send, ...) GFXCALL_IF_ENCODED_##send(__VA_ARGS__)
#define GFXCALL_IF_ENCODED_NONE(...)
#define GFXCALL_IF_ENCODED_HAND(...)
#define GFXCALL_IF_ENCODED_REC(...) __VA_ARGS__
#define GFXCALL_IF_ENCODED_REC_BATCH(...) __VA_ARGS__
#define GFXCALL_IF_ENCODED_REC_NOW(...) __VA_ARGS__
#define GFXCALL_IF_ENCODED_REC_WAIT(...) __VA_ARGS__
#define GFXCALL_IF_ENCODED_RT(...) __VA_ARGS__
#define GFXCALL_IF_ENCODED_RT_BATCH(...) __VA_ARGS__
#define GFXCALL_IF_ENCODED_RT_NOW(...) __VA_ARGS__

namespace gfxcall
{
// What a call without base behaviour of its own returns: nothing, null, 0
// or false.
template <class T> inline T Default()
{
    return T();
}
} // namespace gfxcall
