/*
 * Shows a show's episodes in a list and keeps the order controls, find field, counters and pop-up
 * menu around it in step. Rows come in through setEntries and live in the model; selection, counts
 * and details are read back from the model and the view. The numbering order is spread over the
 * radio buttons, the check box and m_alternative, and order() joins them. A user's change goes out
 * as orderChanged, while setOrderChoice sets the same controls silently. Opening the order menu
 * for a show whose orders are unknown emits ordersWanted, and the answer returns through
 * setShowOrders.
 */
#include "EpisodesPanel.h"

#include "Actions.h"
#include "models/RowsModel.h"
#include "models/StatusTexts.h"
#include "widgets/Building.h"
#include "widgets/ListDelegate.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

namespace {
const QString otherOrdersCaption = u"Others"_s;
const QString otherOrdersTip = u"The other episode orders the show's catalogue publishes"_s;
// In pixels. The button has a stretch factor in its row, so without this bound it would take much
// of the spare width.
constexpr int maxOrderButtonWidth = 180;

} // namespace

// The drop-down of the other orders: its caption is cut to the room the row leaves it, so
// that the row fits the narrowest left side, and asks for its whole width where there is room.
class OrderButton : public QToolButton
{
public:
    // Sets only the caption that bounds sizeHint; the button has no text until setCaption is
    // called.
    OrderButton(const QString& plain, QWidget* parent) : QToolButton(parent), m_plain(plain) {}
    // Keeps the whole caption and cuts it for the present width at once. updateGeometry is needed
    // because sizeHint depends on m_caption; if the layout then changes the width, resizeEvent
    // cuts again.
    void setCaption(const QString& caption)
    {
        m_caption = caption;
        updateGeometry();
        elide();
    }
    const QString& caption() const { return m_caption; }
    // No wider than the caption without a choice: the left side keeps its width when the
    // window grows, whatever order is chosen; a chosen order's name shows whole only where the
    // row has room to spare.
    QSize sizeHint() const override
    {
        // Measured from the stored captions, not from the text shown: that one is already cut to
        // the width, and a hint based on it could not grow back.
        const QFontMetrics metrics = fontMetrics();
        const int caption =
            std::min(metrics.horizontalAdvance(m_caption), metrics.horizontalAdvance(m_plain));
        return {frame() + caption, QToolButton::sizeHint().height()};
    }
    QSize minimumSizeHint() const override
    {
        // Room for the first three letters and the ellipsis, which is as far as the layout may
        // squeeze the button.
        return {frame() + fontMetrics().horizontalAdvance(u"Oth…"_s), sizeHint().height()};
    }

protected:
    // The cut depends on the width, so each new size needs it made again from the whole caption.
    void resizeEvent(QResizeEvent* event) override
    {
        QToolButton::resizeEvent(event);
        elide();
    }

private:
    // What the button needs beside its text: the arrow and the margins.
    int frame() const { return QToolButton::sizeHint().width() - fontMetrics().horizontalAdvance(text()); }
    // Cuts the caption to the width left beside the frame. At a width of 120 and a frame of 40, 80
    // pixels remain for the text; a button narrower than its frame gets 0, not a negative width.
    void elide()
    {
        const QString shown =
            fontMetrics().elidedText(m_caption, Qt::ElideRight, std::max(width() - frame(), 0));
        if (shown != text())
            setText(shown);
    }

    QString m_plain; // the caption without a choice
    QString m_caption;
};

