/*
 * Builds the show search and the details below it, and reports what the user does there as
 * signals. Results come in through showResults or showAlone, which fill the list and empty the
 * details; showDetails fills these once a show's data is at hand. The list's current row
 * (chosenShow) and the show whose details are displayed (currentShow) are therefore separate and
 * can differ. The current id, the page link, the id text and the provider name describe one show,
 * and clearDetails resets them together.
 */
#include "ShowPanel.h"

#include "Actions.h"
#include "models/RowsModel.h"
#include "widgets/Building.h"
#include "widgets/ListDelegate.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

ShowPanel::ShowPanel(ActionCollection& actions, QWidget* parent) : QWidget(parent)
{
    m_shows = new RowsModel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_headerShows = sectionHeader(u"HeaderTVShows"_s, u"TV Shows"_s, this);
    layout->addWidget(m_headerShows);
    auto* searchRow = new QHBoxLayout;
    m_search = named(new QLineEdit(this), u"edSearchSeries"_s, u"Search TV shows"_s);
    m_search->setPlaceholderText(u"Search: leave out the year and special characters, \"%\" is a wildcard, "
                                 u"part of the name or the English name works; or TVDB:12345, TMDB:12345, "
                                 u"TVMAZE:12345"_s);
    m_search->setToolTip(m_search->placeholderText());
    auto* searchButton = pushButton(u"btnSearchSeries"_s, u"Search"_s, this);
    bindButton(searchButton, actions[Command::Search]);
    m_history = named(new QToolButton(this), u"btnHistoryMenu"_s, u"History"_s);
    m_history->setText(u"History"_s);
    m_history->setPopupMode(QToolButton::InstantPopup);
    // The menu is created without entries; its object name is how other code can find it to fill
    // it.
    m_history->setMenu(named(new QMenu(m_history), u"menuHistoryList"_s));
    m_language = named(new QToolButton(this), u"btnChangeLanguage"_s, u"Language"_s);
    m_language->setText(u"English"_s);
    m_language->setPopupMode(QToolButton::InstantPopup);
    auto* getEpisodes = pushButton(u"btnGetEpisodes"_s, u"Get Episodes"_s, this);
    bindButton(getEpisodes, actions[Command::GetEpisodes]);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(searchButton);
    searchRow->addWidget(m_history);
    searchRow->addWidget(m_language);
    searchRow->addWidget(getEpisodes);
    layout->addLayout(searchRow);
    m_found = named(new QListView(this), u"lbSeriesFound"_s, u"TV shows found"_s);
    m_found->setModel(m_shows);
    m_found->setAlternatingRowColors(true);
    m_found->setMinimumHeight(60);
    // The view does not take ownership of an item delegate, so the delegate is made a child of the
    // view and goes with it.
    m_found->setItemDelegate(new ListDelegate(m_found));
    layout->addWidget(m_found, 1);
    m_headerDetails = sectionHeader(u"HeaderTVShowDetails"_s, u"TV Show Details"_s, this);
    layout->addWidget(m_headerDetails);
    layout->addWidget(buildDetails());

    // Enter in the field runs the same action as the Search button, so both take one path.
    connect(m_search, &QLineEdit::returnPressed, actions[Command::Search], &QAction::trigger);
    // textEdited follows typing only, not setText, so setSearchText neither forgets the current
    // show nor emits searchEdited.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Any typing forgets the current show; an empty field empties the details.
        m_current = {};
        m_providerLink.clear();
        m_providerIdText.clear();
        if (text.isEmpty())
            clearDetails();
        emit searchEdited(text);
    });
    // Only a mouse click arrives here. A row made current by choose() emits no showClicked, so its
    // caller has to go on by itself.
    connect(m_found, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit showClicked(providers::LongShowId{index.data(RowsModel::IdRole).toLongLong()});
    });
    // This has to come after buildDetails, because it writes to the labels created there.
    clearDetails();
}

