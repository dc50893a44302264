#include "game/screens/web/HomepageViewController.h"

#include "engine/core/ApplicationProtocol.h"
#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerCustom.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/Label.h"
#include "engine/ui/alerts/DVLAlertAction.h"
#include "engine/ui/alerts/DVLAlertController.h"

#include "game/data/GSUtilIOS.h"
#include "game/data/Localizable.h"
#include "game/screens/web/PageReader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

const engine::Color3B HomepageViewController::kPageBarColor(249, 214, 52);
// Dark grey: a white title or close cross vanishes into the yellow bar.
const engine::Color4B HomepageViewController::kPageTitleColor(87, 87, 87, 255);
const engine::Color4B HomepageViewController::kTextColor(51, 51, 51, 255);
const engine::Color4B HomepageViewController::kLinkColor(0, 102, 204, 255);

namespace
{

bool s_networkActivity = false;
// Like the start-up content sync's: a page that never ends must not hold the HTTP client's worker.
constexpr double kDefaultLoadSeconds = 60.0;
double s_loadSeconds = kDefaultLoadSeconds;

// A page is read whole into memory: a bigger answer is a failed load.
constexpr size_t kMaxPageBytes = 2 * 1024 * 1024;
constexpr size_t kMaxShownBlocks = 400;

/// A 22 x 22 point close button: a cross in the title's colour.
engine::Node* makeCloseButton(float unit)
{
    const float side = 22.0f * unit;
    auto* button = engine::LayerColor::create(engine::Color4B(255, 255, 255, 0), side, side);
    const float stroke = std::max(1.0f, 2.5f * unit);
    for (float angle : {45.0f, -45.0f})
    {
        auto* bar = engine::LayerColor::create(HomepageViewController::kPageTitleColor, side * 1.2f, stroke);
        bar->setIgnoreAnchorPointForPosition(false);
        bar->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        bar->setPosition(engine::Vec2(side / 2, side / 2));
        bar->setRotation(angle);
        button->addChild(bar);
    }
    return button;
}

/// A left-aligned text, broken into lines of at most `width`, its top left corner at its position; a
/// short one is only as wide as its text.
engine::Label* makeText(const std::string& text, float size, float width, const engine::Color4B& color)
{
    engine::Label* label = engine::DVLAlertController::createLabel(text, size, 0.0f, color);
    if (label && label->getContentSize().width > width)
        label = engine::DVLAlertController::createLabel(text, size, width, color);
    if (!label)
        return nullptr;
    label->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    label->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    return label;
}

} // namespace

HomepageViewController* HomepageViewController::homepageViewController()
{
    return engine::finishCreate(new (std::nothrow) HomepageViewController(), true);
}

HomepageViewController::~HomepageViewController() = default;

void HomepageViewController::site(const std::string& url, const std::string& name)
{
    m_url = url;
    m_titleName = name;
}

bool HomepageViewController::isNetworkActivityIndicatorVisible()
{
    return s_networkActivity;
}

void HomepageViewController::setLoadTimeLimit(double seconds)
{
    s_loadSeconds = std::isfinite(seconds) ? std::clamp(seconds, 0.1, 3600.0) : kDefaultLoadSeconds;
}

double HomepageViewController::getLoadTimeLimit()
{
    return s_loadSeconds;
}

void HomepageViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setBarColor(kPageBarColor);
    setTitleColor(kPageTitleColor);
    setTitleView(m_titleName, 20.0f, 0.0f);
    setLeftButton(makeCloseButton(unit()), [this] { close(); });

    m_loaded = false;
    m_failed = false;
    m_content = nullptr;
    m_linkAreas.clear();
    // Until the page comes its address stands on it.
    m_address = engine::DVLAlertController::createLabel(m_url, 12.0f * unit(), 300.0f * unit(),
                                                        engine::Color4B(112, 112, 112, 255));
    if (m_address)
    {
        m_address->setPosition(engine::Vec2(getPage()->getContentSize().width / 2, pageHeight() - 16.0f * unit()));
        getPage()->addChild(m_address);
    }
    auto* afterDraw = engine::EventListenerCustom::create(engine::Director::EVENT_AFTER_DRAW,
                                                          [this](engine::EventCustom*) { takeAnswer(); });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(afterDraw, 1);
    m_afterDraw.reset(afterDraw);

    loadRequest();
    showProgress(localizedString("loading"));
}

