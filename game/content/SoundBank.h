#pragma once

#include "game/content/ResourceTree.h"
#include "game/content/Synth.h"

#include <string>
#include <vector>

namespace content
{

/// Every sound of the game, synthesized: effects and voices mono, music stereo, all 16-bit 44.1 kHz CAF files
/// at the root of the tree ("<name>.caf").
class SoundBank
{
public:
    enum class Kind
    {
        Effect,
        Music,
        Voice,
    };

    struct Sound
    {
        /// The file stem: "Sound_Tap", "BGMTitle", "301001".
        std::string name;
        Kind kind = Kind::Effect;
        double seconds = 0;
        /// A voice's line (its length and syllables follow it).
        std::string text;

        int channels() const { return kind == Kind::Music ? 2 : 1; }
    };

    /// Effects, music, the fixed voices and one voice per table line.
    static std::vector<Sound> sounds();
    /// The samples of one sound.
    static Synth render(const Sound& sound);
    /// Writes every sound; failures are recorded in `tree`.
    static void write(ResourceTree& tree);
};

} // namespace content
