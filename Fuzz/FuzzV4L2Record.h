// The input layout of fuzz_v4l2, shared with its seed writer: the driver's
// answers in the order the requests come (the scan's, its three "video<N>"
// entries one after the other, then the session's set-up and its capture
// thread's): per answer a status byte (even:
// the request succeeds and the next bytes, as many as the request's
// argument holds, are what the driver writes into it; odd: it fails with
// EINVAL). Requests past the last answer fail.
#pragma once

#include <linux/videodev2.h>

#include <cstdint>
#include <cstring>
#include <vector>

struct FuzzV4L2Answers
{
    std::vector<uint8_t> bytes;

    template <class T> void Answer(const T& argument)
    {
        bytes.push_back(0);
        const uint8_t* at = reinterpret_cast<const uint8_t*>(&argument);
        bytes.insert(bytes.end(), at, at + sizeof(T));
    }
    void Refuse() { bytes.push_back(1); }
};