// Builds the widgets first and connects them afterwards, so that initial states such as the
// checked Aired button announce no change.
EpisodesPanel::EpisodesPanel(ActionCollection& actions, QWidget* parent) : QWidget(parent)
{
    m_model = new RowsModel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_header = sectionHeader(u"HeaderEpisodes"_s, u"Episodes"_s, this);
    layout->addWidget(m_header);
    m_list = named(new QListView(this), u"lbEpisodesFound"_s, u"Episodes found"_s);
    m_list->setModel(m_model);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setAlternatingRowColors(true);
    m_delegate = new ListDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    layout->addWidget(m_list, 1);

    auto* orderRow = new QHBoxLayout;
    orderRow->addWidget(new QLabel(u"Order"_s, this));
    m_aired = named(new QRadioButton(u"Aired"_s, this), u"rbAirDateSort"_s);
    m_aired->setChecked(true);
    m_dvd = named(new QRadioButton(u"DVD"_s, this), u"rbDVDSortOrder"_s);
    // The show's other orders, by name: looked up only when the user opens the choice.
    m_orderButton =
        named(new OrderButton(otherOrdersCaption, this), u"btnEpisodeOrders"_s, u"Other episode orders"_s);
    m_orderButton->setCaption(otherOrdersCaption);
    m_orderButton->setPopupMode(QToolButton::InstantPopup);
    // Preferred lets the layout shrink the button below its size hint, down to minimumSizeHint,
    // when the row is tight.
    m_orderButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_orderButton->setMaximumWidth(maxOrderButtonWidth);
    m_orderButton->setToolTip(otherOrdersTip);
    m_orderMenu = named(new QMenu(m_orderButton), u"menuEpisodeOrders"_s);
    m_orderButton->setMenu(m_orderMenu);
    fillOrderMenu();
    m_continuous = named(new QCheckBox(u"Continuous"_s, this), u"cbContinuousNumbering"_s);
    m_selected = named(new QLabel(selectedEpisodesText(0), this), u"LabelSelectedEpisodes"_s);
    auto* find = named(new QLineEdit(this), u"edFind"_s, u"Find episodes"_s);
    find->setPlaceholderText(u"Find in episodes"_s);
    auto* clearFind = pushButton(u"btnClearFind"_s, u"X"_s, this);
    clearFind->setAccessibleName(u"Clear find episodes"_s);
    clearFind->setFixedWidth(32);
    m_matching = named(new QLabel(this), u"LabelMatchingEpisodes"_s);
    orderRow->addWidget(m_aired);
    orderRow->addWidget(m_dvd);
    orderRow->addWidget(m_orderButton, 1);
    orderRow->addWidget(m_continuous);
    orderRow->addWidget(m_selected);
    orderRow->addStretch(1);
    orderRow->addWidget(find);
    orderRow->addWidget(clearFind);
    orderRow->addWidget(m_matching);
    layout->addLayout(orderRow);

    connect(clearFind, &QPushButton::clicked, find, &QLineEdit::clear);
    connect(find, &QLineEdit::textChanged, this, &EpisodesPanel::updateMatches);
    // Aired and DVD replace a chosen alternative order.
    connect(m_dvd, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            showAlternative({});
        emit orderChanged();
    });
    // With an alternative order chosen both buttons are unchecked, so a click on Aired leaves DVD
    // silent and has to be reported here. Without the test for an alternative, going from DVD to
    // Aired would be reported twice.
    connect(m_aired, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked && !m_alternative.isEmpty()) {
            showAlternative({});
            emit orderChanged();
        }
    });
    // Asks again at each opening until the list is known. The menu is refilled before the signal
    // goes out, so that a note of an earlier failure gives way to the waiting one.
    connect(m_orderMenu, &QMenu::aboutToShow, this, [this] {
        if (m_orders.show.value >= 0 && !m_orders.listKnown) {
            m_lookUpFailed = false; // asked again
            fillOrderMenu();
            emit ordersWanted(m_orders.show);
        }
    });
    connect(m_continuous, &QCheckBox::toggled, this, &EpisodesPanel::orderChanged);
    // Goes through the action, so a double click takes the same path as the menu item and the
    // button.
    connect(m_list, &QListView::doubleClicked, actions[Command::AddEpisodes], &QAction::trigger);
    // Has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would stay with the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EpisodesPanel::updateSelectionCount);
    buildMenu(actions);
}

