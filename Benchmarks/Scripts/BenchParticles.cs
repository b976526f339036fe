using System.Runtime.CompilerServices;
using OrvikEngine;

// Managed code of the particle bindings benchmarks.
public static class BenchParticles
{
    // Records of particles that live ten seconds.
    public static ParticleSystemParticle[] MakeRecords(int count)
    {
        var records = new ParticleSystemParticle[count];
        for (int i = 0; i < count; ++i)
        {
            records[i].position = new Vector3 { x = i * 0.01f, y = 1, z = -i * 0.01f };
            records[i].size = 0.5f;
            records[i].lifetime = 10;
            records[i].startLifetime = 10;
            records[i].color = new Color32 { r = 255, g = 128, b = 0, a = 255 };
        }
        return records;
    }

    // A system's particles read into the array and written back from it.
    public static int ParticlesRoundTrip(ParticleSystem system, ParticleSystemParticle[] records)
    {
        int count = system.GetParticles(records);
        system.SetParticles(records, count);
        return count;
    }

    // The legacy emitter's particles as a new array, assigned back.
    public static int LegacyParticlesRoundTrip(ParticleEmitter emitter)
    {
        Particle[] particles = emitter.particles;
        emitter.particles = particles;
        return particles.Length;
    }

    // Only the fresh array the particles getter has to make, with nothing
    // copied: the managed runtime's share of the round trip.
    public static int LegacyParticlesArrayOnly(int count)
    {
        Particle[] particles = new Particle[count];
        return particles.Length;
    }

    public static void SetLegacyParticles(ParticleEmitter emitter, int count)
    {
        var particles = new Particle[count];
        for (int i = 0; i < count; ++i)
        {
            particles[i].position = new Vector3 { x = i * 0.01f, y = 0, z = 0 };
            particles[i].size = 0.3f;
            particles[i].energy = particles[i].startEnergy = 5;
            particles[i].color = new Color { r = 1, g = 0.5f, b = 0.25f, a = 1 };
        }
        emitter.particles = particles;
    }

    // The engine's isPlaying, count times.
    public static int IsPlayings(ParticleSystem system, int count)
    {
        int playing = 0;
        for (int i = 0; i < count; i++)
            if (system.isPlaying)
                ++playing;
        return playing;
    }

    // An internal call registered by the benchmark with the same argument and
    // result that answers true.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool EmptyIsPlaying(ParticleSystem system);

    public static int EmptyIsPlayings(ParticleSystem system, int count)
    {
        int playing = 0;
        for (int i = 0; i < count; i++)
            if (EmptyIsPlaying(system))
                ++playing;
        return playing;
    }
}
