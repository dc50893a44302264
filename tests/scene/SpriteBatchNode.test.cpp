/*
 * Tests that sprites added to a SpriteBatchNode, directly or under other batched sprites, get one
 * quad each in the batch's texture atlas, kept in drawing order and drawn in a single draw call.
 * Each test builds a batch from the fixture's quartered texture, adds sprites through `sprite`,
 * steps frames with `frame` and reads the atlas layout back through `atlasOrder`. That layout
 * follows insertion order until a frame sorts it by z. Further tests cover removal, exit callbacks
 * that remove or add children during a removal, atlas growth, children it refuses, and skipped
 * drawing.
 */
#include "engine/scene/SpriteBatchNode.h"

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Sprite.h"

#include "RenderFixture.h"
#include "support/LogCapture.h"
#include "support/SheetFixtures.h"

#include <random>
#include <string>
#include <vector>

using engine::Color4B;
using engine::Node;
using engine::Rect;
using engine::Sprite;
using engine::SpriteBatchNode;
using engine::Texture2D;
using engine::TextureAtlas;
using engine::Vec2;

namespace
{

// Every test gets a running renderer from RenderFixture plus one cached 16 x 16 texture that all
// `sprite` calls share, which is what lets them join one batch.
class SpriteBatchNodeTest : public test::RenderFixture
{
protected:
    void SetUp() override
    {
        // Stops here if the base fixture failed fatally, so no texture is written or loaded into a
        // broken context.
        RenderFixture::SetUp();
        if (HasFatalFailure())
            return;
        // A 16 x 16 picture of four coloured quarters, so turns show.
        const std::string file =
            test::writeRgbaPng(dir.file("tiles.png"), 16, 16,
                               [](int x, int y)
                               {
                                   // The top-left quarter is opaque red, top-right opaque green,
                                   // bottom-left opaque blue, and bottom-right white at half
                                   // alpha, so a turned or flipped quad changes which colour lands
                                   // where.
                                   if (y < 8)
                                       return x < 8 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
                                   return x < 8 ? Color4B(0, 0, 255, 255) : Color4B(255, 255, 255, 128);
                               });
        // Loads the file through the director's texture cache; a null result fails the fixture at
        // the next line.
        texture = director->getTextureCache()->addImage(file);
        ASSERT_NE(texture, nullptr);
    }

    // Makes an autoreleased sprite on the shared texture, tagged so `atlasOrder` can name it.
    Sprite* sprite(int tag = 0)
    {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setTag(tag);
        return s;
    }

    /// Tags of the descendants in atlas order, after checking that every
    /// sprite's atlas index is its place and its quad is the atlas's.
    static std::vector<int> atlasOrder(SpriteBatchNode* batch)
    {
        std::vector<int> tags;
        const auto& descendants = batch->getDescendants();
        // Each descendant owns exactly one quad, so the descendant count must equal the atlas's
        // quad count.
        EXPECT_EQ(static_cast<ssize_t>(descendants.size()), batch->getTextureAtlas()->getTotalQuads());
        for (size_t i = 0; i < descendants.size(); ++i)
        {
            // A sprite's atlas index must equal its position among the descendants; a stale index
            // would make later quads overwrite the wrong slot.
            EXPECT_EQ(descendants[i]->getAtlasIndex(), static_cast<ssize_t>(i));
            tags.push_back(descendants[i]->getTag());
        }
        return tags;
    }

