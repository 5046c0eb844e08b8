#pragma once

#include "jobs/Jobs.h"

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace kelvo::ui {

class ActionCollection;
class RowsModel;

// The upper left of the main window: the show search (field, history and language buttons,
// the found shows) and the details of the chosen show (banner, facts, links, overview).
class ShowPanel : public QWidget
{
    Q_OBJECT
public:
    ShowPanel(ActionCollection& actions, QWidget* parent = nullptr);

    QString searchText() const;
    void setSearchText(const QString& text);
    QLabel* showsHeader() const { return m_headerShows; }
    QLabel* detailsHeader() const { return m_headerDetails; }
    QToolButton* historyButton() const { return m_history; }
    QToolButton* languageButton() const { return m_language; }
    QListView* foundShows() const { return m_found; }

    // The found shows; the details empty until one is chosen.
    void showResults(const QList<providers::SearchResultEntry>& found);
    // One show alone in the list, chosen (a show picked from the history).
    void showAlone(providers::LongShowId id, const QString& caption);
    // The show of the list's current row, or none.
    providers::LongShowId chosenShow() const;
    int resultCount() const;
    void choose(int row);

    void showDetails(const jobs::ShowView& view, bool stripColon);
    // The banner's frame follows the appearance.
    void applyLook(bool dark);
    void clearDetails();
    // The show whose details are shown, or none.
    providers::LongShowId currentShow() const { return m_current; }
    QString currentTitle() const;

signals:
    // The search text was typed into: the current show is forgotten.
    void searchEdited(const QString& text);
    void showClicked(kelvo::providers::LongShowId id);
    void idCopied(const QString& title, const QString& id);

private:
    QWidget* buildDetails();

    RowsModel* m_shows = nullptr;
    providers::LongShowId m_current;
    QString m_providerLink;
    QString m_providerIdText;
    QString m_linkProvider; // the provider the two links name, empty without a show
    // Writes the two links in the palette's link colour of the moment.
    void writeLinks();

    QLabel* m_headerShows = nullptr;
    QLabel* m_headerDetails = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_history = nullptr;
    QToolButton* m_language = nullptr;
    QListView* m_found = nullptr;
    QFrame* m_bannerFrame = nullptr;
    QLabel* m_banner = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_firstAired = nullptr;
    QLabel* m_network = nullptr;
    QLabel* m_providerPage = nullptr;
    QLabel* m_copyId = nullptr;
    QPlainTextEdit* m_overview = nullptr;
};

} // namespace kelvo::ui
