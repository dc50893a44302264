#pragma once

#include "engine/scene/Node.h"

#include <sys/types.h>

namespace engine::extension
{

/// A row (or column) of a table view, carrying its index; -1 when not in use.
class TableViewCell : public Node
{
public:
    /// Null when init fails.
    static TableViewCell* create();

    ~TableViewCell() override;

    ssize_t getIdx() const { return m_idx; }
    void setIdx(ssize_t idx) { m_idx = idx; }
    void reset() { m_idx = -1; }

protected:
    TableViewCell() = default;

private:
    ssize_t m_idx = -1;
};

} // namespace engine::extension
