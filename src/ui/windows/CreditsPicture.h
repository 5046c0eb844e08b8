#pragma once

#include <QWidget>

namespace kelvo::ui {

// The About window's picture of the credited parties: one tile each for the toolkit, the
// database, the media tools and the three catalogues, in the order of the credit columns
// below it. Each tile is drawn here (a simple emblem of what the party gives and its name):
// no mark of theirs is copied. One variant for each appearance.
class CreditsPicture : public QWidget
{
    Q_OBJECT
public:
    CreditsPicture(bool dark, QWidget* parent = nullptr);

    bool isDark() const { return m_dark; }
    // The names on the tiles, left to right.
    static QStringList names();
    // The colours of tile `i`: its fill and its text (which reads on the fill).
    std::pair<QColor, QColor> tileColours(int i) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_dark;
};

} // namespace kelvo::ui
