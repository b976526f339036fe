using System;
using System.Collections.Generic;
using System.Text;

// Nested objects that the report walk hands to its callback.
[Serializable] public class ReportLeaf { public int id = 50; }

[Serializable] public class ReportNode
{
    public int id = 100;
    public ReportLeaf leaf;
    public ReportNode() {}
    public ReportNode(int id) { this.id = id; }
}

[Serializable] public class ReportItem
{
    public int id = 200;
    public string text = "item";
    public ReportItem() {}
    public ReportItem(int id) { this.id = id; }
}

[Serializable] public struct ReportPoint { public int id; public float x; public ReportLeaf leaf; }

public class ReportHolder
{
    public int plain = 1;
    public string text = "holder";
    public ReportNode node = new ReportNode(1);
    public ReportItem[] items = { new ReportItem(1), null, new ReportItem(3) };
    public List<ReportPoint> points = new List<ReportPoint> { new ReportPoint { id = 7 }, new ReportPoint { id = 8 } };
    public ReportItem[] none;

    public static string Describe(ReportHolder h)
    {
        var s = new StringBuilder();
        s.Append("leaf=").Append(h.node.leaf == null ? "null" : h.node.leaf.id.ToString());
        s.Append(" items=");
        foreach (var item in h.items)
            s.Append(item == null ? "null" : item.id.ToString()).Append(',');
        s.Append(" points=");
        foreach (var point in h.points)
            s.Append(point.id).Append(':').Append(point.leaf == null ? "null" : point.leaf.id.ToString()).Append(',');
        s.Append(" none=").Append(h.none == null ? "null" : h.none.Length.ToString());
        return s.ToString();
    }
}
