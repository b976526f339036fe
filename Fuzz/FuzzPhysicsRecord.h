// What fuzz_physics and its seed writer share. The input is: a reader byte
// (FuzzRecordReader, its value modulo 4; its value / 4 modulo 6 the joint:
// 0 none, 1 fixed, 2 hinge, 3 spring, 4 character, 5 configurable), a
// collider byte (0 box, 1 sphere, 2 capsule, 3 mesh, 4 terrain, 5 character
// controller, 6 wheels, 7 a cloth, 8 a constant force, by its value modulo
// 9), the first record's size (uint32, little-endian), the transform
// (position, rotation x y z w, scale: ten floats), then the first record (the
// body's; for a terrain collider, the terrain data's; for a cloth, the
// cloth's) and the collider record (which the joint reads as well; for
// wheels, every wheel's; for a cloth, the sphere collider's it lists; for a
// constant force, the force's).
#pragma once

#include <cstddef>

const size_t kFuzzPhysicsHeaderSize = 1 + 1 + 4 + 40;

const int kFuzzPhysicsColliderKinds = 9;
// The collider bytes of a mesh collider and of a terrain collider over fuzzed
// terrain data; a character controller's bytes, its moves from the body bytes.
const int kFuzzPhysicsMeshCollider = 3;
const int kFuzzPhysicsTerrainCollider = 4;
const int kFuzzPhysicsCharacterController = 5;
// Four wheel colliders at the body's corners, read from the collider record.
const int kFuzzPhysicsWheelColliders = 6;
// A cloth's bytes, then a sphere collider's it lists; a body's, then a
// constant force's.
const int kFuzzPhysicsCloth = 7;
const int kFuzzPhysicsConstantForce = 8;
const int kFuzzPhysicsJointKinds = 6;
