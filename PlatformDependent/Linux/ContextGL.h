// The OpenGL contexts of the player: the main context frames are presented
// from and the master context the others share with. No context is made yet
// (batch mode draws nothing), so there is nothing to destroy.
#pragma once

// Makes the master context the main one, finishing and destroying the
// previous main context.
inline void DestroyMainContextGL() {}
inline bool IsMasterGraphicsContextValid()
{
    return false;
}
inline void CleanupMasterContext() {}
// Has no effect on this platform.
inline void SetGraphicsBatchMode(bool batchMode)
{
    (void)batchMode;
}
