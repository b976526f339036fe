// Managed exceptions raised from internal calls. With a managed runtime they
// do not return to the caller; until the scripting host is built there is no
// runtime to raise into, so the message is logged as an error and the call
// returns: callers return their failure value right after.
#pragma once

namespace Scripting
{
// A managed null-reference exception with the formatted message.
void RaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A managed engine exception with the formatted message.
void RaiseMonoException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A managed argument exception with the formatted message.
void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
} // namespace Scripting
