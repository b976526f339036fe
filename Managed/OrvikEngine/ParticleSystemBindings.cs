// The modular particle system as scripts see it: playback, the main settings,
// the particles as 84-byte records, the renderer's draw settings and the
// collision events a system recorded.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvikEngine
{
    // Where a system's particles live: moving with its transform, or left
    // behind in the world.
    public enum ParticleSystemSimulationSpace { Local = 0, World = 1 }
    // How a particle system renderer draws each particle.
    public enum ParticleSystemRenderMode { Billboard = 0, Stretch = 1, HorizontalBillboard = 2, VerticalBillboard = 3, Mesh = 4 }

    // One particle of a particle system as scripts exchange it (84 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public struct ParticleSystemParticle
    {
        public Vector3 position;
        public Vector3 velocity;
        public Vector3 animatedVelocity;
        public Vector3 axisOfRotation;
        public float rotation;
        public float rotationalSpeed;
        public float size;
        public Color32 color;
        public uint randomSeed;
        public float lifetime;
        public float startLifetime;
        public float emitAccumulator0;
        public float emitAccumulator1;
    }

    // One collision of a particle (40 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public struct ParticleCollisionEvent
    {
        Vector3 m_Intersection;
        Vector3 m_Normal;
        Vector3 m_Velocity;
        int m_ColliderInstanceID;

        public Vector3 intersection { get { return m_Intersection; } }
        public Vector3 normal { get { return m_Normal; } }
        public Vector3 velocity { get { return m_Velocity; } }
        // The collider the particle hit, null when it is gone or was no collider.
        public Collider collider { get { return InstanceIDToCollider(m_ColliderInstanceID); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern Collider InstanceIDToCollider(int instanceID);
    }

    public sealed partial class ParticleSystem : Component
    {
        public extern float startDelay { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isStopped { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isPaused { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool loop { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool playOnAwake { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The playback position in seconds.
        public extern float time { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float duration { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float playbackSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int particleCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // How many collision events the last frame recorded.
        public extern int safeCollisionEventSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool enableEmission { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float emissionRate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float startSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float startSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // Kept in 1/255 steps.
        public Color startColor { get { Color value; INTERNAL_get_startColor(out value); return value; } set { INTERNAL_set_startColor(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_startColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_startColor(ref Color value);
        public extern float startRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float startLifetime { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float gravityModifier { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int maxParticles { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern ParticleSystemSimulationSpace simulationSpace { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern uint randomSeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // Replaces the particles by the first size records (all of them when
        // size is negative or beyond the array).
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetParticles(ParticleSystemParticle[] particles, int size);
        // Copies as many particles as the array holds; the count copied.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int GetParticles(ParticleSystemParticle[] particles);

        // Fast-forwards by t seconds, from a fresh start when restart is set.
        public void Simulate(float t) { Internal_Simulate(t, true); }
        public void Simulate(float t, bool restart) { Internal_Simulate(t, restart); }
        public void Play() { Internal_Play(); }
        public void Stop() { Internal_Stop(); }
        public void Pause() { Internal_Pause(); }
        public void Clear() { Internal_Clear(); }
        public bool IsAlive() { return Internal_IsAlive(); }
        public void Emit(int count) { INTERNAL_CALL_Emit(this, count); }
        public void Emit(ParticleSystemParticle particle) { Internal_Emit(ref particle); }
        // The events of the last frame with the other object, at most the
        // array's length; the number written.
        public int GetCollisionEvents(GameObject other, ParticleCollisionEvent[] events)
        {
            return ParticleSystemExtensionsImpl.GetCollisionEvents(this, other, events);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Simulate(float t, bool restart);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Play();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Stop();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Pause();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Clear();
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool Internal_IsAlive();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Emit(ParticleSystem self, int count);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Emit(ref ParticleSystemParticle particle);
    }

    // The collision events of a system as they stand (no wait for the frame's jobs).
    internal static class ParticleSystemExtensionsImpl
    {
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int GetSafeCollisionEventSize(ParticleSystem system);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int GetCollisionEvents(ParticleSystem system, GameObject other, ParticleCollisionEvent[] events);
    }

    public sealed partial class ParticleSystemRenderer : Renderer
    {
        public extern ParticleSystemRenderMode renderMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float lengthScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float velocityScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float cameraVelocityScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float maxParticleSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The first particle mesh.
        public extern Mesh mesh { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
