#pragma once

#include "engine/core/Vector.h"
#include "engine/ui/MenuItem.h"

#include <cstdint>

namespace engine
{

/// A menu item that cycles through sub-items: each activation shows the next
/// one before the callback runs, so the callback reads the new index. The
/// shown sub-item is the toggle's only child (tag kCurrentItemTag); the
/// toggle retains all of them.
class MenuItemToggle : public MenuItem
{
public:
    static constexpr int kCurrentItemTag = 0x4d454e55;
    static constexpr uint32_t kNoIndex = UINT32_MAX;

    /// A toggle over a null-terminated list of sub-items, showing the first;
    /// null when allocation fails.
    static MenuItemToggle* createWithCallback(const Callback& callback, MenuItem* item, ...);
    static MenuItemToggle* createWithCallback(const Callback& callback, const Vector<MenuItem*>& items);

    ~MenuItemToggle() override;

    /// Shows sub-item `index`. An index past the last sub-item is refused with
    /// a log line and the current one kept.
    void setSelectedIndex(uint32_t index);
    uint32_t getSelectedIndex() const { return m_selectedIndex; }
    /// The shown sub-item, or null.
    MenuItem* getSelectedItem() const;
    const Vector<MenuItem*>& getSubItems() const { return m_subItems; }
    void addSubItem(MenuItem* item);

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemToggle() = default;
    bool initWithCallback(const Callback& callback, const Vector<MenuItem*>& items);

private:
    size_t subItemCount() const { return static_cast<size_t>(m_subItems.size()); }

    uint32_t m_selectedIndex = kNoIndex;
    Vector<MenuItem*> m_subItems;
};

} // namespace engine
