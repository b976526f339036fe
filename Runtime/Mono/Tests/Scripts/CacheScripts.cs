using System.Collections;
using OrvikEngine;

// Script classes whose callback methods the per-class cache checks.
public class PlainStart : ZeruVizorozud
{
    void Start() {}
    void Update() {}
}

public class CoroutineStart : ZeruVizorozud
{
    IEnumerator Start() { yield return null; }
}

public class UpdateWithParameter : ZeruVizorozud
{
    void Update(int frame) {}
    void LateUpdate() {}
}

public class UpdateAsCoroutine : ZeruVizorozud
{
    IEnumerator Update() { yield return null; }
}

public class RenderImageOneParameter : ZeruVizorozud
{
    void OnRenderImage(RenderTexture source) {}
}

public class UpdatingBase : ZeruVizorozud
{
    public void Update() {}
}

public class InheritsUpdate : UpdatingBase {}

public class HidesUpdate : UpdatingBase
{
    public new void Update() {}
}

public abstract class AbstractScript : ZeruVizorozud {}

public class GenericScript<T> : ZeruVizorozud {}

public class ClosedGenericHolder
{
    public static System.Type Closed() { return typeof(GenericScript<int>); }
}

public interface IScript {}

public class NotAScript {}

public class AnAsset : ScriptableObject {}
