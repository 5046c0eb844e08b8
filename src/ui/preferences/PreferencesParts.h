#pragma once

#include "PreferencesWindow.h"
#include "app/Feedback.h"
#include "jobs/Worker.h"
#include "widgets/Building.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QString>

// Shared by the two files of the preferences window: the one that lays the tabs out and
// the one that runs them.
namespace kelvo::ui::preferences {

// The history list's entries carry their catalogue and the show's id there.
inline constexpr int providerRole = 0x0100;   // Qt::UserRole
inline constexpr int providerIdRole = 0x0101; // Qt::UserRole + 1

using kelvo::ui::named;

// A caption for a control, which it names for assistive technology and the keyboard.
inline QLabel* caption(const QString& text, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

inline QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool stretch = true)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    if (stretch)
        layout->addStretch(1);
    return layout;
}

// A failure of one of the window's jobs, told on the worker.
inline void report(Core& core, const db::Status& status)
{
    if (!status)
        core.feedback.error(status.message());
}

} // namespace kelvo::ui::preferences

namespace kelvo::ui {

// What the window reads from the worker when it opens.
struct PreferencesWindow::Loaded
{
    db::Prefs prefs;
    QList<db::ReplaceCharRow> replaceChars;
    QList<db::HistoryEntry> history;
    QStringList linkChoices;
    QList<db::AutoDetectLink> links;
    QList<providers::Language> languages;
};

template <class Result>
void PreferencesWindow::job(std::function<Result(Core&)> work, std::function<void(Result)> done)
{
    m_worker.post<Result>(QString(), std::move(work), [window = QPointer(this), done](Result result) {
        if (!window)
            return;
        if (done)
            done(std::move(result));
        emit window->jobDone();
    });
}

} // namespace kelvo::ui
