#pragma once

#include "game/screens/BaseViewController.h"

#include <string>

/// The in-app web page screen, drawn by the engine: a bar in the page colour
/// with the page's title and a close button, and, there being no web view,
/// the page's address on the page with the "loading" indicator over it.
///
/// When the network monitor reports the internet unreachable it shows the
/// offline alert instead of loading. Main thread only.
class HomepageViewController : public BaseViewController
{
public:
    static const engine::Color3B kPageBarColor;
    static constexpr const char* kOfflineMessage = "ネットワーク環境が悪いため\n表示出来ませんでした";

    /// Autoreleased.
    static HomepageViewController* homepageViewController();

    /// The page to show and the bar's title.
    void site(const std::string& url, const std::string& name);
    const std::string& getUrl() const { return m_url; }
    const std::string& getTitleName() const { return m_titleName; }

    /// The status bar's network activity indicator, shared by every page.
    static bool isNetworkActivityIndicatorVisible();
    /// How many times the page was asked to load.
    int getLoadCount() const { return m_loads; }

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

private:
    HomepageViewController() = default;

    void offLine();
    void offLineAlert();
    void loadRequest();

    std::string m_url;
    std::string m_titleName;
    int m_loads = 0;
};