// The object names given here are what showMenu decides visibility by. An item with a name that
// showMenu does not list is shown whenever the list has rows.
void EpisodesPanel::buildMenu(ActionCollection& actions)
{
    // Shown by the right mouse button only; its items are the commands of the Episodes menu.
    m_menu = named(new QMenu(this), u"menuEpisodes"_s);
    m_menu->addAction(
        actions.alias(Command::AddEpisodes, u"menuEpisodesAdd"_s, u"Add Selected Episode(s)"_s, m_menu));
    m_menu->addSeparator()->setObjectName(u"menuEpisodesSeparatorAdd"_s);
    m_menu->addAction(actions.alias(Command::ShowEpisodeDetails, u"menuEpisodesShowDetails"_s,
                                    u"Show Episode Details"_s, m_menu));
    QAction* season = m_menu->addAction(u"Select this Season"_s);
    season->setObjectName(u"menuEpisodesSelectThisSeasonNow"_s);
    // The row was noted when the menu opened and the list may have changed since, so it is checked
    // against the present row count. Season headers and negative ids start nothing.
    connect(season, &QAction::triggered, this, [this] {
        if (m_menuRow < 0 || m_menuRow >= m_model->rowCount())
            return;
        const qint64 id = m_model->rows().at(m_menuRow).id;
        if (id >= 0 && id != catalogue::EpisodeListEntry::headerMarker)
            emit seasonRequested(id);
    });
    m_menu->addAction(actions.alias(Command::SelectAllNormalFound, u"menuEpisodesSelectAllNormal"_s,
                                    u"Select All Normal Episodes"_s, m_menu));
    m_menu->addAction(
        actions.alias(Command::SelectAllFound, u"menuEpisodesSelectAll"_s, u"Select All Episodes"_s, m_menu));
    m_menu->addSeparator()->setObjectName(u"menuEpisodesSeparatorSelection"_s);
    m_menu->addAction(
        actions.alias(Command::InverseFound, u"menuEpisodesSelectInverse"_s, u"Select Inverse"_s, m_menu));
    m_menu->addAction(
        actions.alias(Command::DeselectAllFound, u"menuEpisodesDeselectAll"_s, u"Deselect All"_s, m_menu));
    // A disabled note, so that the menu of an empty list still has something to show.
    QAction* empty = m_menu->addAction(u"Nothing to do here - your list is empty"_s);
    empty->setObjectName(u"menuEpisodesEmpty"_s);
    empty->setEnabled(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &EpisodesPanel::showMenu);
}

// Fits the menu to the selection and the row count, then opens it. `pos` is in the viewport's
// coordinates, which suits both indexAt and the mapping to the screen.
void EpisodesPanel::showMenu(const QPoint& pos)
{
    const QModelIndex under = m_list->indexAt(pos);
    m_menuRow = under.isValid() ? under.row() : -1;
    const qsizetype selected = m_list->selectionModel()->selectedRows().size();
    const int count = m_model->rowCount();
    // With three of twenty rows selected the adding and inverting items show, but not the details,
    // which need exactly one row. With no rows at all just the note about the empty list is left.
    for (QAction* a : m_menu->actions()) {
        const QString name = a->objectName();
        if (name == u"menuEpisodesAdd"_s || name == u"menuEpisodesSeparatorAdd"_s ||
            name == u"menuEpisodesSelectInverse"_s || name == u"menuEpisodesDeselectAll"_s ||
            name == u"menuEpisodesSeparatorSelection"_s)
            a->setVisible(selected > 0);
        else if (name == u"menuEpisodesShowDetails"_s)
            a->setVisible(selected == 1);
        else if (name == u"menuEpisodesEmpty"_s)
            a->setVisible(count == 0);
        else
            a->setVisible(count > 0);
    }
    // popup returns at once, so the row under the pointer has to stay in m_menuRow until an item
    // is picked.
    m_menu->popup(m_list->viewport()->mapToGlobal(pos));
}

// A chosen alternative outranks the DVD button: dvd is reported as true only while m_alternative
// is empty.
naming::EpisodeOrder EpisodesPanel::order() const
{
    return {m_dvd->isChecked() && m_alternative.isEmpty(), m_continuous->isChecked(), m_alternative};
}

void EpisodesPanel::setOrderChoice(providers::LongShowId show, const naming::EpisodeOrder& order,
                                   const catalogue::ShowOrders& orders)
{
    m_orders = orders;
    // Set apart from `orders`, so that setShowOrders compares later answers with the listed show
    // whatever show `orders` itself names.
    m_orders.show = show;
    m_lookUpFailed = false;
    {
        // All three are blocked, since checking one radio button also unchecks the other. The
        // blockers end with this scope, and showAlternative sets its own.
        const QSignalBlocker aired(m_aired), dvd(m_dvd), continuous(m_continuous);
        if (order.alternative.isEmpty())
            (order.dvd ? m_dvd : m_aired)->setChecked(true);
        m_continuous->setChecked(order.continuous);
    }
    // Needs m_orders in place, as it finds the caption there; the menu comes after it because its
    // check marks compare with m_alternative.
    showAlternative(order.alternative);
    fillOrderMenu();
}

