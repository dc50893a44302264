#pragma once

#include <cstddef>
#include <string>

namespace engine
{

/// Replaces the file at `path` with `size` bytes so that readers, and a crash
/// or a full disk, see either the old file or the whole new one: the bytes go
/// to a temporary file beside the target, are flushed to disk and renamed over
/// it. A replaced file keeps its permission bits; a new one gets 0644.
///
/// On failure the temporary file is removed, the target stays as it was, and
/// `*error` (when given) holds the first errno met. Logs nothing: the caller
/// names its subsystem in its own log line.
bool writeFileAtomically(const std::string& path, const void* bytes, size_t size, int* error = nullptr);

} // namespace engine
