#pragma once

namespace engine
{

/// The one formatted log function: writes a line to standard output.
/// Prefix lines with the subsystem ("Scheduler: ...").
void log(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

} // namespace engine
