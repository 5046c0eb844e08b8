#pragma once

#include <QDialog>

class QLabel;
class QLayout;

namespace kelvo::ui {

class CreditsPicture;

// Names the program and its version, the SQLite library and the system, credits what the
// program relies on, and copies the application info for support requests. Modeless; closing
// hides it.
class AboutWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr QSize windowSize{1336, 440};

    // `dataFolder` is the one the session opened; it ends the copied application info.
    explicit AboutWindow(const QString& dataFolder, QWidget* parent = nullptr);

    void copyApplicationInfo() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyLook();
    // A text of the window in its grey, and a link; both follow the appearance.
    QLabel* label(const QString& name, const QString& text);
    QLabel* link(const QString& name, const QString& url, const QString& text);
    QLayout* buildFacts();   // the picture, the version rows and the copy button
    QLayout* buildCredits(); // the six credits, a column each

    QString m_dataFolder;
    QLabel* m_sqliteVersion = nullptr;
    QLabel* m_participation = nullptr;
    struct Link
    {
        QLabel* label;
        QString url;
        QString text;
    };
    QList<Link> m_links;
    QList<QLabel*> m_greyTexts;
    QList<CreditsPicture*> m_logos; // one for each appearance, one of them shown
};

} // namespace kelvo::ui
