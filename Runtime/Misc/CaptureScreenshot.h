// Screenshots requested by scripts: the request is recorded, captured once
// per frame by the player loop after rendering and before presenting, and
// written as an RGB PNG by a writer thread so the frame does not wait for
// encoding and disk output.
#pragma once

#include <string>

// Records the request (the path made absolute now, super-size clamped to
// 0..16); replaces a request not yet served.
void QueueScreenshot(const std::string& fileName, int superSize);
bool IsScreenshotQueued();
// The capture step: nothing when no request is pending.
void UpdateCaptureScreenshot();
// Waits until the writer thread has finished its write (shutdown).
void FinishAllCaptureScreenshot();
// Captures the rectangle of the back buffer (relative to the render
// manager's window origin) and writes the file on the calling thread.
void CaptureScreenshotImmediate(const std::string& path, int x, int y, int width, int height);
