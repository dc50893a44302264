#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"

#include "game/screens/web/BaseViewController.h"

#include <string>
#include <vector>

namespace engine
{
class EventListener;
class Image;
} // namespace engine

namespace engine::network
{
class HttpRequest;
} // namespace engine::network

/// The recommended-apps table, drawn by the engine: one row per application
/// of the maker's list (image, name in grey 0.34, description in grey 0.44;
/// odd rows grey 0.98, even rows white). A tap on a row opens that
/// application's store page. No screen of the game opens it.
///
/// The list and the images come through the engine's HTTP client over
/// https. While the page is shown the Director is paused, so the page hands
/// the client's finished transfers to their callbacks itself, once per
/// drawn frame. Main thread only.
class RecommendViewController : public BaseViewController
{
public:
    static constexpr const char* kTitle = "おすすめアプリ";
    static constexpr const char* kOfflineMessage = "ネットワーク環境が悪いため\nデータが取得出来ませんでした";
    static constexpr const char* kNoListMessage = "おすすめアプリの情報を\n取得できませんでした";
    /// Row height in points of a 320-point-wide screen.
    static constexpr float kRowHeight = 80.0f;
    static constexpr size_t kMaxImageBytes = 2 * 1024 * 1024;
    /// How long an image may take in all, in seconds; closing the page ends its transfers at once.
    static constexpr int kImageSeconds = 60;

    /// Autoreleased.
    static RecommendViewController* recommendViewController();

    ~RecommendViewController() override;

    int numberOfRows() const { return static_cast<int>(m_appArray.size()); }
    /// The row's node (null beyond the rows) and its image once downloaded.
    engine::Node* getRow(int row) const;
    bool hasImage(int row) const;
    /// Opens the store page of the row's application.
    void appPage(int row);

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;
    void onTap(const engine::Vec2& point) override;

private:
    RecommendViewController() = default;

    void offLine();
    void recommendApp();
    void reloadData();
    void loadImage(int row, const std::string& name);
    void setImage(int row, engine::Image* image);
    void pumpTransfers();

    engine::ValueVector m_appArray;
    std::vector<engine::Node*> m_rows;
    std::vector<bool> m_images;
    engine::RefPtr<engine::EventListener> m_afterDraw;
    // The image requests sent while the page is up, cancelled when it goes.
    std::vector<engine::RefPtr<engine::network::HttpRequest>> m_imageRequests;
    int m_transfers = 0;
    int m_generation = 0;
};