void EpisodesPanel::setShowOrders(const catalogue::ShowOrders& orders)
{
    // An answer for a show the list has left since is of no use.
    if (orders.show != m_orders.show)
        return;
    m_orders = orders;
    // An answer that still has no list counts as a failed look-up and turns the waiting note into
    // the failure note. The chosen key stays as it is.
    m_lookUpFailed = !orders.listKnown;
    fillOrderMenu();
}

// Rebuilds the menu from m_orders, m_lookUpFailed and m_alternative, so it has to run after a
// change to any of them that the menu should show. At most one disabled note explains why there is
// nothing to choose.
void EpisodesPanel::fillOrderMenu()
{
    m_orderMenu->clear();
    const auto note = [this](const QString& text) { m_orderMenu->addAction(text)->setEnabled(false); };
    if (m_orders.show.value < 0)
        note(u"Get a show's episodes first"_s);
    else if (!m_orders.listKnown)
        note(m_lookUpFailed ? u"The show's episode orders could not be looked up"_s
                            : u"Looking up the show's episode orders ..."_s);
    else if (m_orders.orders.isEmpty())
        note(u"The show's catalogue has no other episode orders"_s);
    // Runs whichever note was added, so orders that are present are offered even while the full
    // list is unknown.
    for (qsizetype i = 0; i < m_orders.orders.size(); ++i) {
        const catalogue::AlternativeOrder& order = m_orders.orders[i];
        QAction* item = m_orderMenu->addAction(order.name);
        item->setObjectName(u"menuEpisodeOrder"_s + QString::number(i));
        item->setCheckable(true);
        item->setChecked(order.key == m_alternative);
        // The key is captured as a copy because `order` refers into m_orders, which a later answer
        // replaces.
        connect(item, &QAction::triggered, this, [this, key = order.key] { chooseAlternative(key); });
    }
}

// The user's way to an alternative order: unlike setOrderChoice it ends with orderChanged, and
// only if the key is a new one.
void EpisodesPanel::chooseAlternative(const QString& key)
{
    if (key == m_alternative) {
        fillOrderMenu(); // a click unchecks a checked item: it stays the choice
        return;
    }
    showAlternative(key);
    fillOrderMenu();
    emit orderChanged();
}

// Stores the key and shows it on the button, without any signal. A key that m_orders does not
// contain leaves the plain caption.
void EpisodesPanel::showAlternative(const QString& key)
{
    m_alternative = key;
    QString caption = otherOrdersCaption;
    for (const catalogue::AlternativeOrder& order : std::as_const(m_orders.orders))
        if (order.key == key)
            caption = order.name;
    m_orderButton->setCaption(caption);
    m_orderButton->setToolTip(key.isEmpty() ? otherOrdersTip : caption); // whole where it is cut
    if (key.isEmpty())
        return;
    // Neither built-in order is chosen: the buttons are unchecked for the while.
    const QSignalBlocker aired(m_aired), dvd(m_dvd);
    // Qt refuses to uncheck the checked button of an auto-exclusive group, so the exclusion is
    // lifted for both and restored afterwards. With the signals blocked, the caller alone decides
    // whether a change is announced.
    m_aired->setAutoExclusive(false);
    m_dvd->setAutoExclusive(false);
    m_aired->setChecked(false);
    m_dvd->setChecked(false);
    m_aired->setAutoExclusive(true);
    m_dvd->setAutoExclusive(true);
}

// The find field is not among them: it marks and counts rows but leaves the order and the list as
// they are.
QList<QWidget*> EpisodesPanel::jobControls() const
{
    return {m_aired, m_dvd, m_orderButton, m_continuous};
}

void EpisodesPanel::setScheme(const theme::ColourScheme* scheme)
{
    m_delegate->setScheme(scheme);
    // The view does not learn of a change inside its delegate, so the repaint is asked for here.
    m_list->viewport()->update();
}

// Replaces all rows, keeping text and id of each entry so that entries() can give them back in the
// same order.
void EpisodesPanel::setEntries(const QList<catalogue::EpisodeListEntry>& entries)
{
    QList<ListRow> rows;
    rows.reserve(entries.size());
    for (const catalogue::EpisodeListEntry& entry : entries)
        rows.append({entry.text, entry.episodeId, {}});
    m_model->setRows(rows);
    // Counted here because a model reset drops the view's selection without sending
    // selectionChanged.
    updateSelectionCount();
}

void EpisodesPanel::clear()
{
    setEntries({});
}