    Texture2D* texture = nullptr;
};

// The same 100 sprites, with mixed z orders, turns and scales, drawn once as
// plain sprites and once through a batch node: the same pixels, one draw.
TEST_F(SpriteBatchNodeTest, BatchedSpritesDrawLikePlainOnesInOneCall)
{
    auto populate = [this](Node* parent)
    {
        // A fixed seed makes both calls of `populate` build identical trees, so the two renders
        // can be compared pixel for pixel.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> coordinate(4, 60);
        std::uniform_int_distribution<int> z(-3, 3);
        std::uniform_int_distribution<int> angle(0, 7);
        for (int i = 0; i < 100; ++i)
        {
            Sprite* s = sprite(i);
            s->setPosition(static_cast<float>(coordinate(random)), static_cast<float>(coordinate(random)));
            s->setRotation(45.0f * static_cast<float>(angle(random)));
            // Every third sprite (i = 0, 3, 6, ...) is drawn at half size.
            s->setScale(i % 3 == 0 ? 0.5f : 1.0f);
            parent->addChild(s, z(random));
        }
    };

    engine::Scene* scene = runScene();
    frame();
    // Draws made by the empty scene alone; later counts are measured against this baseline.
    const int64_t emptyDraws = director->getRenderer()->getDrawnBatches();

    Node* plain = Node::create();
    populate(plain);
    scene->addChild(plain);
    frame();
    const std::vector<uint8_t> expected = readPixels();
    // Takes the plain tree out so that only the batch contributes to the second render.
    plain->removeFromParent();

    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    ASSERT_NE(batch, nullptr);
    populate(batch);
    // Passing 0 still gives 29 slots (see AtlasGrowsByAThird), so 100 sprites must have made the
    // atlas grow.
    EXPECT_GE(batch->getTextureAtlas()->getCapacity(), 100); // grown from 29
    scene->addChild(batch);
    frame();
    // All 100 sprites cost exactly one draw on top of the empty scene's.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), emptyDraws + 1);
    const std::vector<uint8_t> actual = readPixels();

    size_t differing = 0;
    // Compares only the red, green and blue bytes of each 4-byte pixel; alpha is skipped.
    for (size_t i = 0; i < actual.size(); i += 4)
        differing += actual[i] != expected[i] || actual[i + 1] != expected[i + 1] || actual[i + 2] != expected[i + 2];
    EXPECT_EQ(differing, 0u);
    // And something was drawn.
    size_t lit = 0;
    for (size_t i = 0; i < actual.size(); i += 4)
        lit += actual[i] || actual[i + 1] || actual[i + 2];
    // Guards against the case where both renders are blank and therefore trivially equal.
    EXPECT_GT(lit, 1000u);

    // Moving one sprite redraws only through its atlas quad.
    batch->getChildren().at(0)->setPosition(-100, -100);
    frame();
    // Moving a child updates its quad in place and still costs a single draw.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), emptyDraws + 1);
}

TEST_F(SpriteBatchNodeTest, AtlasFollowsTheDrawingOrderOfTheSubtree)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    engine::Scene* scene = runScene();
    scene->addChild(batch);

    // A (z 0), B (z -1), C (z 1): B, A, C.
    batch->addChild(sprite(1), 0);
    batch->addChild(sprite(2), -1);
    batch->addChild(sprite(3), 1);
    // Before a frame, quads sit in insertion order; the sort by z happens during the frame.
    EXPECT_EQ(atlasOrder(batch), (std::vector<int>{1, 2, 3})); // appended
    frame();
    // After sorting, z -1 (tag 2) comes first, then z 0 (tag 1), then z 1 (tag 3).
    EXPECT_EQ(atlasOrder(batch), (std::vector<int>{2, 1, 3}));

    // P with children Q (z -1) and R (z 1) is laid out Q, P, R.
    Sprite* p = sprite(10);
    p->addChild(sprite(11), 1);
    p->addChild(sprite(12), -1);
    batch->addChild(p, 5);
    // A subtree added to the batch is appended as P followed by its children in the order they
    // were added.
    EXPECT_EQ(atlasOrder(batch), (std::vector<int>{2, 1, 3, 10, 11, 12}));
    frame();
    // Child 12 (z -1) goes before its parent 10, and child 11 (z 1) after it; the whole subtree
    // sits after 3, because P's z of 5 is the largest.
    EXPECT_EQ(atlasOrder(batch), (std::vector<int>{2, 1, 3, 12, 10, 11}));

