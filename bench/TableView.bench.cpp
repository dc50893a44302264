// A 320 x 480 table view of 40-point sprite cells, scrolled 7 points a frame
// by the Director's frame loop on the headless GL context (the offset starts
// over at the top when the end is reached), for 10,000 and for 100 rows,
// against the same visible sprites moved the same way in a plain layer.
// Reported: CPU time per frame.
#include "engine/ui/extension/TableView.h"

#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/extension/TableViewCell.h"
#include "engine/ui/extension/TableViewDataSource.h"

#include "HeadlessStage.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using bench::Stage;
using engine::Size;
using engine::Vec2;
using engine::extension::TableView;
using engine::extension::TableViewCell;

constexpr float kCellHeight = 40.0f;
constexpr float kViewWidth = 320.0f;
constexpr float kViewHeight = 480.0f;
constexpr float kStep = 7.0f;
constexpr int kFramesPerRun = 600;

engine::Sprite* cellSprite(engine::Texture2D* texture)
{
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setScale(kViewWidth / 8.0f, kCellHeight / 8.0f);
    return sprite;
}

class SpriteRows : public engine::extension::TableViewDataSource
{
public:
    SpriteRows(engine::Texture2D* texture, ssize_t rows) : m_texture(texture), m_rows(rows) {}
    Size cellSizeForTable(TableView*) override { return Size(kViewWidth, kCellHeight); }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t) override
    {
        if (TableViewCell* cell = table->dequeueCell())
            return cell;
        TableViewCell* cell = TableViewCell::create();
        cell->addChild(cellSprite(m_texture));
        return cell;
    }
    ssize_t numberOfCellsInTableView(TableView*) override { return m_rows; }

private:
    engine::Texture2D* m_texture;
    ssize_t m_rows;
};

void BM_TableViewFrame(benchmark::State& state)
{
    Stage stage;
    if (!stage.open())
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    SpriteRows rows(stage.texture.get(), state.range(0));
    TableView* table = TableView::create(&rows, Size(kViewWidth, kViewHeight));
    table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    table->reloadData();
    stage.scene->addChild(table);
    const float top = table->getContentOffset().y;
    int frame = 0;
    for (auto _ : state)
    {
        // 600 frames a run, then back to the top; the end of the content starts over too.
        Vec2 offset = table->getContentOffset() + Vec2(0.0f, kStep);
        if (++frame == kFramesPerRun || offset.y > table->maxContainerOffset().y)
        {
            frame = 0;
            offset.y = top;
        }
        table->setContentOffset(offset);
        stage.frame();
    }
    state.counters["cells"] = static_cast<double>(table->getCellsInUse().size());
    stage.close();
}
BENCHMARK(BM_TableViewFrame)->Arg(10000)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_PlainLayerFrame(benchmark::State& state)
{
    Stage stage;
    if (!stage.open())
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    engine::Layer* layer = engine::Layer::create();
    const int visible = static_cast<int>(kViewHeight / kCellHeight) + 1;
    for (int i = 0; i < visible; ++i)
    {
        engine::Sprite* sprite = cellSprite(stage.texture.get());
        sprite->setPosition(0.0f, kCellHeight * static_cast<float>(i));
        layer->addChild(sprite);
    }
    stage.scene->addChild(layer);
    float y = 0.0f;
    for (auto _ : state)
    {
        y -= kStep;
        if (y <= -kCellHeight)
            y += kCellHeight;
        layer->setPositionY(y);
        stage.frame();
    }
    stage.close();
}
BENCHMARK(BM_PlainLayerFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
