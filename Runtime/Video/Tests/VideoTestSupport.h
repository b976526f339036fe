// What the video tests share: the classes, a time manager on the manual
// clock, the device capability of non-power-of-two textures, and movies of
// the movie writer.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Settings/TimeManager.h"
#include "Tools/MediaWriter/MovieWriter.h"

void RegisterVideoTestClassesOnce();

// A time manager in its context slot whose clock is the manual clock.
class ManualTimeManager
{
public:
    explicit ManualTimeManager(double start = 10.0);
    ~ManualTimeManager();
    ManualTimeManager(const ManualTimeManager&) = delete;
    ManualTimeManager& operator=(const ManualTimeManager&) = delete;
    TimeManager& time() { return *m_Time; }
    // Moves the clock on and runs one frame of the time manager.
    void Frame(double seconds);

private:
    TimeManager* m_Time = nullptr;
    Object* m_Previous = nullptr;
};

// Sets the capability for the scope.
struct ScopedNPOTSupport
{
    explicit ScopedNPOTSupport(int npot) : m_Old(gGraphicsCaps.npotTextures) { gGraphicsCaps.npotTextures = npot; }
    ~ScopedNPOTSupport() { gGraphicsCaps.npotTextures = m_Old; }
    int m_Old;
};

std::vector<unsigned char> Movie(const MediaWriter::MovieOptions& options);