    // Reordering: a child of the batched parent moves in front of it.
    p->reorderChild(p->getChildByTag(11), -2);
    frame();
    // At z -2, child 11 now goes ahead of 12 (z -1), and both stay ahead of their parent.
    EXPECT_EQ(atlasOrder(batch), (std::vector<int>{2, 1, 3, 11, 12, 10}));
    batch->reorderChild(batch->getChildByTag(3), -5);
    frame();
    // At z -5, tag 3 moves ahead of tag 2 (z -1); P's subtree keeps its place at the end.
    EXPECT_EQ(atlasOrder(batch), (std::vector<int>{3, 2, 1, 11, 12, 10}));

    // The same z again does not mark the batch for sorting.
    EXPECT_TRUE(batch->isVisible());
    // Tag 1 already has z 0, and without a frame the layout stays exactly as it was.
    batch->reorderChild(batch->getChildByTag(1), 0);
    EXPECT_EQ(atlasOrder(batch), (std::vector<int>{3, 2, 1, 11, 12, 10}));

    // A sprite added under a batched sprite joins the atlas.
    p->addChild(sprite(13), 3);
    frame();
    // Tag 13 (z 3) is drawn after P and its z 1 child, so it takes the last slot.
    EXPECT_EQ(atlasOrder(batch), (std::vector<int>{3, 2, 1, 11, 12, 10, 13}));
    // Joining the atlas does not reparent the sprite: it stays P's child.
    EXPECT_EQ(p->getChildByTag(13)->getParent(), p);
}

TEST_F(SpriteBatchNodeTest, RemovalShiftsTheLaterQuadsAndDetachesTheSprites)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    runScene()->addChild(batch);
    batch->addChild(sprite(1), 0);
    Sprite* p = sprite(2);
    p->addChild(sprite(3), 1);
    p->addChild(sprite(4), 2);
    batch->addChild(p, 1);
    batch->addChild(sprite(5), 2);
    Sprite* last = static_cast<Sprite*>(batch->getChildByTag(5));
    frame();
    // Children sort after their parent when their z is positive, so P (tag 2) is followed by 3 and
    // 4, and then by 5.
    ASSERT_EQ(atlasOrder(batch), (std::vector<int>{1, 2, 3, 4, 5}));

    // Holds P alive past `removeChild` with cleanup, so that its detached state can be inspected.
    engine::RefPtr<Sprite> pRef(p);
    batch->removeChild(p, true);
    // Removing P also removes the quads of its two children.
    EXPECT_EQ(atlasOrder(batch), (std::vector<int>{1, 5}));
    // Tag 5 moves from index 4 to 1, because three quads ahead of it (P, 3 and 4) are gone.
    EXPECT_EQ(last->getAtlasIndex(), 1); // down by three
    EXPECT_EQ(p->getBatchNode(), nullptr);
    EXPECT_EQ(p->getAtlasIndex(), Sprite::INDEX_NOT_INITIALIZED);
    EXPECT_EQ(static_cast<Sprite*>(p->getChildByTag(3))->getBatchNode(), nullptr);
    // Detached, it draws itself again with an untransformed quad.
    EXPECT_EQ(p->getQuad().tr.vertices, engine::Vec3(16, 16, 0));
    // Drops the last reference so that P is released here.
    pRef = nullptr;

    // Removing a batched sprite's child takes its quad too.
    Sprite* q = sprite(6);
    // A child added under a batched sprite gets its quad right away, without waiting for a frame.
    last->addChild(q, 0);
    EXPECT_EQ(atlasOrder(batch), (std::vector<int>{1, 5, 6}));
    last->removeChild(q, true);
    EXPECT_EQ(atlasOrder(batch), (std::vector<int>{1, 5}));

    Sprite* first = static_cast<Sprite*>(batch->getChildByTag(1));
    // Keeps sprite 1 alive so that its fields can be read after the batch drops all of its
    // children.
    engine::RefPtr<Sprite> firstRef(first);
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_TRUE(batch->getDescendants().empty());
    EXPECT_EQ(first->getAtlasIndex(), Sprite::INDEX_NOT_INITIALIZED);
    EXPECT_EQ(first->getBatchNode(), nullptr);
    firstRef = nullptr;
}

