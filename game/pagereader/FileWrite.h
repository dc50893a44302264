#pragma once

#include <string>

/// Writing bytes whole to a descriptor, through short writes and interruptions.
class FileWrite
{
public:
    /// False when the descriptor takes no more (an error, a full disk, a file-size limit).
    static bool all(int file, const std::string& bytes);
};
