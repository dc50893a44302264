// Random games whose notice handlers change the node tree, checked against a plain model (the scene tests run
// the same model from fixed seeds). Each input byte is one choice of the game; the run ends with the input.
#include "engine/platform/headless/EglContext.h"
#include "engine/scene/Director.h"

#include "scene/NodeRemovalModel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
long s_operations = 0;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::atexit([]() { std::fprintf(stderr, "node_removal_fuzz: %ld operations checked\n", s_operations); });
    static std::unique_ptr<engine::EglContext> context = engine::EglContext::create(64, 64, {8, 8, 8, 8, 24, 8});
    if (!context || !context->makeCurrent())
    {
        std::fprintf(stderr, "node_removal_fuzz: no headless GL context\n");
        std::abort();
    }
    engine::Director::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t at = 0;
    const test::RemovalModelRun run = test::runRemovalModel(
        [data, size, &at](int n)
        {
            if (at >= size)
                return -1;
            // Two bytes for a wide choice, so that every node can be picked.
            int value = data[at++];
            if (n > 256 && at < size)
                value = value << 8 | data[at++];
            return value % n;
        },
        1 << 20);
    s_operations += run.operations;
    if (!run.failure.empty())
    {
        std::fprintf(stderr, "node_removal_fuzz: %s\n", run.failure.c_str());
        std::abort();
    }
    return 0;
}
