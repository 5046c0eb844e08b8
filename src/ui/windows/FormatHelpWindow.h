#pragma once

#include <QDialog>

class QLabel;

namespace kelvo::ui {

// A reference card of the file-name format codes, left open beside the format being edited.
// Modeless and kept above other windows; closing hides it.
class FormatHelpWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr QSize windowSize{1299, 602};

    explicit FormatHelpWindow(QWidget* parent = nullptr);

    // Shows the window centred on its parent (or raises it where it is when already shown).
    void showCentred();
    // Shown beside `window` (the preferences), never over `keepFree` (the format field).
    void showBeside(const QRect& window, const QRect& keepFree);

protected:
    bool event(QEvent* event) override;

private:
    void applyLook();

    QList<QLabel*> m_accented;
};

} // namespace kelvo::ui
