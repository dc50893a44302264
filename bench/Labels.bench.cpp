// TrueType labels against sprite twins of the same draw count, drawn by the
// Director's frame loop on the headless GL context. Reported: CPU time per
// frame. (a) One label of N letters whose text changes every frame (glyphs
// already in the atlas), against N sprites of one batch node all moved every
// frame: one draw each. (b) M unchanged 8-letter labels of one font, against
// M batch nodes of 8 sprites: M draws each.
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/text/Label.h"

#include "HeadlessStage.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

using bench::kSurface;
using bench::Stage;
// The labels need this font file on the machine; where it cannot be loaded, createWithTTF returns
// null and the label cases end with "no font".
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kFontSize = 6.0f;
// Also wraps the moving sprites' x every 100 places: at 2.5 px a step they span 0 to 247.5, inside
// the 256-pixel surface.
constexpr int kLineLength = 100;

/// `count` letters from the alphabet starting at `shift`, a line feed every kLineLength letters.
std::string letters(int count, int shift)
{
    static const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string text;
    // Room for the letters and an upper bound on the line feeds; for count 1000 that is 1010, of
    // which nine feeds are used.
    text.reserve(static_cast<size_t>(count) + static_cast<size_t>(count) / kLineLength);
    for (int i = 0; i < count; ++i)
    {
        // The i > 0 test keeps a feed off the front; for count 250 the feeds go before letters 100
        // and 200.
        if (i > 0 && i % kLineLength == 0)
            text += '\n';
        // Wraps over the 62 characters, so shift 1 moves every letter one place and gives a text
        // of the same length.
        text += alphabet[static_cast<size_t>(i + shift) % alphabet.size()];
    }
    return text;
}

void BM_LabelTextChangesEveryFrame(benchmark::State& state)
{
    Stage stage;
    if (!stage.open())
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    // The two texts differ at every letter, so each switch between them changes the whole string.
    const std::string texts[2] = {letters(count, 0), letters(count, 1)};
    engine::Label* label = engine::Label::createWithTTF(texts[0], kFont, kFontSize);
    if (!label)
    {
        state.SkipWithError("no font");
        stage.close();
        return;
    }
    label->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    stage.scene->addChild(label);
    // Both texts are given to the label and a frame drawn before the timing, so their glyphs are
    // in the atlas when the timed frames run.
    label->setString(texts[1]);
    stage.frame();
    int frame = 0;
    for (auto _ : state)
    {
        // Alternates between the two texts by the parity of the frame count.
        label->setString(texts[++frame % 2]);
        stage.frame();
    }
    state.SetItemsProcessed(state.iterations() * count);
    stage.close();
}
BENCHMARK(BM_LabelTextChangesEveryFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BatchSpritesMoveEveryFrame(benchmark::State& state)
{
    Stage stage;
    if (!stage.open())
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    // The batch is given room for all count sprites when it is made.
    engine::SpriteBatchNode* batch = engine::SpriteBatchNode::createWithTexture(stage.texture.get(), count);
    stage.scene->addChild(batch);
    std::vector<engine::Sprite*> sprites;
    for (int i = 0; i < count; ++i)
    {
        engine::Sprite* sprite = engine::Sprite::createWithTexture(stage.texture.get());
        // Half scale on the 8 x 8 texture draws each sprite at 4 x 4 pixels.
        sprite->setScale(0.5f);
        batch->addChild(sprite);
        sprites.push_back(sprite);
    }
    int frame = 0;
    // An untimed frame first, so the first frame's work stays out of the timing.
    stage.frame();
    for (auto _ : state)
    {
        ++frame;
        // x = ((i + frame) % 100) * 2.5 and y = i / 100 % 256; for i = 250 and frame 3 that is
        // (132.5, 2). Every sprite moves each frame.
        for (int i = 0; i < count; ++i)
            sprites[static_cast<size_t>(i)]->setPosition(static_cast<float>((i + frame) % kLineLength) * 2.5f,
                                                         static_cast<float>(i / kLineLength % kSurface));
        stage.frame();
    }
    state.SetItemsProcessed(state.iterations() * count);
    stage.close();
}
BENCHMARK(BM_BatchSpritesMoveEveryFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_UnchangedLabels(benchmark::State& state)
{
    Stage stage;
    if (!stage.open())
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
    {
        // Shifting by i gives each label its own eight letters, all in the one font and size.
        engine::Label* label = engine::Label::createWithTTF(letters(8, i), kFont, kFontSize);
        if (!label)
        {
            state.SkipWithError("no font");
            stage.close();
            return;
        }
        label->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        // Eight labels a row, 30 px apart; the row is i / 8 wrapped at 256, so label 1000 sits at
        // (0, 125).
        label->setPosition(static_cast<float>(i % 8) * 30.0f, static_cast<float>(i / 8 % kSurface));
        stage.scene->addChild(label);
    }
    stage.frame();
    for (auto _ : state)
        stage.frame();
    state.SetItemsProcessed(state.iterations() * count);
    stage.close();
}
BENCHMARK(BM_UnchangedLabels)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_BatchNodesOfEightSprites(benchmark::State& state)
{
    Stage stage;
    if (!stage.open())
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
    {
        // Each batch has room for exactly its eight sprites, standing in for one eight-letter
        // label.
        engine::SpriteBatchNode* batch = engine::SpriteBatchNode::createWithTexture(stage.texture.get(), 8);
        batch->setPosition(static_cast<float>(i % 8) * 30.0f, static_cast<float>(i / 8 % kSurface));
        for (int k = 0; k < 8; ++k)
        {
            engine::Sprite* sprite = engine::Sprite::createWithTexture(stage.texture.get());
            sprite->setScale(0.5f);
            // The eight sprites lie 3.5 px apart, from 0 to 24.5, inside the 30 px slot of their
            // batch.
            sprite->setPosition(static_cast<float>(k) * 3.5f, 0.0f);
            batch->addChild(sprite);
        }
        stage.scene->addChild(batch);
    }
    stage.frame();
    for (auto _ : state)
        stage.frame();
    state.SetItemsProcessed(state.iterations() * count);
    stage.close();
}
BENCHMARK(BM_BatchNodesOfEightSprites)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
