#pragma once

#include "theme/Colours.h"

#include <QStyledItemDelegate>

namespace kelvo::ui {

// Draws the cells of the two rename-list grids: alternating row colours, the selection
// colours, and the first occurrence of the grid's find text on the highlight colours
// (A to Z compared without case, every other character as it is).
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setFindText(const QString& text) { m_find = text; }
    const QString& findText() const { return m_find; }
    // The colours to draw with; the scheme must outlive the delegate (the window owns both).
    void setScheme(const theme::ColourScheme* scheme) { m_scheme = scheme; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    QString m_find;
    const theme::ColourScheme* m_scheme = nullptr;
};

} // namespace kelvo::ui