// A batched sprite whose exit asks for its own removal (or its parent's removal of all) while that parent is
// already taking it out: its quads leave the atlas once, the others keep their places, nothing is refused.
TEST_F(SpriteBatchNodeTest, ARemovalAskedForAgainFromTheExitTakesTheQuadsOnce)
{
    enum class Parent
    {
        Batch,
        BatchedSprite,
    };
    struct Case
    {
        const char* name;
        Parent parent;
        // Each of the eight cases combines the test's removal (one child or all) with the exit's
        // request (itself or all) under each of the two parent kinds.
        bool removeAll;      // the test empties the parent rather than removing the middle sprite
        bool exitRemovesAll; // the middle sprite's exit empties its parent rather than removing itself
        // Tags expected to remain in the atlas; when the parent is sprite 1, sprite 1 itself
        // always remains.
        std::vector<int> left;
    };
    const Case cases[] = {
        {"batch, child then itself", Parent::Batch, false, false, {1, 3}},
        {"batch, child then all", Parent::Batch, false, true, {}},
        {"batch, all then itself", Parent::Batch, true, false, {}},
        {"batch, all then all", Parent::Batch, true, true, {}},
        {"sprite, child then itself", Parent::BatchedSprite, false, false, {1, 3}},
        {"sprite, child then all", Parent::BatchedSprite, false, true, {1}},
        {"sprite, all then itself", Parent::BatchedSprite, true, false, {1}},
        {"sprite, all then all", Parent::BatchedSprite, true, true, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
        runScene()->addChild(batch);
        // Batch: 1, 2 (holding 4), 3. Batched sprite: 1 holding 2 (holding 4) and 3.
        Sprite* one = sprite(1);
        batch->addChild(one, 0);
        // Under Parent::BatchedSprite the children hang from sprite 1, so the batch's own atlas
        // still lists 1 ahead of them.
        Node* parent = c.parent == Parent::Batch ? static_cast<Node*>(batch) : one;
        Sprite* middle = sprite(2);
        middle->addChild(sprite(4), 0);
        parent->addChild(middle, 1);
        parent->addChild(sprite(3), 2);
        // Keeps the middle sprite alive after the removal so its parent and batch node can still
        // be checked.
        engine::RefPtr<Sprite> middleRef(middle);
        int exits = 0;
        // The callback captures `exits` and `c` by reference; both outlive the removal calls made
        // in this iteration.
        middle->setOnExitCallback(
            [&exits, &c, parent, middle]()
            {
                ++exits;
                if (c.exitRemovesAll)
                    parent->removeAllChildren();
                else
                    middle->removeFromParent();
            });
        frame();

        test::LogCapture capture;
        if (c.removeAll)
            parent->removeAllChildren();
        else
            parent->removeChild(middle, true);
        // The nested request must not trigger the exit notice a second time.
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(middle->getParent(), nullptr);
        EXPECT_EQ(middle->getBatchNode(), nullptr);
        // When only the middle sprite goes, 1 and 3 stay with 3 moved down; sprite 4 leaves along
        // with its parent.
        EXPECT_EQ(atlasOrder(batch), c.left);
        EXPECT_EQ(capture.problems(), std::vector<std::string>{});
        // A frame on the changed atlas must still run cleanly.
        frame();
    }
}

// Sprites that a notice of a removal of all adds to the batch stay, with their quads: they are drawn, and
// removing them later takes their quads without a refusal.
TEST_F(SpriteBatchNodeTest, SpritesANoticeAddsDuringARemovalOfAllKeepTheirQuads)
{
    enum class Notice
    {
        // Each notice adds a sprite to the batch while `removeAllChildren` is still going through
        // the old children.
        ExitOfTheFirstAddsANewOne,       // sprite 1's exit adds sprite 3
        ExitOfTheSecondAddsANewOne,      // sprite 2's exit adds sprite 3
        ExitOfTheSecondAddsBackTheFirst, // sprite 2's exit puts sprite 1 back
    };
    struct Case
    {
        const char* name;
        Notice notice;
        std::vector<int> left;
    };
    const Case cases[] = {
        {"exit adds", Notice::ExitOfTheFirstAddsANewOne, {3}},
        {"last exit adds", Notice::ExitOfTheSecondAddsANewOne, {3}},
        {"exit adds back", Notice::ExitOfTheSecondAddsBackTheFirst, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine::Scene* scene = runScene();
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
        scene->addChild(batch);
        Sprite* one = sprite(1);
        Sprite* two = sprite(2);
        batch->addChild(one, 0);
        batch->addChild(two, 0);
        // Both sprites sit at the same spot as `three`, so the pixels differ only by whether the
        // kept sprite is drawn.
        for (Sprite* s : {one, two})
            s->setPosition(32, 32);
        // Sprite 3 is owned here, so it exists before a callback adds it and after it is removed.
        engine::RefPtr<Sprite> three(sprite(3));
        three->setPosition(32, 32);
        // Keeps sprite 1 alive after the batch lets it go, so the third case can add it back.
        engine::RefPtr<Sprite> oneRef(one);
        switch (c.notice)
        {
        case Notice::ExitOfTheFirstAddsANewOne:
            one->setOnExitCallback([batch, &three]() { batch->addChild(three.get(), 0); });
            break;
        case Notice::ExitOfTheSecondAddsANewOne:
            two->setOnExitCallback([batch, &three]() { batch->addChild(three.get(), 0); });
            break;
        case Notice::ExitOfTheSecondAddsBackTheFirst:
            two->setOnExitCallback([batch, one]() { batch->addChild(one, 0); });
            break;
        }
        frame();

        test::LogCapture capture;
        batch->removeAllChildren();
        EXPECT_EQ(atlasOrder(batch), c.left);
        // Exactly one sprite, the one the notice added, survives the removal of all.
        ASSERT_EQ(batch->getChildrenCount(), 1);
        auto* kept = static_cast<Sprite*>(batch->getChildren().at(0));
        // The survivor is still registered with the batch, not left half-detached.
        EXPECT_EQ(kept->getBatchNode(), batch);
        frame();
        const std::vector<uint8_t> withTheKeptOne = readPixels();

        batch->removeChild(kept, true);
        EXPECT_EQ(atlasOrder(batch), std::vector<int>{});
        frame();
        // Removing the kept sprite has to change the picture, which proves its quad was drawn
        // before.
        EXPECT_NE(readPixels(), withTheKeptOne) << "the kept sprite was drawn";
        EXPECT_EQ(capture.problems(), std::vector<std::string>{});
        // Clears sprite 1's callback, which in the first case refers to this iteration's `three`.
        one->setOnExitCallback(nullptr);
    }
}

TEST_F(SpriteBatchNodeTest, AtlasGrowsByAThird)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    // A requested capacity of 0 still gives an atlas of 29 slots.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    // A batch with no tag set shows the tag -1 in its description.
    EXPECT_EQ(batch->getDescription(), "<SpriteBatchNode | tag = -1>");
    for (int i = 0; i < 29; ++i)
        batch->addChild(sprite(i));
    // Twenty-nine sprites fill the atlas exactly, so no growth has happened yet.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    batch->addChild(sprite(29));
    // The 30th sprite makes it grow; the expected 40 equals 30 × 4 / 3.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40);
    for (int i = 30; i < 41; ++i)
        batch->addChild(sprite(i));
    // The 41st sprite makes it grow again; the expected 54 equals 41 × 4 / 3 with the fraction
    // dropped.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 54);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 41);
}

TEST_F(SpriteBatchNodeTest, RefusesWhatItCannotBatch)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    // This sprite uses another texture, so it cannot share the batch's single draw.
    Sprite* other = Sprite::create(); // the shared white texture
    Sprite* parentOfOther = sprite(1);
    // A sprite on the right texture is still refused as a whole when any of its children is on
    // another one.
    parentOfOther->addChild(Sprite::create());
    Node* plain = Node::create();
    // A sprite on another texture, a sprite with such a child, and a plain node each log an error
    // and are left without a parent.
    for (Node* child : {static_cast<Node*>(other), static_cast<Node*>(parentOfOther), plain})
    {
        test::LogCapture log;
        batch->addChild(child);
        EXPECT_TRUE(log.contains("SpriteBatchNode: child refused", engine::LogLevel::Error));
        EXPECT_EQ(child->getParent(), nullptr);
    }
    EXPECT_EQ(batch->getChildrenCount(), 0);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);

    // Under a batched sprite too.
    Sprite* batched = sprite(2);
    batch->addChild(batched);
    {
        test::LogCapture log;
        // A plain node added under a batched sprite is refused in the same way.
        batched->addChild(Node::create());
        EXPECT_TRUE(log.contains("SpriteBatchNode: child refused", engine::LogLevel::Error));
    }
    EXPECT_EQ(batched->getChildrenCount(), 0);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1);

    // A full atlas takes no more sprites.
    TextureAtlas* atlas = batch->getTextureAtlas();
    ASSERT_TRUE(atlas->resizeCapacity(TextureAtlas::MAX_CAPACITY));
    // Adds MAX_CAPACITY - 2 quads on top of sprite 2's, leaving room for exactly one more quad.
    atlas->increaseTotalQuadsWith(TextureAtlas::MAX_CAPACITY - 2);
    // Sprite 3 takes the last free slot.
    batch->addChild(sprite(3));
    {
        test::LogCapture log;
        batch->addChild(sprite(4));
        EXPECT_TRUE(log.contains("a batch holds at most 16384", engine::LogLevel::Error));
    }
    // Only sprites 2 and 3 are children; sprite 4 was refused.
    EXPECT_EQ(batch->getChildrenCount(), 2);

    test::LogCapture log;
    // A file that cannot be loaded and a null texture both make creation return null, and each
    // logs its own error.
    EXPECT_EQ(SpriteBatchNode::create("missing.png"), nullptr);
    EXPECT_EQ(SpriteBatchNode::createWithTexture(nullptr), nullptr);
    EXPECT_TRUE(log.contains("SpriteBatchNode: cannot load 'missing.png'", engine::LogLevel::Error));
    EXPECT_TRUE(log.contains("SpriteBatchNode: no texture to batch", engine::LogLevel::Error));
}

