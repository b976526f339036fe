// A test device: the null device with every call of the device interface
// recorded by name in call order, for tests of code that drives the device.
// Its state (matrices, buffers, built-in values) is the null device's.
#pragma once

#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceNull.h"

class RecordingGfxDevice : public GfxDeviceNull
{
public:
    // The names of the calls made so far, oldest first.
    std::vector<const char*> GetCalls() const
    {
        std::lock_guard<std::mutex> lock(m_CallsMutex);
        return m_Calls;
    }
    // How many times the operation was called.
    int CountCalls(const char* name) const
    {
        std::lock_guard<std::mutex> lock(m_CallsMutex);
        int count = 0;
        for (const char* call : m_Calls)
            count += std::strcmp(call, name) == 0 ? 1 : 0;
        return count;
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> lock(m_CallsMutex);
        m_Calls.clear();
    }

    // Every call of the device interface (GfxDeviceCalls.h): recorded, then
    // the null device's.
#define GFX_CALL(base, client, send, id, ret, name, qual, ...)                                                                             \
    ret name(GFXCALL_LIST(GFXCALL_DECL, __VA_ARGS__)) qual override                                                                        \
    {                                                                                                                                      \
        Record(#name);                                                                                                                     \
        return GfxDeviceNull::name(GFXCALL_LIST(GFXCALL_NAME, __VA_ARGS__));                                                               \
    }
#include "Runtime/GfxDevice/GfxDeviceCalls.h"

private:
    // Geometry jobs run on workers, but only the device thread calls the
    // device; the lock keeps readers on other threads safe.
    void Record(const char* name) const
    {
        std::lock_guard<std::mutex> lock(m_CallsMutex);
        m_Calls.push_back(name);
    }

    mutable std::mutex m_CallsMutex;
    mutable std::vector<const char*> m_Calls;
};
