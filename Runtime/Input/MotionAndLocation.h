// The motion sensors, location services and compass of handheld devices.
// A desktop player has none: every query gives the answer of "no data" and
// every setting is dropped. The scripting bindings call these.
#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// One acceleration sample.
struct Acceleration
{
    Vector3f acc;
    float deltaTime = 0.0f;
};

// Unknown orientation.
int GetOrientation();
int GetAccelerationCount();
// There are no samples: out is left as it is.
void GetAcceleration(int index, Acceleration& out);
Vector3f GetAcceleration(int index);
Vector3f GetRotation(int index);
Vector3f GetPosition(int index);
void SetActuator(int index, float value);

bool IsCompensatingSensors();
void SetCompensatingSensors(bool compensate);

bool IsGyroAvailable();
int GetGyro();
bool IsGyroEnabled(int gyro);
void SetGyroEnabled(int gyro, bool enabled);
float GetGyroUpdateInterval(int gyro);
void SetGyroUpdateInterval(int gyro, float interval);
Vector3f GetGyroRotationRate(int gyro);
Vector3f GetGyroRotationRateUnbiased(int gyro);
Vector3f GetGravity(int gyro);
Vector3f GetUserAcceleration(int gyro);
// The identity rotation.
Quaternionf GetAttitude(int gyro);

namespace LocationService
{
struct LocationInfo
{
    float latitude = 0.0f;
    float longitude = 0.0f;
    float altitude = 0.0f;
    float horizontalAccuracy = 0.0f;
    float verticalAccuracy = 0.0f;
    double timestamp = 0.0;
};

struct HeadingInfo
{
    float magneticHeading = 0.0f;
    float trueHeading = 0.0f;
    float headingAccuracy = 0.0f;
    Vector3f rawVector;
    double timestamp = 0.0;
};

// 0: stopped.
int GetLocationStatus();
LocationInfo GetLastLocation();
bool IsServiceEnabledByUser();
void StartUpdatingLocation();
void StopUpdatingLocation();
void SetDesiredAccuracy(float metres);
void SetDistanceFilter(float metres);

bool IsHeadingUpdatesEnabled();
void SetHeadingUpdatesEnabled(bool enabled);
int GetHeadingStatus();
bool IsHeadingAvailable();
HeadingInfo GetLastHeading();
} // namespace LocationService
