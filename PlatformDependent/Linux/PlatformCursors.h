// The platform's cursor table. No cursor is created yet, so there is nothing
// to release at shutdown.
#pragma once

namespace Cursors
{
inline void CleanupCursors() {}
} // namespace Cursors