QList<catalogue::EpisodeListEntry> EpisodesPanel::entries() const
{
    QList<catalogue::EpisodeListEntry> entries;
    for (const ListRow& row : m_model->rows())
        entries.append({row.text, row.id});
    return entries;
}

int EpisodesPanel::rowCount() const
{
    return m_model->rowCount();
}

QList<qint64> EpisodesPanel::selectedIds() const
{
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // Qt returns the selected rows in no promised order, so they are sorted to follow the list.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QList<qint64> ids;
    for (const QModelIndex& index : rows) {
        const qint64 id = index.data(RowsModel::IdRole).toLongLong();
        // Besides the headers an id of 0 is dropped, which is also what toLongLong gives for data
        // that is no number.
        if (id != 0 && id != catalogue::EpisodeListEntry::headerMarker)
            ids << id;
    }
    return ids;
}

// One flag per row, the index being the row: of four rows with the second and fourth selected it
// gives false, true, false, true. applySelection takes the same form.
QList<bool> EpisodesPanel::selection() const
{
    QList<bool> selection(m_model->rowCount(), false);
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        selection[index.row()] = true;
    return selection;
}

void EpisodesPanel::applySelection(const QList<bool>& selection)
{
    QItemSelection chosen;
    // Stops at the shorter of the two lists. Rows without a flag end up unselected, because the
    // new selection replaces the old one.
    for (int row = 0; row < int(selection.size()) && row < m_model->rowCount(); ++row)
        if (selection[row])
            chosen.select(m_model->index(row), m_model->index(row));
    m_list->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    // select() sends no signal if the selection stays the same, so the label is brought up to date
    // here in any case.
    updateSelectionCount();
}

void EpisodesPanel::selectAll()
{
    m_list->selectAll();
}

void EpisodesPanel::clearSelection()
{
    m_list->clearSelection();
}

// Gives nothing unless exactly one row is selected and that row is an episode. A negative id, the
// header marker or a text with two underscores in a row rules it out.
std::optional<std::pair<qint64, QPoint>> EpisodesPanel::detailsTarget() const
{
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    if (selected.size() != 1)
        return std::nullopt;
    const QModelIndex index = selected.first();
    const qint64 id = index.data(RowsModel::IdRole).toLongLong();
    if (id < 0 || id == catalogue::EpisodeListEntry::headerMarker ||
        index.data(Qt::DisplayRole).toString().contains(u"__"_s))
        return std::nullopt;
    // From the menu the window appears beside the mouse; from the keyboard beside the row.
    QPoint pointer = QCursor::pos();
    // The viewport's area on the screen. If it spans 100 to 399 across and the pointer is at 50,
    // the pointer is outside and the centre of the row is used instead.
    const QRect viewport(m_list->viewport()->mapToGlobal(QPoint(0, 0)), m_list->viewport()->size());
    if (!viewport.contains(pointer))
        pointer = m_list->viewport()->mapToGlobal(m_list->visualRect(index).center());
    return std::pair{id, pointer};
}

// Tells episodes from other rows by their text, not their id: one with two underscores in a row is
// not counted.
void EpisodesPanel::updateSelectionCount()
{
    int selected = 0;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        if (!index.data(Qt::DisplayRole).toString().contains(u"__"_s))
            ++selected;
    m_selected->setText(selectedEpisodesText(selected));
}

// Hands the text to the delegate for painting and counts the matching rows itself. An empty text
// clears the label, so it does not read as a search with 0 matches.
void EpisodesPanel::updateMatches(const QString& text)
{
    m_delegate->setFindText(text);
    m_list->viewport()->update();
    if (text.isEmpty()) {
        m_matching->clear();
        return;
    }
    int matches = 0;
    for (const ListRow& row : m_model->rows()) {
        // Only what follows the first tab is searched: of "3\tThe Storm" that is "The Storm", so a
        // number before the tab finds nothing. Rows without a tab are not counted.
        const qsizetype tab = row.text.indexOf(u'\t');
        if (tab >= 0 && likeContains(row.text.mid(tab + 1), text))
            ++matches;
    }
    m_matching->setText(QString::number(matches) + (matches == 1 ? u" match"_s : u" matches"_s));
}

// Defined here because the header only declares OrderButton, and the conversion to its base class
// needs the whole type.
QToolButton* EpisodesPanel::orderButton() const
{
    return m_orderButton;
}

QString EpisodesPanel::orderCaption() const
{
    return m_orderButton->caption();
}

} // namespace kelvo::ui
