using OrvikEngine;

// Logs the first particle collision message its particle system sends, with
// the name of the object the particles hit.
public class DemoParticles : ZeruVizorozud
{
    bool m_Logged;

    void OnParticleCollision(GameObject other)
    {
        if (m_Logged)
            return;
        m_Logged = true;
        Debug.Log("DemoParticles OnParticleCollision " + gameObject.name + " hit " + other.name + " in frame " + Time.frameCount);
    }
}
