#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

/// Removes the temporary files a killed `writeFileAtomically` left in `folder`
/// (not in its subfolders): regular files named "<name>.tmp-" followed by six
/// letters or digits, where <name> starts with one of `targets` (the names,
/// or their beginnings, of the files written there), owned by this user, with
/// one link. Links, folders, another user's files and any other name stay.
/// For a folder only the game writes in, with no write under way. Returns how
/// many were removed; logs nothing.
int removeAtomicWriteLeftovers(const std::string& folder, const std::vector<std::string>& targets);

} // namespace engine
