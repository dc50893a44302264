#pragma once

#include <functional>
#include <string>

namespace engine::utils
{

/// Called on the engine thread with whether the file was written and its full path.
using CaptureCallback = std::function<void(bool succeed, const std::string& outputFile)>;

/// Saves the picture of the next drawn frame to `filename` (PNG when the name contains ".png", JPEG
/// otherwise; a relative name goes under the writable path). The frame is read right after it is drawn and
/// the file is written on the task pool's first worker; `afterCaptured` then runs on the engine thread. A
/// request while another is pending is ignored, without a callback.
void captureScreen(const CaptureCallback& afterCaptured, const std::string& filename);

/// The capture itself, run by the renderer once the frame is drawn: reads the frame buffer, turns it
/// upright and hands it to the worker. While an earlier capture is still being written it reports failure
/// at once.
void onCaptureScreen(const CaptureCallback& afterCaptured, const std::string& filename);

namespace detail
{
/// A capture waits for the next drawn frame.
bool isCapturePending();
/// Forgets a pending or unfinished capture; the Director's reset calls it after joining the task pool,
/// whose listeners and queued saves are gone by then.
void resetScreenCapture();
} // namespace detail

} // namespace engine::utils
