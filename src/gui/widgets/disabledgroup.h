#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <initializer_list>
#include <utility>

namespace loftwing {

// Disables a group of controls for its lifetime and gives each its own enabled state back
// afterwards. A disabled widget disables its children with it, and Qt restores them when it is
// enabled again, so the group names only the outer widgets.
class DisabledGroup
{
public:
    explicit DisabledGroup(std::initializer_list<QWidget *> widgets)
    {
        for (QWidget *widget : widgets) {
            if (!widget)
                continue;
            m_widgets.append({widget, widget->isEnabled()});
            widget->setEnabled(false);
        }
    }
    ~DisabledGroup()
    {
        for (const auto &[widget, wasEnabled] : std::as_const(m_widgets)) {
            if (widget)
                widget->setEnabled(wasEnabled);
        }
    }
    DisabledGroup(const DisabledGroup &) = delete;
    DisabledGroup &operator=(const DisabledGroup &) = delete;

private:
    QList<std::pair<QPointer<QWidget>, bool>> m_widgets;
};

} // namespace loftwing