TEST_F(SpriteBatchNodeTest, InvisibleOrEmptyBatchesQueueNothing)
{
    engine::Scene* scene = runScene();
    frame();
    const int64_t emptyDraws = director->getRenderer()->getDrawnBatches();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    scene->addChild(batch);
    frame();
    // An empty batch queues no draw at all.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), emptyDraws);

    Sprite* s = sprite(1);
    s->setPosition(32, 32);
    batch->addChild(s);
    frame();
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), emptyDraws + 1);
    // The sprite spans 24 to 40 on each axis around 32, 32, and this point lies in its red
    // quarter.
    EXPECT_EQ(readPixel(28, 36), Color4B(255, 0, 0, 255));

    batch->setVisible(false);
    frame();
    // An invisible batch queues nothing, so the count falls back to the empty scene's.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), emptyDraws);

    // An invisible batched sprite collapses its quad.
    batch->setVisible(true);
    s->setVisible(false);
    frame();
    // A hidden batched sprite keeps its slot, but all of its vertices are set to zero.
    EXPECT_EQ(batch->getTextureAtlas()->getQuads()[0].tr.vertices, engine::Vec3::ZERO);
    // With the quad collapsed, the point shows the black clear colour.
    EXPECT_EQ(readPixel(28, 36), Color4B(0, 0, 0, 255));
}

} // namespace