QWidget* ShowPanel::buildDetails()
{
    auto* details = new QWidget(this);
    auto* layout = new QVBoxLayout(details);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    m_bannerFrame = named(new QFrame(details), u"BannerFrame"_s);
    m_bannerFrame->setFrameShape(QFrame::StyledPanel);
    auto* bannerLayout = new QVBoxLayout(m_bannerFrame);
    bannerLayout->setContentsMargins(1, 1, 1, 1);
    m_banner = named(new QLabel(m_bannerFrame), u"BannerImage"_s, u"Banner"_s);
    m_banner->setAlignment(Qt::AlignCenter);
    // The fixed size is also the box into which showDetails fits a banner, so the layout does not
    // shift with the picture's size.
    m_banner->setFixedSize(300, 55);
    m_banner->setScaledContents(false);
    bannerLayout->addWidget(m_banner);
    auto* facts = new QVBoxLayout;
    m_title = named(new QLabel(details), u"LabelSeriesTitle"_s);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_status = named(new QLabel(u"(N/A)"_s, details), u"LabelStatus"_s);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(m_title);
    titleRow->addWidget(m_status);
    titleRow->addStretch(1);
    facts->addLayout(titleRow);
    auto* factRow = new QHBoxLayout;
    factRow->addWidget(named(new QLabel(u"First Aired:"_s, details), u"LabelFirstAired_Label"_s));
    m_firstAired = named(new QLabel(u"N/A"_s, details), u"LabelFirstAired"_s);
    factRow->addWidget(m_firstAired);
    factRow->addSpacing(12);
    factRow->addWidget(named(new QLabel(u"Network:"_s, details), u"LabelNetwork_Label"_s));
    m_network = named(new QLabel(u"N/A"_s, details), u"LabelNetwork"_s);
    factRow->addWidget(m_network);
    factRow->addStretch(1);
    facts->addLayout(factRow);
    auto* linkRow = new QHBoxLayout;
    m_providerPage = named(new QLabel(details), u"urlProviderShow"_s);
    m_copyId = named(new QLabel(details), u"lblCopyProviderIDToClipboard"_s);
    linkRow->addWidget(m_providerPage);
    linkRow->addSpacing(12);
    linkRow->addWidget(m_copyId);
    linkRow->addStretch(1);
    facts->addLayout(linkRow);
    row->addWidget(m_bannerFrame);
    row->addLayout(facts, 1);
    layout->addLayout(row);
    m_overview = named(new QPlainTextEdit(details), u"memoOverview"_s, u"Overview"_s);
    m_overview->setReadOnly(true);
    m_overview->setMaximumHeight(70);
    layout->addWidget(m_overview);

    // The desktop opens the page; nothing here waits for the browser.
    connect(m_providerPage, &QLabel::linkActivated, this, [this] {
        // Typing in the search field forgets the show but leaves the link's text in place until
        // the details are cleared or filled again, so a click may come without a current show.
        if (m_current.value >= 0 && !m_providerLink.isEmpty())
            QDesktopServices::openUrl(QUrl(m_providerLink));
    });
    connect(m_copyId, &QLabel::linkActivated, this, [this] {
        if (m_current.value < 0 || m_providerIdText.isEmpty())
            return;
        QGuiApplication::clipboard()->setText(m_providerIdText);
        // The title is read from the label, so the signal carries it as displayed, without colons
        // if showDetails removed them.
        emit idCopied(m_title->text(), m_providerIdText);
    });
    return details;
}

void ShowPanel::applyLook(bool dark)
{
    const QColor frame = dark ? QColor(0x30, 0x30, 0x30) : palette().color(QPalette::Mid);
    // The selector names the frame by its object name. A QLabel is a QFrame too, so a plain QFrame
    // rule would also colour the banner label inside it.
    m_bannerFrame->setStyleSheet(u"QFrame#BannerFrame { background: "_s + frame.name() + u"; }"_s);
    writeLinks();
}

void ShowPanel::writeLinks()
{
    // Without a show the labels keep what clearDetails wrote, so a change of appearance brings no
    // links back.
    if (m_linkProvider.isEmpty())
        return;
    // The colour goes into the anchors: a label fixes its link colour when its text is set,
    // so a new appearance needs the text written again.
    const QString colour = QGuiApplication::palette().color(QPalette::Link).name();
    // The targets "page" and "id" only make the text clickable. The linkActivated handlers ignore
    // them and use m_providerLink and m_providerIdText.
    const auto link = [&](const QString& target, const QString& caption) -> QString {
        return u"<a href=\""_s + target + u"\" style=\"color:"_s + colour + u"\">"_s +
               caption.toHtmlEscaped() + u"</a>"_s;
    };
    // With the provider "TVDB" the labels read "Open TVDB page" and "Copy TVDB ID".
    m_providerPage->setText(link(u"page"_s, u"Open "_s + m_linkProvider + u" page"_s));
    m_copyId->setText(link(u"id"_s, u"Copy "_s + m_linkProvider + u" ID"_s));
}

