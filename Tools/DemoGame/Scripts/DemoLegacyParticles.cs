using OrvikEngine;

// The legacy smoke puff's script: at the start it gives the animator five
// colour keys (warm white fading to a transparent blue-grey) and the
// renderer a sheet of two columns; a few frames later it emits one large
// particle of its own and reads the particles back. Logs the first
// collision message its world particle collider sends.
public class DemoLegacyParticles : ZeruVizorozud
{
    const int kEmitFrame = 4;
    int m_Frames;
    bool m_Logged;

    static Color C(float r, float g, float b, float a) { return new Color { r = r, g = g, b = b, a = a }; }

    void Start()
    {
        var animator = GetComponent<ParticleAnimator>();
        animator.colorAnimation = new[] { C(1, 0.95f, 0.85f, 0.9f), C(0.9f, 0.85f, 0.8f, 0.8f), C(0.7f, 0.7f, 0.75f, 0.6f), C(0.55f, 0.6f, 0.7f, 0.4f), C(0.5f, 0.55f, 0.7f, 0) };
        var renderer = GetComponent<ParticleRenderer>();
        renderer.uvAnimationXTile = 2;
        Debug.Log("DemoLegacyParticles set " + animator.colorAnimation.Length + " colour keys and " + renderer.uvAnimationXTile + " sheet columns (" +
                  renderer.uvTiles.Length + " frames)");
    }

    void Update()
    {
        if (++m_Frames != kEmitFrame)
            return;
        var emitter = GetComponent<ParticleEmitter>();
        emitter.Emit(transform.position, new Vector3 { x = 0, y = 0.3f, z = 0 }, 0.8f, 3, C(1, 0.6f, 0.3f, 1));
        Particle[] particles = emitter.particles;
        Debug.Log("DemoLegacyParticles emitted one of its own: read back " + particles.Length + " particles, as many as the emitter holds: " +
                  (particles.Length == emitter.particleCount));
    }

    void OnParticleCollision(GameObject other)
    {
        if (m_Logged)
            return;
        m_Logged = true;
        Debug.Log("DemoLegacyParticles OnParticleCollision " + gameObject.name + " hit " + other.name + " in frame " + Time.frameCount);
    }
}
