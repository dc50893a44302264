/*
 * Shows a page of recommended apps, one row per entry with a name, a description and an icon
 * downloaded on its own; tapping a row opens that app's store page. `viewDidLoad` shows progress
 * and adds an after-draw listener, and `viewDidAppear` checks reachability and starts the list
 * download through `RecommendManagement`. The answer fills `m_appArray`, and `reloadData` builds
 * the rows, each of which starts `loadImage`. `m_generation` rises on load and on disappearing,
 * and every callback compares it with the value it captured, so answers for a page that is gone
 * are dropped. `m_transfers` counts callbacks still owed so `pumpTransfers` can drive the HTTP
 * client while the director is paused.
 */
#include "game/screens/web/RecommendViewController.h"

#include "engine/core/Color4B.h"
#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerCustom.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/alerts/DVLAlertController.h"

#include "game/data/GSUtilIOS.h"
#include "game/screens/web/RecommendManagement.h"

#include <algorithm>
#include <chrono>
#include <new>

namespace
{

const engine::Color4B kTitleGrey(87, 87, 87, 255);          // grey 0.34
const engine::Color4B kDescriptionGrey(112, 112, 112, 255); // grey 0.44
const engine::Color4B kOddRow(250, 250, 250, 255);          // grey 0.98
const engine::Color4B kEvenRow(255, 255, 255, 255);
constexpr int kImageTag = 1;

// A missing field gives the empty string, so a row without "appName" gets an empty title.
std::string appField(const engine::ValueMap& app, const char* name)
{
    auto found = app.find(name);
    return found == app.end() ? std::string() : found->second.asString();
}

/// An image name inside the images folder: no folders, no way out of it, no query.
bool plainImageName(const std::string& name)
{
    // For example, "icon.png" passes while "../x.png" and "a/b.png" are refused. '%' is refused
    // too, so no percent-escape can stand in for a refused character.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\?#%") == std::string::npos;
}

} // namespace

RecommendViewController* RecommendViewController::recommendViewController()
{
    return engine::finishCreate(new (std::nothrow) RecommendViewController(), true);
}

RecommendViewController::~RecommendViewController() = default;

void RecommendViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setBarColor(engine::Color3B(249, 214, 52));
    // The app names' grey: a white title vanishes into the yellow bar.
    setTitleColor(kTitleGrey);
    setTitleView(kTitle, 20.0f, 0.0f);
    setNaviCloseBtn();
    showProgress("");
    // Answers still owed from an earlier visit carry an older generation and are ignored.
    ++m_generation;

    // The lambda captures a raw `this`, so the listener has to go before the controller does;
    // `viewWillDisappear` removes it.
    auto* afterDraw = engine::EventListenerCustom::create(engine::Director::EVENT_AFTER_DRAW,
                                                          [this](engine::EventCustom*) { pumpTransfers(); });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(afterDraw, 1);
    m_afterDraw.reset(afterDraw);
}

void RecommendViewController::viewDidAppear()
{
    offLine();
}

void RecommendViewController::viewWillDisappear()
{
    // Transfers still under way answer into a page that is gone: their callbacks check the generation.
    ++m_generation;
    // A picture that never ends must not hold the client's later requests.
    for (const auto& request : m_imageRequests)
        request->cancel();
    m_imageRequests.clear();
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_afterDraw.get());
    m_afterDraw.reset();
    // After this, `getRow` finds no rows, so an image answer that still arrives stops in
    // `setImage` before touching `m_images`.
    m_rows.clear();
    m_images.clear();
}

void RecommendViewController::pumpTransfers()
{
    // The scheduler stands still under the page; the client's posted dispatches find the queue empty later.
    if (m_transfers <= 0 || !engine::Director::getInstance()->isPaused())
        return;
    engine::network::HttpClient* client = engine::network::HttpClient::getInstance();
    for (int i = m_transfers; i > 0 && client; --i)
        client->dispatchNextResponse();
}

void RecommendViewController::offLine()
{
    // Offline, no download is tried: the progress goes and an alert explains why.
    if (!GSUtilIOS::isInternetReachable())
    {
        dismissProgress();
        engine::DVLAlertController::presentSimpleAlertControllerWithTitle("", kOfflineMessage);
        return;
    }
    recommendApp();
}

void RecommendViewController::recommendApp()
{
    RecommendManagement* management = RecommendManagement::create();
    if (!management)
        return;
    engine::RefPtr<RecommendViewController> self(this);
    const int generation = m_generation;
    // The count rises before the request, so the pump already serves it while it is under way.
    ++m_transfers;
    management->recommendAppArr(
        [self, generation](const engine::ValueVector* apps)
        {
            // The count drops before the generation check, so a stale answer still settles its
            // share.
            --self->m_transfers;
            if (generation != self->m_generation)
                return;
            if (apps)
            {
                // Copied, because `apps` points into the manager, which this page does not keep.
                self->m_appArray = *apps;
                self->reloadData();
            }
            else
            {
                engine::DVLAlertController::presentSimpleAlertControllerWithTitle("", kNoListMessage);
            }
            self->dismissProgress();
        });
}

engine::Node* RecommendViewController::getRow(int row) const
{
    // A negative row or one past the end gives null instead of indexing.
    return row >= 0 && static_cast<size_t>(row) < m_rows.size() ? m_rows[static_cast<size_t>(row)] : nullptr;
}

bool RecommendViewController::hasImage(int row) const
{
    return row >= 0 && static_cast<size_t>(row) < m_images.size() && m_images[static_cast<size_t>(row)];
}

