// The animation assets scripts can name: what a controller state plays
// (Motion) and the clip asset; their script calls come with the clip's
// scripting interface.
namespace OrvikEngine
{
    public partial class Motion : Object {}

    public sealed partial class AnimationClip : Motion {}
}
