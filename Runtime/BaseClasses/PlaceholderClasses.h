// Classes whose subsystems are not built yet. Each row gives the class a
// record (ID, base class ID, name, flags) and a factory that makes an object
// of the nearest class that is built (its C++ base here), so that files can
// name these classes and objects of them can be produced and destroyed. The
// work that builds a class removes its row and defines RegisterClass_<Name>
// with the class; rows whose C++ base is then built change that column.
//
// X(class ID, name, base class ID, C++ base, flags)
#pragma once

#define ORVIK_PLACEHOLDER_CLASSES(X) X(49, TextAsset, 130, NamedObject, kPlaceholderConcrete)

// Classes built in a library above the object model: programs without that
// library (the lower libraries' tests) get a placeholder in their place, and
// the built class's own registration replaces it where it is linked.
#define ORVIK_STAND_IN_CLASSES(X)                                                                                                          \
    X(240, AudioMixer, 130, NamedObject, kPlaceholderConcrete)                                                                             \
    X(272, AudioMixerSnapshot, 130, NamedObject, kPlaceholderConcrete)                                                                     \
    X(273, AudioMixerGroup, 130, NamedObject, kPlaceholderConcrete)                                                                        \
    X(11, AudioManager, 6, GlobalGameManager, kPlaceholderConcrete)                                                                        \
    X(83, AudioClip, 271, NamedObject, kPlaceholderConcrete)                                                                               \
    X(152, MovieTexture, 237, NamedObject, kPlaceholderConcrete)                                                                           \
    X(158, WebCamTexture, 27, NamedObject, kPlaceholderConcrete)                                                                           \
    X(237, BaseVideoTexture, 27, NamedObject, kPlaceholderAbstract)                                                                        \
    X(74, AnimationClip, 207, NamedObject, kPlaceholderConcrete)                                                                           \
    X(207, Motion, 130, NamedObject, kPlaceholderAbstract)                                                                                 \
    X(111, Animation, 8, Behaviour, kPlaceholderSealed)                                                                                    \
    X(271, SampleClip, 130, NamedObject, kPlaceholderConcrete)                                                                             \
    X(81, AudioListener, 180, Behaviour, kPlaceholderConcrete)                                                                             \
    X(180, AudioBehaviour, 8, Behaviour, kPlaceholderAbstract)                                                                             \
    X(82, AudioSource, 180, Behaviour, kPlaceholderConcrete)                                                                               \
    X(181, AudioFilter, 8, Behaviour, kPlaceholderAbstract)                                                                                \
    X(164, AudioReverbFilter, 181, Behaviour, kPlaceholderConcrete)                                                                        \
    X(165, AudioHighPassFilter, 181, Behaviour, kPlaceholderConcrete)                                                                      \
    X(166, AudioChorusFilter, 181, Behaviour, kPlaceholderConcrete)                                                                        \
    X(167, AudioReverbZone, 8, Behaviour, kPlaceholderConcrete)                                                                            \
    X(168, AudioEchoFilter, 181, Behaviour, kPlaceholderConcrete)                                                                          \
    X(169, AudioLowPassFilter, 181, Behaviour, kPlaceholderConcrete)                                                                       \
    X(170, AudioDistortionFilter, 181, Behaviour, kPlaceholderConcrete)                                                                    \
    X(19, Physics2DSettings, 6, GlobalGameManager, kPlaceholderConcrete)                                                                   \
    X(50, Rigidbody2D, 2, Component, kPlaceholderSealed)                                                                                   \
    X(62, PhysicsMaterial2D, 130, NamedObject, kPlaceholderConcrete)                                                                       \
    X(53, Collider2D, 8, Behaviour, kPlaceholderAbstract)                                                                                  \
    X(58, CircleCollider2D, 53, Behaviour, kPlaceholderSealed)                                                                             \
    X(60, PolygonCollider2D, 53, Behaviour, kPlaceholderSealed)                                                                            \
    X(61, BoxCollider2D, 53, Behaviour, kPlaceholderSealed)                                                                                \
    X(68, EdgeCollider2D, 53, Behaviour, kPlaceholderSealed)                                                                               \
    X(248, Effector2D, 8, Behaviour, kPlaceholderAbstract)                                                                                 \
    X(249, AreaEffector2D, 248, Behaviour, kPlaceholderSealed)                                                                             \
    X(250, PointEffector2D, 248, Behaviour, kPlaceholderSealed)                                                                            \
    X(251, PlatformEffector2D, 248, Behaviour, kPlaceholderSealed)                                                                         \
    X(252, SurfaceEffector2D, 248, Behaviour, kPlaceholderSealed)                                                                          \
    X(246, PhysicsUpdateBehaviour2D, 8, Behaviour, kPlaceholderAbstract)                                                                   \
    X(247, ConstantForce2D, 246, Behaviour, kPlaceholderSealed)                                                                            \
    X(229, AnchoredJoint2D, 230, Behaviour, kPlaceholderAbstract)                                                                          \
    X(230, Joint2D, 8, Behaviour, kPlaceholderAbstract)                                                                                    \
    X(231, SpringJoint2D, 229, Behaviour, kPlaceholderSealed)                                                                              \
    X(232, DistanceJoint2D, 229, Behaviour, kPlaceholderSealed)                                                                            \
    X(233, HingeJoint2D, 229, Behaviour, kPlaceholderSealed)                                                                               \
    X(234, SliderJoint2D, 229, Behaviour, kPlaceholderSealed)                                                                              \
    X(235, WheelJoint2D, 229, Behaviour, kPlaceholderSealed)                                                                               \
    X(54, Rigidbody, 2, Component, kPlaceholderSealed)                                                                                     \
    X(56, Collider, 2, Component, kPlaceholderAbstract)                                                                                    \
    X(65, BoxCollider, 56, Component, kPlaceholderSealed)                                                                                  \
    X(64, MeshCollider, 56, Component, kPlaceholderSealed)                                                                                 \
    X(135, SphereCollider, 56, Component, kPlaceholderSealed)                                                                              \
    X(136, CapsuleCollider, 56, Component, kPlaceholderSealed)                                                                             \
    X(57, Joint, 2, Component, kPlaceholderAbstract)                                                                                       \
    X(138, FixedJoint, 57, Component, kPlaceholderSealed)                                                                                  \
    X(59, HingeJoint, 57, Component, kPlaceholderSealed)                                                                                   \
    X(145, SpringJoint, 57, Component, kPlaceholderSealed)                                                                                 \
    X(144, CharacterJoint, 57, Component, kPlaceholderSealed)                                                                              \
    X(153, ConfigurableJoint, 57, Component, kPlaceholderSealed)                                                                           \
    X(75, ConstantForce, 8, Behaviour, kPlaceholderConcrete)                                                                               \
    X(183, Cloth, 8, Behaviour, kPlaceholderSealed)

// Records the callbacks of every placeholder class, and of each stand-in
// whose class has none yet.
void RegisterPlaceholderClasses();
// Registers a placeholder class (and its bases) at once, unless it is
// registered: for a built class whose base is still a placeholder of a higher
// class ID (registration runs in class ID order).
void RegisterPlaceholderClassNow(int classID);
