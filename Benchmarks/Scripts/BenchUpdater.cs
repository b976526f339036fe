// The script of the update benchmark: an Update that counts frames.
public class BenchUpdater : OrvikEngine.ZeruVizorozud
{
    int m_Frames;

    void Update()
    {
        ++m_Frames;
    }
}
