#pragma once

#include "db/History.h"
#include "db/ReplaceChars.h"

#include <QTableWidget>

namespace kelvo::ui {

// The replacement characters as typed. A cell holds its text with the tokens "[SPACE]" and
// "[EMPTY]" standing for one space and for nothing; the editor shows the real text.
class ReplaceCharsGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit ReplaceCharsGrid(QWidget* parent = nullptr);

    void setRows(const QList<db::ReplaceCharRow>& rows);
    // The rows top to bottom, cells as stored; a row added here has id 0.
    QList<db::ReplaceCharRow> rows() const;
    void addEmptyRow();
    // The rows without the selected ones.
    QList<db::ReplaceCharRow> rowsWithoutSelection() const;

    // The text a cell shows and stores for what the user typed, and the reverse.
    static QString cellText(const QString& typed);
    static QString editorText(const QString& cell);
};

// The AutoDetect links: the title AutoDetect reads, the show chosen for it, its catalogue and
// id. Titles are kept lower case and unique; a duplicate is refused for a second.
class LinksGrid : public QTableWidget
{
    Q_OBJECT
public:
    static constexpr int refusalMilliseconds = 1000;

    explicit LinksGrid(QWidget* parent = nullptr);

    // With no choices the grid shows two hint rows and is disabled: there is nothing to link to.
    void setContents(const QStringList& choices, const QList<db::AutoDetectLink>& links);
    bool hasChoices() const { return !m_choices.isEmpty(); }
    const QStringList& choices() const { return m_choices; }
    void addEmptyRow();
    // The title of the current row, or empty.
    QString currentTitle() const;
    QList<db::LinkGridRow> rows() const;

    // The part of a show text before its catalogue marker; "No show selected" for nothing.
    static QString shownShowText(const QString& showText);

signals:
    // A title equal to another row's was typed; `refused` is true for the second it is shown.
    void duplicateTitle(bool refused);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void cellEdited(QTableWidgetItem* item);
    void setRowCells(int row, const QStringList& cells);

    QStringList m_choices;
    bool m_updating = false;
};

} // namespace kelvo::ui
