#pragma once

#include "engine/core/Color4B.h"
#include "engine/core/Rect.h"
#include "engine/core/RefPtr.h"

#include "game/pagereader/WebPageText.h"
#include "game/screens/web/BaseViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::network
{
class HttpRequest;
class HttpResponse;
} // namespace engine::network

/// The in-app web page screen, drawn by the engine: a bar in the page colour
/// with the bar title and a close button over the page, which is fetched with
/// the engine's HTTP client and shown as text: the page's own title, then its
/// text, each link a line of its own that a tap opens through the
/// application's `openURL`; a drag scrolls a page longer than the screen. Nothing in the page runs. Until the page is
/// received its address stands on the page, the "loading" indicator over it
/// and the network activity indicator on.
///
/// The answer is taken each drawn frame, as the scheduler stands still under
/// the page; the received page is read by the page reader in a process of its
/// own (`PageReader`) and shown on the first drawn frame after it has been
/// read, the indicators staying until then. When the network monitor reports
/// the internet unreachable, or the page cannot be fetched in time, or the
/// reader fails on it (one log line says why), the indicators end and the
/// offline alert is shown. Closing the page ends its transfer and its reader.
/// Main thread only.
class PageReader;

class HomepageViewController : public BaseViewController
{
public:
    static const engine::Color3B kPageBarColor;
    static const engine::Color4B kPageTitleColor;
    static const engine::Color4B kTextColor;
    static const engine::Color4B kLinkColor;
    static constexpr const char* kOfflineMessage = "ネットワーク環境が悪いため\n表示出来ませんでした";

    /// Autoreleased.
    static HomepageViewController* homepageViewController();
    ~HomepageViewController() override;

    /// The page to show and the bar's title.
    void site(const std::string& url, const std::string& name);
    const std::string& getUrl() const { return m_url; }
    const std::string& getTitleName() const { return m_titleName; }

    /// The status bar's network activity indicator, shared by every page.
    static bool isNetworkActivityIndicatorVisible();
    /// How many times the page was asked to load.
    int getLoadCount() const { return m_loads; }
    /// How long a load may take in all, in seconds, however steadily the page trickles in (60 by default);
    /// a later load fails past it, as an unreachable page does. Closing the page ends its load at once.
    static void setLoadTimeLimit(double seconds);
    static double getLoadTimeLimit();

    /// The page has been received and is shown.
    bool isLoaded() const { return m_loaded; }
    /// The last load failed (the offline alert was shown).
    bool hasFailed() const { return m_failed; }
    /// What the page shows once loaded.
    const WebPageText& getPageText() const { return m_text; }
    /// How far the text is scrolled up, in points, and how far it can be.
    float getScroll() const { return m_scroll; }
    float getScrollRange() const { return m_scrollRange; }
    /// Where each shown link lies on the page, unscrolled (page coordinates, origin bottom left), and
    /// where it leads.
    struct LinkArea
    {
        engine::Rect area;
        std::string url;
    };
    const std::vector<LinkArea>& getLinkAreas() const { return m_linkAreas; }

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;
    void onTap(const engine::Vec2& point) override;
    /// Scrolls the page's text.
    void onDrag(const engine::Vec2& delta) override;

private:
    HomepageViewController() = default;

    void offLine();
    void offLineAlert();
    void loadRequest();
    /// Drops the load under way: its answer, when it comes, is ignored.
    void cancelLoad();
    /// Takes the answer of the load under way, when it has come.
    void takeAnswer();
    void pageArrived(engine::network::HttpResponse* response);
    /// Shows the page once its text has been read.
    void pageRead(long code);
    /// Ends the indicators and shows the offline alert.
    void loadFailed();
    void showPage();
    bool openLink(const std::string& url);

    std::string m_url;
    std::string m_titleName;
    int m_loads = 0;
    bool m_loaded = false;
    bool m_failed = false;
    WebPageText m_text;
    engine::RefPtr<engine::network::HttpRequest> m_request;
    // The load's answer counts only while this lives: a new load, a close or the page's end drops it.
    std::shared_ptr<char> m_loadToken;
    // The received page while it is read; dropped like the answer.
    std::unique_ptr<PageReader> m_reader;
    long m_readCode = 0;
    engine::RefPtr<engine::EventListener> m_afterDraw;
    engine::Node* m_address = nullptr;
    engine::Node* m_content = nullptr;
    std::vector<LinkArea> m_linkAreas;
    float m_scroll = 0.0f;
    float m_scrollRange = 0.0f;
};