void HomepageViewController::viewDidAppear()
{
    offLine();
}

void HomepageViewController::viewWillDisappear()
{
    cancelLoad();
    dismissProgress();
    s_networkActivity = false;
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_afterDraw.get());
    m_afterDraw.reset();
    m_address = nullptr;
    m_content = nullptr;
    m_linkAreas.clear();
    m_scroll = 0.0f;
    m_scrollRange = 0.0f;
}

void HomepageViewController::offLine()
{
    if (!GSUtilIOS::isInternetReachable())
    {
        cancelLoad();
        s_networkActivity = false;
        dismissProgress();
        offLineAlert();
        return;
    }
    // The address may come from the services settings: the title names the page instead.
    engine::logInfo("HomepageViewController: request=\"%s\"", m_titleName.c_str());
    loadRequest();
    showProgress(localizedString("loading"));
}

void HomepageViewController::offLineAlert()
{
    engine::DVLAlertController::presentSimpleAlertControllerWithTitle("", kOfflineMessage);
}

void HomepageViewController::loadRequest()
{
    ++m_loads;
    s_networkActivity = true;
    // Loading the page again while it loads goes on with the load under way.
    if ((m_request && m_request->getUrl() == m_url) || m_reader)
        return;
    cancelLoad();
    engine::network::HttpClient* client = engine::network::HttpClient::getInstance();
    if (!client)
        return;
    m_request = engine::RefPtr<engine::network::HttpRequest>::adopt(new engine::network::HttpRequest());
    m_request->setRequestType(engine::network::HttpRequest::Type::GET);
    m_request->setUrl(m_url);
    m_request->setMaxResponseSize(kMaxPageBytes);
    m_request->setDeadline(
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s_loadSeconds)));
    m_loadToken = std::make_shared<char>();
    m_request->setResponseCallback(
        [this, token = std::weak_ptr<char>(m_loadToken)](engine::network::HttpClient*,
                                                         engine::network::HttpResponse* response)
        {
            if (!token.expired())
                pageArrived(response);
        });
    client->send(m_request.get());
}

void HomepageViewController::cancelLoad()
{
    m_loadToken.reset();
    m_reader.reset(); // a page still being read: its reader ends now
    // The transfer ends too: a page that never ends would hold every later request behind it.
    if (m_request)
        m_request->cancel();
    m_request.reset();
}

void HomepageViewController::takeAnswer()
{
    if (m_reader)
    {
        const PageReader::State state = m_reader->poll();
        if (state == PageReader::State::Reading)
            return;
        if (state == PageReader::State::Failed)
        {
            engine::logInfo("HomepageViewController: \"%s\" could not be read: %s", m_titleName.c_str(),
                            m_reader->getFailure().c_str());
            m_reader.reset();
            loadFailed();
            return;
        }
        m_text = m_reader->getPage();
        m_reader.reset();
        pageRead(m_readCode);
        return;
    }
    if (!m_request)
        return;
    if (engine::network::HttpClient* client = engine::network::HttpClient::getInstance())
        client->dispatchResponseOf(m_request.get());
}

void HomepageViewController::pageArrived(engine::network::HttpResponse* response)
{
    cancelLoad();
    if (!response->isSucceed())
    {
        // The reason names the address's host, which may come from the services settings: not logged.
        engine::logInfo("HomepageViewController: \"%s\" could not be loaded", m_titleName.c_str());
        loadFailed();
        return;
    }
    // An error page is a page too: it is shown, as a browser would. The page is read in a process of its own
    // and taken on a later frame; the indicators stay until then.
    const std::vector<char>& body = response->getResponseData();
    m_readCode = static_cast<long>(response->getResponseCode());
    m_reader = std::make_unique<PageReader>(std::string(body.begin(), body.end()), m_url);
}

