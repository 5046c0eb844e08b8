#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace kelvo::ui {

// The AutoDetect log of this run, as the worker reports it entry by entry. It is never saved;
// closing the window hides it and keeps the text.
class AutoDetectLogWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AutoDetectLogWindow(QWidget* parent = nullptr);

    // Appends one entry; line breaks inside it start new lines.
    void appendEntry(const QString& entry);
    QString text() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPlainTextEdit* m_log = nullptr;
};

} // namespace kelvo::ui