void RecommendViewController::reloadData()
{
    engine::Node* page = getPage();
    if (!page)
        return;
    // The old rows leave the page before the rebuild. `m_images` gets one false per entry, so it
    // keeps the length of `m_rows`.
    for (engine::Node* row : m_rows)
        row->removeFromParent();
    m_rows.clear();
    m_images.assign(m_appArray.size(), false);

    const float width = page->getContentSize().width;
    const float height = kRowHeight * unit();
    const float inset = 10.0f * unit();
    for (size_t index = 0; index < m_appArray.size(); ++index)
    {
        const engine::ValueMap& app = m_appArray[index].asValueMap();
        auto* row = engine::LayerColor::create(index % 2 == 1 ? kOddRow : kEvenRow, width, height);
        // Rows stack downward from the page top. With a page height of 400 and a row height of 80,
        // row 0 sits at y 320 and row 1 at 240.
        row->setPosition(engine::Vec2(0.0f, pageHeight() - height * static_cast<float>(index + 1)));
        // Text starts after two insets and the 60-unit icon column. Its width is held at least 1,
        // so a narrow page never gives a label zero or negative width.
        const float textLeft = inset * 2 + 60.0f * unit();
        const float textWidth = std::max(1.0f, width - textLeft - inset);
        if (engine::Label* title = engine::DVLAlertController::createLabel(appField(app, "appName"), 15.0f * unit(),
                                                                           textWidth, kTitleGrey))
        {
            title->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
            title->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
            title->setPosition(engine::Vec2(textLeft, height - inset));
            row->addChild(title);
        }
        if (engine::Label* text = engine::DVLAlertController::createLabel(appField(app, "Description"), 11.0f * unit(),
                                                                          textWidth, kDescriptionGrey))
        {
            text->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
            text->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
            text->setPosition(engine::Vec2(textLeft, height / 2));
            row->addChild(text);
        }
        page->addChild(row);
        m_rows.push_back(row);
        loadImage(static_cast<int>(index), appField(app, "img"));
    }
}

void RecommendViewController::loadImage(int row, const std::string& name)
{
    const std::string folder = GSUtilIOS::serviceAddress("recommendAppsImageUrl");
    // Without an https image folder or with an unsafe name, the row simply keeps no icon.
    if (folder.compare(0, 8, "https://") != 0 || !plainImageName(name))
        return;
    engine::network::HttpClient* client = engine::network::HttpClient::getInstance();
    if (!client)
        return;
    auto request = engine::RefPtr<engine::network::HttpRequest>::adopt(new engine::network::HttpRequest());
    request->setRequestType(engine::network::HttpRequest::Type::GET);
    // A slash is added only when the folder lacks one: a folder ending "img" and one ending "img/"
    // both give "img/a.png".
    request->setUrl(folder + (folder.back() == '/' ? "" : "/") + name);
    request->setMaxResponseSize(kMaxImageBytes);
    request->setDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(kImageSeconds));
    engine::RefPtr<RecommendViewController> self(this);
    const int generation = m_generation;
    ++m_transfers;
    request->setResponseCallback(
        [self, generation, row](engine::network::HttpClient*, engine::network::HttpResponse* response)
        {
            // As with the list, the count drops before any early return.
            --self->m_transfers;
            if (generation != self->m_generation || !response->isSucceed() || response->getResponseCode() != 200)
                return;
            const std::vector<char>& body = response->getResponseData();
            engine::RefPtr<engine::Image> image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
            // An empty body is refused before decoding is tried.
            if (body.empty() || !image->initWithImageData(reinterpret_cast<const unsigned char*>(body.data()),
                                                          static_cast<ssize_t>(body.size())))
            {
                engine::logWarning("RecommendViewController: the image of row %d is not an image", row);
                return;
            }
            self->setImage(row, image.get());
        });
    client->send(request.get());
    // Kept so `viewWillDisappear` can cancel it.
    m_imageRequests.push_back(request);
}

void RecommendViewController::setImage(int row, engine::Image* image)
{
    // The row is gone when the rows were cleared or rebuilt shorter; the image is then dropped.
    engine::Node* node = getRow(row);
    if (!node)
        return;
    engine::RefPtr<engine::Texture2D> texture = engine::RefPtr<engine::Texture2D>::adopt(new engine::Texture2D());
    if (!texture->initWithImage(image))
        return;
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture.get());
    if (!sprite)
        return;
    const float side = 60.0f * unit();
    const engine::Size size = sprite->getContentSize();
    // The longer side is fitted to the icon side. A 120×60 image with a side of 60 gets scale 0.5,
    // drawn at 60×30.
    sprite->setScale(side / std::max(size.width, size.height));
    sprite->setPosition(engine::Vec2(10.0f * unit() + side / 2, node->getContentSize().height / 2));
    // A repeated answer for the same row replaces the earlier icon instead of stacking a second
    // one.
    node->removeChildByTag(kImageTag);
    sprite->setTag(kImageTag);
    node->addChild(sprite);
    m_images[static_cast<size_t>(row)] = true;
}

void RecommendViewController::onTap(const engine::Vec2& point)
{
    const float height = kRowHeight * unit();
    // The row comes from the distance below the page top. With a page height of 400 and a row
    // height of 80, y 250 gives 150 / 80 = 1.875, which is row 1. A point just above the page
    // truncates to row 0, so the next line also checks `point.y`.
    const int row = static_cast<int>((pageHeight() - point.y) / height);
    if (point.y <= pageHeight() && row >= 0 && row < numberOfRows())
        appPage(row);
}

void RecommendViewController::appPage(int row)
{
    // The bounds are checked here as well, so any caller with a stale row index opens nothing.
    if (row < 0 || row >= numberOfRows())
        return;
    // Only digits make a store address; GSUtilIOS refuses anything else.
    GSUtilIOS::openStorePage(appField(m_appArray[static_cast<size_t>(row)].asValueMap(), "appstoreId"));
}
