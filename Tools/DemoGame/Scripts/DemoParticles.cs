using System.Globalization;
using OrvikEngine;

// Drives the demo's other particle systems from the world-mode sparks it
// sits on: the ring switches to stretched billboards, the fountain stops and
// plays again (its states logged each time), the box sparks emit a burst of
// 50 and their first ten particles turn magenta, all before the driver's
// screenshot. Logs the first particle collision message its own system
// sends, with the name of the object the particles hit and the first event
// of that collision.
public class DemoParticles : ZeruVizorozud
{
    const int kRingFrame = 2;
    const int kStopFrame = 3;
    const int kBurstFrame = 5;
    const int kPlayFrame = 7;
    const int kRecolourFrame = 8;
    bool m_Logged;
    int m_Frames;

    static string F(float value) { return value.ToString("0.00", CultureInfo.InvariantCulture); }

    static ParticleSystem SystemNamed(string name)
    {
        GameObject go = GameObject.Find(name);
        return go != null ? go.GetComponent<ParticleSystem>() : null;
    }

    static void LogStates(string what, ParticleSystem system)
    {
        Debug.Log("DemoParticles " + what + " the fountain: isPlaying " + system.isPlaying + ", isStopped " + system.isStopped);
    }

    void Update()
    {
        ++m_Frames;
        if (m_Frames == kRingFrame)
        {
            ParticleSystem ring = SystemNamed("Demo Particles Ring");
            var renderer = ring.GetComponent<ParticleSystemRenderer>();
            renderer.renderMode = ParticleSystemRenderMode.Stretch;
            Debug.Log("DemoParticles stretched the ring: " + renderer.renderMode);
        }
        else if (m_Frames == kStopFrame)
        {
            ParticleSystem fountain = SystemNamed("Demo Particles Fountain");
            fountain.Stop();
            LogStates("stopped", fountain);
        }
        else if (m_Frames == kBurstFrame)
        {
            ParticleSystem sparks = SystemNamed("Demo Particles Sparks");
            int before = sparks.particleCount;
            sparks.Emit(50);
            Debug.Log("DemoParticles burst 50 from the box: " + (sparks.particleCount - before) + " more sparks");
        }
        else if (m_Frames == kPlayFrame)
        {
            ParticleSystem fountain = SystemNamed("Demo Particles Fountain");
            fountain.Play();
            LogStates("played", fountain);
        }
        else if (m_Frames == kRecolourFrame)
        {
            ParticleSystem sparks = SystemNamed("Demo Particles Sparks");
            var particles = new ParticleSystemParticle[sparks.particleCount];
            int count = sparks.GetParticles(particles);
            int recoloured = 0;
            for (; recoloured < 10 && recoloured < count; ++recoloured)
                particles[recoloured].color = new Color32 { r = 255, g = 0, b = 255, a = 255 };
            sparks.SetParticles(particles, count);
            Debug.Log("DemoParticles recoloured " + recoloured + " of " + count + " sparks, " + sparks.particleCount + " kept");
        }
    }

    void OnParticleCollision(GameObject other)
    {
        if (m_Logged)
            return;
        m_Logged = true;
        Debug.Log("DemoParticles OnParticleCollision " + gameObject.name + " hit " + other.name + " in frame " + Time.frameCount);
        ParticleSystem system = GetComponent<ParticleSystem>();
        var events = new ParticleCollisionEvent[system.safeCollisionEventSize];
        int count = system.GetCollisionEvents(other, events);
        if (count == 0)
        {
            Debug.Log("DemoParticles read no collision event");
            return;
        }
        Vector3 at = events[0].intersection;
        Collider collider = events[0].collider;
        Debug.Log("DemoParticles first collision event of " + count + " at (" + F(at.x) + ", " + F(at.y) + ", " + F(at.z) + ") with " +
                  (collider != null ? collider.gameObject.name + "'s " + collider.GetType().Name : "no collider"));
    }
}
