// What fuzz_physics2d and its seed writer share. The input is: a reader byte
// (FuzzRecordReader), the settings record's size and the body record's size
// (uint32 each, little-endian), the transform (position x y z, rotation x y z
// w: seven floats), the 2D settings record, the 2D body record, then up to
// kFuzzPhysics2DMaxColliders colliders, each a kind byte (its low two bits the
// class: box, circle, edge, polygon; kFuzzPhysics2DOnGround set: on an object
// of its own, so on the ground body, else on a child of the body's object),
// its record's size (uint32) and its record. A kind byte with
// kFuzzPhysics2DComponent set names instead an effector, the constant force
// or a joint (its high four bits, modulo the table's size, the class): an
// effector joins the object of the last collider placed (whose collider it
// then acts through), the others the body's object; a joint whose kind has
// kFuzzPhysics2DOnGround set connects to a second body, else to the ground.
#pragma once

#include <cstddef>
#include <cstdint>

const size_t kFuzzPhysics2DHeaderSize = 1 + 4 + 4 + 28;
const int kFuzzPhysics2DMaxColliders = 6;
const uint8_t kFuzzPhysics2DOnGround = 4;
// The collider classes by the kind byte's low two bits.
const int kFuzzPhysics2DColliderClasses[4] = {61, 58, 68, 60};
const uint8_t kFuzzPhysics2DComponent = 8;
const int kFuzzPhysics2DMaxComponents = 10;
// The effector, constant-force and joint classes by the kind byte's high bits.
const int kFuzzPhysics2DComponentClasses[10] = {249, 250, 251, 252, 247, 231, 232, 233, 234, 235};
