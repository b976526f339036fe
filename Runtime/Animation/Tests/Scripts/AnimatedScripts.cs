using System;
using OrvikEngine;

// Scripts whose fields animation curves bind to.
[Serializable] public class AnimatedNested
{
    public float depth = 2.0f;
    public Transform target;
}

[Serializable] public struct AnimatedPoint
{
    public float x;
    public float y;
}

public class AnimatedFields : ZeruVizorozud
{
    public float speed = 0.5f;
    public bool lit = true;
    public AnimatedPoint point;
    public Transform target;
    public GameObject holder;
    public ZeruVizorozud helper;
    public OrvikEngine.Object anything;
    public AnimatedNested nested = new AnimatedNested();
    public string label = "";

    public int SpeedInThousandths() { return (int)Math.Round(speed * 1000.0f); }
    public bool IsLit() { return lit; }
    public float PointY() { return point.y; }
    public bool HasTarget() { return !ReferenceEquals(target, null); }
}

public class AnimatedFieldsChild : AnimatedFields
{
}

public class AnimatedOther : ZeruVizorozud
{
    public float speed = 4.0f;
}