QString ShowPanel::searchText() const
{
    return m_search->text();
}

void ShowPanel::setSearchText(const QString& text)
{
    m_search->setText(text);
}

void ShowPanel::showResults(const QList<providers::SearchResultEntry>& found)
{
    QList<ListRow> rows;
    rows.reserve(found.size());
    // Each row carries the show's long id next to its text; a click and chosenShow read it back
    // through IdRole.
    for (const providers::SearchResultEntry& entry : found)
        rows.append({entry.text, entry.id.value, {}});
    m_shows->setRows(rows);
    clearDetails();
}

void ShowPanel::showAlone(providers::LongShowId id, const QString& caption)
{
    clearDetails();
    // The row has to exist before choose(0) can make it current. The details stay empty and
    // currentShow() stays none until showDetails is called.
    m_shows->setRows({ListRow{caption, id.value, {}}});
    choose(0);
}

providers::LongShowId ShowPanel::chosenShow() const
{
    // Without a current row a default LongShowId is returned, the same value that clearDetails
    // gives m_current.
    const QModelIndex index = m_found->currentIndex();
    return index.isValid() ? providers::LongShowId{index.data(RowsModel::IdRole).toLongLong()}
                           : providers::LongShowId{};
}

int ShowPanel::resultCount() const
{
    return m_shows->rowCount();
}

void ShowPanel::choose(int row)
{
    m_found->setCurrentIndex(m_shows->index(row));
}

QString ShowPanel::currentTitle() const
{
    return m_title->text();
}

void ShowPanel::clearDetails()
{
    // These four members are reset before the labels, so the link handlers find nothing to open or
    // copy and writeLinks returns at once.
    m_current = {};
    m_providerLink.clear();
    m_providerIdText.clear();
    m_linkProvider.clear();
    m_banner->clear();
    // Setting a text replaces any pixmap the label held, so an earlier show's banner cannot
    // remain.
    m_banner->setText(u"Banner not available"_s);
    m_title->setText(u"Nothing Selected or Data Incomplete"_s);
    m_firstAired->setText(u"---"_s);
    m_network->setText(u"---"_s);
    m_status->setText(u"---"_s);
    m_overview->setPlainText(u"(no overview)"_s);
    m_providerPage->setText(u" "_s);
    m_providerPage->setEnabled(false);
    m_copyId->setText(u" "_s);
    m_copyId->setEnabled(false);
}

void ShowPanel::showDetails(const jobs::ShowView& view, bool stripColon)
{
    // A view without details counts as no show: everything is emptied, the current show included,
    // and the view's id is not taken over.
    if (!view.details) {
        clearDetails();
        return;
    }
    const catalogue::ShowDetails& show = *view.details;
    m_current = view.id;
    // The title is a copy, so removing the colons leaves the show's data as it is. Every colon
    // goes: "Show: Part: Two" becomes "Show Part Two".
    QString title = show.name;
    if (stripColon)
        title.remove(u':');
    m_title->setText(title);
    m_firstAired->setText(show.firstAired);
    m_network->setText(show.network);
    m_status->setText(catalogue::statusText(show.status));
    if (view.banner.isNull()) {
        m_banner->setText(u"Banner not available"_s);
    } else {
        // The picture is fitted into the label with its proportions kept. A banner of 600 x 100
        // becomes 300 x 50 in the 300 x 55 label, since the width is the tighter limit.
        m_banner->setPixmap(QPixmap::fromImage(
            view.banner.scaled(m_banner->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    m_providerLink = show.providerLink;
    // Provider and number are joined by a colon, as in "TVDB:12345", the form that the search
    // field's hint offers for a search by id.
    m_providerIdText = show.provider + u':' + QString::number(show.providerId);
    // The provider's name has to be set before writeLinks, which reads it and does nothing while
    // it is empty.
    m_linkProvider = show.provider;
    writeLinks();
    m_providerPage->setEnabled(true);
    m_copyId->setEnabled(true);
    m_overview->setPlainText(show.overview.isEmpty() ? u"(no overview)"_s : show.overview);
}

} // namespace kelvo::ui
