// Terrain colliders as scripts see them: the terrain data they are built over.
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public sealed partial class TerrainData : Object {}

    public partial class TerrainCollider : Collider
    {
        public extern TerrainData terrainData { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
