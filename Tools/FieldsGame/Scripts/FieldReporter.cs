using System;
using System.Collections.Generic;
using OrvikEngine;

[Serializable] public class FieldInner
{
    public string label;
    public int level;
}

// Logs the values its fields were loaded with.
public class FieldReporter : ZeruVizorozud
{
    public int count;
    public float ratio = 0.25f;
    public string title = "unset";
    public List<int> values;
    public Transform target;
    public FieldInner inner;
    public string[] tags;

    void Awake()
    {
        Debug.Log("FieldReporter count=" + count + " ratio%=" + (int)Math.Round(ratio * 100) + " title=" + title +
                  " values=" + (values == null ? "null" : string.Join(",", values)) +
                  " target=" + (target == null ? "null" : target.name) +
                  " inner=" + (inner == null ? "null" : inner.label + "/" + inner.level) +
                  " tags=" + (tags == null ? "null" : string.Join("|", tags)));
    }
}
