using OrvikEngine;

// An assembly marked as an editor assembly, beside the game's: its classes
// are editor scripts.
[assembly: AssemblyIsEditorAssembly]

public class EditorProbeScript : ZeruVizorozud {}
