#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace test
{

/// A random game whose notice handlers change the tree, checked after every operation against a plain model.
/// Trees hold plain and protected nodes, sprite batches with nested sprites, a running scene, a spare scene and
/// a detached branch; the handlers remove, add, move between parents and lists, clean up, drop last references,
/// enumerate with a removing callback, remove all (nested too) and replace the running scene.
struct RemovalModelRun
{
    std::string failure; // empty when every check held; else what broke, with the operations that led there
    long operations = 0; // operations checked, handlers' included
};

/// `choose(n)` gives a number in [0, n), or -1 when the run should end. Needs a current GL context.
RemovalModelRun runRemovalModel(const std::function<int(int)>& choose, int steps);

/// The run of `seed`: a fixed number of steps drawn from a seeded generator.
RemovalModelRun runRemovalModelSeed(uint32_t seed, int steps);

} // namespace test
