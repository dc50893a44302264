#pragma once

namespace engine
{

/// Points attributes 0 (position), 1 (colour) and 2 (texture coordinate) at
/// the V3F_C4B_T2F layout of the buffer bound to GL_ARRAY_BUFFER.
void pointV3F_C4B_T2FAttributes();
/// The same for the 20-byte V2F_C4B_T2F layout (two-float positions).
void pointV2F_C4B_T2FAttributes();

} // namespace engine
