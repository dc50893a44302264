#pragma once

namespace engine::extension
{

class ScrollView;

/// Told by an extension scroll view after each change of its offset or zoom.
class ScrollViewDelegate
{
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }
    virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

} // namespace engine::extension
