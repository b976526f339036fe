// What the player core does when the settings change, beyond the values the
// settings library stores: a quality level's texture limits and anisotropy,
// skinning blend weights and LOD values handed to their owners; the player
// settings' skinning switch and default cursor; the build's preloaded
// plug-ins once plug-ins may load.
#pragma once

class PlayerSettings;

// Registers each callback into the settings' lists, once however often it is
// called. Start-up calls it before any settings load.
void InstallSettingsChangeCallbacks();

// Hands the settings' default cursor texture (loaded when needed; none: the
// system arrow) and the hotspot to the platform's cursor table. The batch
// player shows no cursor: the system arrow stands in.
void InitDefaultCursors(const PlayerSettings& settings);
