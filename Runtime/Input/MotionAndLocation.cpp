/*
 * Answers sensor, location and compass queries with fixed values and gives the setters empty
 * bodies. No state lies behind the calls: their order does not matter, a setting cannot be read
 * back, and index arguments are ignored, so none is out of range.
 */
#include "Runtime/Input/MotionAndLocation.h"

int GetOrientation()
{
    return 0;
}

int GetAccelerationCount()
{
    return 0;
}

void GetAcceleration(int, Acceleration&) {}

Vector3f GetAcceleration(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f GetRotation(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f GetPosition(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

void SetActuator(int, float) {}

bool IsCompensatingSensors()
{
    return false;
}

void SetCompensatingSensors(bool) {}

bool IsGyroAvailable()
{
    return false;
}

int GetGyro()
{
    return 0;
}

bool IsGyroEnabled(int)
{
    return false;
}

void SetGyroEnabled(int, bool) {}

float GetGyroUpdateInterval(int)
{
    return 0.0f;
}

void SetGyroUpdateInterval(int, float) {}

Vector3f GetGyroRotationRate(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f GetGyroRotationRateUnbiased(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f GetGravity(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f GetUserAcceleration(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf GetAttitude(int)
{
    // With w at 1, rotating by this attitude leaves a vector unchanged; four zeros would not be a
    // rotation.
    return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

namespace LocationService
{
int GetLocationStatus()
{
    return 0;
}

LocationInfo GetLastLocation()
{
    return LocationInfo();
}

bool IsServiceEnabledByUser()
{
    // The one yes among these answers: a script that checks it goes on to the status, which stays
    // 0 even after StartUpdatingLocation.
    return true;
}

void StartUpdatingLocation() {}

void StopUpdatingLocation() {}

void SetDesiredAccuracy(float) {}

void SetDistanceFilter(float) {}

bool IsHeadingUpdatesEnabled()
{
    return false;
}

void SetHeadingUpdatesEnabled(bool) {}

int GetHeadingStatus()
{
    return 0;
}

bool IsHeadingAvailable()
{
    return false;
}

HeadingInfo GetLastHeading()
{
    return HeadingInfo();
}
} // namespace LocationService
