/*
 * Builds the web page screen on BaseViewController's hooks. viewDidLoad draws the bar, title,
 * close button and address label and starts a load. viewDidAppear checks reachability again and
 * then either alerts or loads once more. viewWillDisappear removes the progress indicator. The
 * shared network-activity flag is set by each load and cleared only when a page goes away.
 */
#include "game/screens/HomepageViewController.h"

#include "engine/core/Color4B.h"
#include "engine/core/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/Label.h"
#include "engine/ui/alerts/DVLAlertAction.h"
#include "engine/ui/alerts/DVLAlertController.h"

#include "game/data/GSUtilIOS.h"
#include "game/data/Localizable.h"

#include <algorithm>

const engine::Color3B HomepageViewController::kPageBarColor(249, 214, 52);

namespace
{

bool s_networkActivity = false;

/// A 22 x 22 point close button: a white cross.
engine::Node* makeCloseButton(float unit)
{
    // Everything scales with unit: at unit 2 the button is 44 x 44 with 5-point bars, and at unit
    // 0.2 the stroke floors at 1.
    const float side = 22.0f * unit;
    auto* button = engine::LayerColor::create(engine::Color4B(255, 255, 255, 0), side, side);
    const float stroke = std::max(1.0f, 2.5f * unit);
    for (float angle : {45.0f, -45.0f})
    {
        // Each bar is 1.2 times the side, centred and turned by ±45 degrees, so the two bars cross
        // in the middle over the fully transparent button.
        auto* bar = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), side * 1.2f, stroke);
        // Makes the anchor set below take effect, so each bar is placed and rotated about its own
        // centre.
        bar->setIgnoreAnchorPointForPosition(false);
        bar->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        bar->setPosition(engine::Vec2(side / 2, side / 2));
        bar->setRotation(angle);
        button->addChild(bar);
    }
    return button;
}

} // namespace

HomepageViewController* HomepageViewController::homepageViewController()
{
    auto* page = new HomepageViewController();
    page->autorelease();
    return page;
}

void HomepageViewController::site(const std::string& url, const std::string& name)
{
    m_url = url;
    m_titleName = name;
}

bool HomepageViewController::isNetworkActivityIndicatorVisible()
{
    return s_networkActivity;
}

void HomepageViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setBarColor(kPageBarColor);
    setTitleView(m_titleName, 20.0f, 0.0f);
    setLeftButton(makeCloseButton(unit()), [this] { close(); });

    // No web view draws the page: its address stands in for it.
    if (engine::Label* address = engine::DVLAlertController::createLabel(m_url, 12.0f * unit(), 300.0f * unit(),
                                                                         engine::Color4B(112, 112, 112, 255)))
    {
        // Centred horizontally, 16 units below the top of the page.
        address->setPosition(engine::Vec2(getPage()->getContentSize().width / 2, pageHeight() - 16.0f * unit()));
        getPage()->addChild(address);
    }
    loadRequest();
    showProgress(localizedString("loading"));
}

void HomepageViewController::viewDidAppear()
{
    // Runs after viewDidLoad's own load, so a page opened while online counts two loads. When
    // offline, this removes the progress indicator viewDidLoad showed and then alerts.
    offLine();
}

void HomepageViewController::viewWillDisappear()
{
    dismissProgress();
    // Cleared only here, since no load ever finishes. The flag is shared, so closing any page
    // clears it for all pages.
    s_networkActivity = false;
}

void HomepageViewController::offLine()
{
    if (!GSUtilIOS::isInternetReachable())
    {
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
    // Each request is counted and sets the shared activity flag.
    ++m_loads;
    // The load starts and, there being no web view, never finishes.
    s_networkActivity = true;
}
