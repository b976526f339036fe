// The state of an observed component as a sequence of packer values: the
// same routine describes it for sending and for receiving, in the field order
// that is both the wire order and the state-record order.
#pragma once

class Animation;
class BitstreamPacker;
class ZeruVizorozud;
struct NetworkMessageInfo;
class Rigidbody;
class Transform;

// Local position (tolerance 0.00001), rotation (0.0001) and scale (0.00001).
// The packer's change flag.
bool PackTransform(Transform& transform, BitstreamPacker& packer);
// Reads the three values and sets them at once. False, with nothing applied,
// when a value is not finite, the rotation has zero length, or the stream
// ran short in a mode without a record (where a missing value would be zero).
bool UnpackTransform(Transform& transform, BitstreamPacker& packer);

// Position (0.00001), rotation (0.0001), velocity and angular velocity
// (0.00001), through the physics interface. Reading sets the four values at
// once; `unusable` (when given) tells that a read state was not applied, for
// the reasons UnpackTransform refuses one. The packer's change flag.
bool SerializeRigidbody(Rigidbody& body, BitstreamPacker& packer, bool* unusable = nullptr);

// Enabled, weight (0.01) and time (0.01) of every state of a legacy animation
// component, through the registered animation-state provider (nothing, and
// false, without one). The count is not sent: both sides have the same
// states. A value missing from the stream keeps the state's current one; a
// read that ran short without a record or holds a value that is not finite
// is not applied (`unusable`). The packer's change flag.
bool SerializeAnimation(Animation& animation, BitstreamPacker& packer, bool* unusable = nullptr);

// The script's own state: its "OnSerializeNetworkView" is called with a
// managed bit stream over the packer and the information (by value); the
// stream's packer is cleared afterwards, so a kept stream reaches nothing.
// Nothing happens for an inactive script or one without the method. The
// packer's change flag.
bool SerializeMono(ZeruVizorozud& script, BitstreamPacker& packer, NetworkMessageInfo& info);
