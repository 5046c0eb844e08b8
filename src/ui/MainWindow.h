#pragma once

#include <QMainWindow>

class QLabel;
class QPushButton;

namespace kelvo::app {
class Session;
}

namespace kelvo::ui {

class GuiFeedback;

// The main window: a thin controller over the core session.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{1247, 628};

    MainWindow(app::Session& session, GuiFeedback& feedback, QWidget* parent = nullptr);

    // Takes the stored position and size when the preferences ask for it, else centres.
    void placeWindow();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showNotification(const QString& title, const QString& message);

    app::Session& m_session;
    GuiFeedback& m_feedback;
    QLabel* m_selectedItemsWarning = nullptr;
    QLabel* m_selectedItems = nullptr;
    bool m_closed = false;
};

} // namespace kelvo::ui
