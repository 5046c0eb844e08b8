#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

namespace kelvo::ui {

// Runs `action` whenever `watched` receives an event of `type` (a click on a label, a resize
// of a splitter), without subclassing the widget. The event still reaches the widget.
class EventHook : public QObject
{
public:
    EventHook(QObject* watched, QEvent::Type type, std::function<void()> action)
        : QObject(watched), m_type(type), m_action(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            m_action();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_action;
};

} // namespace kelvo::ui