void HomepageViewController::loadFailed()
{
    dismissProgress();
    s_networkActivity = false;
    m_failed = true;
    offLineAlert();
}

void HomepageViewController::pageRead(long code)
{
    dismissProgress();
    s_networkActivity = false;
    m_loaded = true;
    m_failed = false;
    engine::logInfo("HomepageViewController: \"%s\" loaded (HTTP %ld, %zu blocks)", m_titleName.c_str(), code,
                    m_text.getBlocks().size());
    showPage();
}

void HomepageViewController::showPage()
{
    engine::LayerColor* page = getPage();
    if (!page)
        return;
    if (m_address)
        m_address->removeFromParent();
    m_address = nullptr;
    if (m_content)
        m_content->removeFromParent();
    m_content = engine::Node::create();
    page->addChild(m_content);
    m_linkAreas.clear();

    const float margin = 12.0f * unit();
    const float width = page->getContentSize().width - 2 * margin;
    float top = pageHeight() - margin;
    auto place = [&](engine::Label* label, float gapAfter)
    {
        label->setPosition(engine::Vec2(margin, top));
        m_content->addChild(label);
        top -= label->getContentSize().height + gapAfter;
    };
    if (!m_text.getTitle().empty())
    {
        if (engine::Label* title = makeText(m_text.getTitle(), 18.0f * unit(), width, kTextColor))
            place(title, 10.0f * unit());
    }
    // A very long page is cut: its text would be more labels than a screen should hold.
    size_t shownBlocks = 0;
    for (const WebPageText::Block& block : m_text.getBlocks())
    {
        if (++shownBlocks > kMaxShownBlocks)
            break;
        const bool link = !block.link.empty();
        const float size = (block.heading ? 16.0f : 13.0f) * unit();
        engine::Label* label = makeText(block.text, size, width, link ? kLinkColor : kTextColor);
        if (!label)
            continue;
        const float gap = 8.0f * unit();
        place(label, gap);
        if (!link)
            continue;
        const engine::Size shown = label->getContentSize();
        const float bottom = top + gap;
        auto* underline = engine::LayerColor::create(kLinkColor, shown.width, std::max(1.0f, unit()));
        underline->setPosition(engine::Vec2(margin, bottom - 1.0f * unit()));
        m_content->addChild(underline);
        // The whole line is the link's, and a little around it, for a finger.
        m_linkAreas.push_back(
            {engine::Rect(0.0f, bottom - gap / 2, page->getContentSize().width, shown.height + gap), block.link});
    }
    m_scrollRange = std::max(0.0f, margin - top);
    m_scroll = 0.0f;
}

void HomepageViewController::onDrag(const engine::Vec2& delta)
{
    if (!m_content)
        return;
    // Up shows what lies below: the text follows the finger, from its top down to its end.
    m_scroll = std::clamp(m_scroll + delta.y, 0.0f, m_scrollRange);
    m_content->setPosition(engine::Vec2(0.0f, m_scroll));
}

void HomepageViewController::onTap(const engine::Vec2& point)
{
    const engine::Vec2 onText = point - engine::Vec2(0.0f, m_scroll);
    for (const LinkArea& link : m_linkAreas)
    {
        if (link.area.containsPoint(onText))
        {
            openLink(link.url);
            return;
        }
    }
}

bool HomepageViewController::openLink(const std::string& url)
{
    engine::ApplicationProtocol* application = engine::ApplicationProtocol::getRegisteredInstance();
    if (!application)
    {
        engine::logWarning("HomepageViewController: no application to open a link with");
        return false;
    }
    engine::logInfo("HomepageViewController: a link of \"%s\" opened", m_titleName.c_str());
    return application->openURL(url);
}
