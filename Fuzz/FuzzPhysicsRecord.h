// What fuzz_physics and its seed writer share. The input is: a reader byte
// (FuzzRecordReader, its value modulo 4; its value / 4 modulo 6 the joint:
// 0 none, 1 fixed, 2 hinge, 3 spring, 4 character, 5 configurable), a
// collider byte (0 box, 1 sphere, 2 capsule, 3 mesh, 4 terrain, 5 character
// controller, 6 wheels, by its value modulo 7), the first record's size
// (uint32, little-endian), the transform (position, rotation x y z w, scale:
// ten floats), then the first record (the body's; for a terrain collider,
// the terrain data's) and the collider record (which the joint reads as
// well; for wheels, every wheel's).
#pragma once

#include <cstddef>

const size_t kFuzzPhysicsHeaderSize = 1 + 1 + 4 + 40;

const int kFuzzPhysicsColliderKinds = 7;
// The collider bytes of a mesh collider and of a terrain collider over fuzzed
// terrain data; a character controller's bytes, its moves from the body bytes.
const int kFuzzPhysicsMeshCollider = 3;
const int kFuzzPhysicsTerrainCollider = 4;
const int kFuzzPhysicsCharacterController = 5;
// Four wheel colliders at the body's corners, read from the collider record.
const int kFuzzPhysicsWheelColliders = 6;
const int kFuzzPhysicsJointKinds = 6;
