#pragma once

#include "engine/platform/TouchBatch.h"

#include <cstdint>

union SDL_Event;

namespace engine
{

class GLView;

/// Turns SDL window events into the engine's input.
///
/// The left mouse button is one finger: down, drag and up become touches
/// began, moved and ended. Touch-screen fingers pass through as they are.
/// Touches of one phase that arrive together reach the view in one call.
/// Losing the window focus cancels every active touch. Keys become keyboard
/// events (Escape is the back key); closing the window asks the frame driver
/// to quit. Minimising and restoring the window send the application to the
/// background and bring it back.
class SdlInput
{
public:
    /// The platform id of the mouse finger; SDL finger ids are never negative.
    static constexpr intptr_t kMouseTouchId = -1;

    /// Mouse positions come in window units, fingers as fractions of the
    /// window; both are mapped onto the frame in pixels.
    void setSizes(int windowWidth, int windowHeight, int frameWidth, int frameHeight);

    /// Handles one event; touches may wait in the batch until `flush`.
    void handleEvent(const SDL_Event& event, GLView& view);
    /// Sends touches still waiting.
    void flush(GLView& view);

    bool isMouseDown() const { return m_mouseDown; }
    /// Between a minimise (the application went to the background) and the
    /// restore that brings it back.
    bool isMinimised() const { return m_minimised; }

private:
    void dispatchKey(int sdlKey, bool pressed);

    TouchBatch m_batch;
    bool m_mouseDown = false;
    bool m_minimised = false;
    float m_toFrameX = 1.0f;
    float m_toFrameY = 1.0f;
    float m_frameWidth = 0.0f;
    float m_frameHeight = 0.0f;
};

} // namespace engine
