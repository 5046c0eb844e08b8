#pragma once

#include "theme/Colours.h"

#include <QStyledItemDelegate>

namespace kelvo::ui {

// Draws the rows of the found-shows and found-episodes lists: season headers centred on a
// line, episode numbers and titles in two columns, and the first match of the find text.
class ListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setFindText(const QString& text) { m_find = text; }
    // The colours to draw with; the scheme must outlive the delegate (the window owns both).
    void setScheme(const theme::ColourScheme* scheme) { m_scheme = scheme; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    QString m_find;
    const theme::ColourScheme* m_scheme = nullptr;
};

} // namespace kelvo::ui
