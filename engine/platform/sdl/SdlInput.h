#pragma once

#include "engine/platform/TouchBatch.h"

#include <cstdint>
#include <string>

union SDL_Event;

namespace engine
{

class GLView;

/// Turns SDL window events into the engine's input.
///
/// The left mouse button is one finger: down, drag and up become touches
/// began, moved and ended. Touch-screen fingers pass through as they are.
/// Touches of one phase that arrive together reach the view in one call.
/// The wheel is a two-finger pinch centred on the pointer, spread over
/// `kPinchFrames` frames (up spreads the fingers, down closes them); a wheel
/// turn while the button is held or a pinch runs is ignored.
/// Losing the window focus cancels every active touch. Keys become keyboard
/// events (Escape is the back key); closing the window asks the frame driver
/// to quit. While text input is on, typed text, Backspace and Return go to
/// the text-input dispatcher (Return as a line feed) and no other key
/// becomes a keyboard event, except Escape, which stays the back key.
/// Minimising and restoring the window send the application to the
/// background and bring it back.
class SdlInput
{
public:
    /// The platform id of the mouse finger; SDL finger ids are never negative.
    static constexpr intptr_t kMouseTouchId = -1;
    /// The two fingers of a wheel pinch.
    static constexpr intptr_t kWheelTouchIds[2] = {-2, -3};
    /// Frames of one wheel pinch, the fingers' down and up included.
    static constexpr int kPinchFrames = 6;
    /// Finger distance at the start of a wheel pinch, in frame pixels.
    static constexpr float kPinchStartDistance = 100.0f;
    /// Distance factor of one wheel notch up (down divides by it).
    static constexpr float kPinchNotchFactor = 1.25f;

    /// Mouse positions come in window units, fingers as fractions of the
    /// window; both are mapped onto the frame in pixels.
    void setSizes(int windowWidth, int windowHeight, int frameWidth, int frameHeight);

    /// Handles one event; touches may wait in the batch until `flush`.
    void handleEvent(const SDL_Event& event, GLView& view);
    /// Sends touches still waiting.
    void flush(GLView& view);

    bool isMouseDown() const { return m_mouseDown; }
    /// Turning text input off sends the text an input method was still
    /// composing to the field, as finished text.
    void setTextInputActive(bool active);
    bool isTextInputActive() const { return m_textInput; }
    /// Between a minimise (the application went to the background) and the
    /// restore that brings it back.
    bool isMinimised() const { return m_minimised; }

private:
    void dispatchKey(int sdlKey, bool pressed);
    void startPinch(GLView& view, int notches);
    /// Both pinch fingers at `distance` apart, in one phase.
    void addPinch(GLView& view, TouchBatch::Phase phase, float distance);

    TouchBatch m_batch;
    bool handleTextKey(int sdlKey, bool pressed);

    bool m_mouseDown = false;
    bool m_textInput = false;
    std::string m_markedText; // what an input method is composing, not typed yet
    bool m_minimised = false;
    float m_toFrameX = 1.0f;
    float m_toFrameY = 1.0f;
    float m_frameWidth = 0.0f;
    float m_frameHeight = 0.0f;
    float m_pointerX = 0.0f;
    float m_pointerY = 0.0f;
    // Frame of the running wheel pinch (0 = its fingers went down); -1 when none runs.
    int m_pinchFrame = -1;
    float m_pinchFrom = 0.0f;
    float m_pinchTo = 0.0f;
    float m_pinchX = 0.0f;
    float m_pinchY = 0.0f;
};

} // namespace engine
