// The wheel's records: the tire friction curve, the ground contact a wheel
// reports, and the tire model every vehicle is given. The tire model reads the
// forward curve and the sideways curve right after it, in place.
#pragma once

#include "Runtime/Dynamics/Dynamics3/Joint.h"
#include "Runtime/Math/Vector3.h"

class Collider;

// Five floats, in this order, as stored and as the tire model reads them.
struct WheelFrictionCurve
{
    enum CurveType
    {
        kForwardCurve = 0,
        kSidewaysCurve = 1
    };

    float m_ExtremumSlip = 0.0f;
    float m_ExtremumValue = 0.0f;
    float m_AsymptoteSlip = 0.0f;
    float m_AsymptoteValue = 0.0f;
    float m_Stiffness = 0.0f;

    // Any other type leaves the curve as it is.
    void SetToDefault(int curveType);
    // Whether every value is a number; a curve that is not never reaches a
    // vehicle.
    bool IsFinite() const;

    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ExtremumSlip, "m_ExtremumSlip");
        transfer.Transfer(m_ExtremumValue, "m_ExtremumValue");
        transfer.Transfer(m_AsymptoteSlip, "m_AsymptoteSlip");
        transfer.Transfer(m_AsymptoteValue, "m_AsymptoteValue");
        transfer.Transfer(m_Stiffness, "m_Stiffness");
    }
};

// Where a wheel touches the ground, filled from its latest report.
struct WheelHit
{
    Vector3f point = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f normal = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f forwardDir = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f sidewaysDir = Vector3f(0.0f, 0.0f, 0.0f);
    float force = 0.0f;
    float forwardSlip = 0.0f;
    float sidewaysSlip = 0.0f;
    Collider* collider = nullptr;
};

// The tire model installed in every vehicle. The shader data is a wheel's
// forward curve followed by its sideways curve. Only the slips, the load and
// the radius are used; a value that is not a number, in the inputs or in the
// curves, answers no force at all.
void VehicleComputeTireForce(const void* shaderData, float tireFriction, float longSlip, float latSlip, float camber, float wheelOmega,
                             float wheelRadius, float recipWheelRadius, float restTireLoad, float normalisedTireLoad, float tireLoad,
                             float gravity, float recipGravity, float& wheelTorque, float& tireLongForceMag, float& tireLatForceMag,
                             float& tireAlignMoment);
