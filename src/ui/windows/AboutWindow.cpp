/*
 * Builds the About window: version facts and a copy button on the left, title, notices and credits
 * on the right. The constructor creates the widgets once, and label() and link() record theirs in
 * lists as they go. applyLook() walks those lists to set colours and link texts, so it has to run
 * after the widgets exist and again whenever the palette changes. Showing the window fills in the
 * database version and centres it on its parent.
 */
#include "AboutWindow.h"

#include "AppIcon.h"
#include "CreditsPicture.h"
#include "WindowLook.h"
#include "app/Version.h"
#include "db/Schema.h"
#include "theme/Contrast.h"

#include "widgets/Building.h"
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

namespace {

// Plain UTF-16 literals, turned into QStrings by buildCredits when the columns are made.
struct Credit
{
    const char16_t* heading;
    const char16_t* url;
    const char16_t* description;
};

// "1.2.3" from 123: the schema version as the window shows it.
QString dottedVersion(int version)
{
    // Each decimal digit becomes a part of its own, so no part can go above 9: 130 gives "1.3.0".
    QString digits = QString::number(version);
    QStringList parts;
    for (const QChar c : digits)
        parts << QString(c);
    return parts.join(u'.');
}

} // namespace

// Adds the label to m_greyTexts, which is how applyLook finds it. The accessible name is a copy of
// the text given here, so code that changes the text later has to set the name again, as showEvent
// does.
QLabel* AboutWindow::label(const QString& name, const QString& text)
{
    auto* l = new QLabel(text, this);
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setAccessibleName(text);
    setPixelFont(l, 13);
    m_greyTexts << l;
    return l;
}

// The label stays without text until applyLook writes the anchor, because the link colour is part
// of that markup. The accessible name holds the bare text instead of the HTML.
QLabel* AboutWindow::link(const QString& name, const QString& url, const QString& text)
{
    auto* l = new QLabel(this);
    l->setObjectName(name);
    l->setAccessibleName(text);
    l->setOpenExternalLinks(true);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    l->setToolTip(url);
    setPixelFont(l, 13);
    m_links << Link{l, url, text};
    return l;
}

// The widgets belong to the window from the start, but the returned layout has no parent until the
// constructor adds it to its own. m_sqliteVersion is also created here, so this must run before
// the window is first shown.
QLayout* AboutWindow::buildFacts()
{
    // Left: the picture, the three version rows and the copy button.
    auto* left = new QVBoxLayout;
    auto* picture = new AppIconView(this, QMargins(40, 4, 40, 12));
    // Shorter than first planned: the system line takes five lines on Linux.
    picture->setFixedSize(300, 190);
    left->addWidget(picture);
    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(8);
    auto* version = label(u"lblVersion"_s, app::versionText(true));
    // Left empty here; showEvent writes the text.
    m_sqliteVersion = label(u"lblSQLiteVersion"_s, QString());
    auto* os = label(u"lblOSInfo"_s, app::systemInfo(true));
    const QList<std::pair<QString, QLabel*>> rows{
        {u"Application:"_s, version}, {u"SQLite Lib:"_s, m_sqliteVersion}, {u"Your system:"_s, os}};
    for (int row = 0; row < int(rows.size()); ++row) {
        QLabel* caption = label(QString(), rows[row].first);
        caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // Wrapping and the width cap go together: a long system line grows downwards instead of
        // widening the column.
        rows[row].second->setWordWrap(true);
        rows[row].second->setMaximumWidth(193);
        rows[row].second->setTextInteractionFlags(Qt::TextSelectableByMouse);
        facts->addWidget(caption, row, 0);
        facts->addWidget(rows[row].second, row, 1, Qt::AlignTop);
    }
    facts->setColumnStretch(1, 1);
    left->addLayout(facts);
    left->addStretch(1);
    auto* copy = new QPushButton(u"Copy Application Info"_s, this);
    copy->setObjectName(u"btnCopyInfo"_s);
    copy->setAccessibleName(copy->text());
    copy->setToolTip(u"Copy System and Application info,\nconvenient for when reporting issues."_s);
    // Push buttons in a dialog are auto-default. Switched off here, so that Enter goes to OK even
    // while this button has the focus.
    copy->setAutoDefault(false);
    left->addWidget(copy);
    connect(copy, &QPushButton::clicked, this, &AboutWindow::copyApplicationInfo);
    return left;
}

QLayout* AboutWindow::buildCredits()
{
    static const Credit credits[] = {
        {u"Built with Qt", u"https://www.qt.io",
         u"The cross-platform application framework of Kelvo's windows."},
        {u"Database Engine by SQLite", u"https://www.sqlite.org",
         u"The most used, self contained, high performance database engine in the world!"},
        {u"FFprobe by the FFmpeg", u"https://ffmpeg.org",
         u"The leading multimedia framework, licensed under the LGPLv2.1."},
        {u"Powered by TVMaze", u"https://www.tvmaze.com",
         u"TV Show data generously provided by TVMaze and it's users."},
        {u"Powered by TheTVDB", u"https://thetvdb.com",
         u"TV Show data generously provided by TheTVDB and it's users."},
        {u"Powered by The Movie DB", u"https://www.themoviedb.org",
         u"TV Show data generously provided by The Movie DB and it's users."},
    };
    // Runs parallel to credits. A new entry needs a name at the same position here and a higher
    // count in the loop below.
    static const char16_t* const linkNames[] = {u"urlQt",     u"urlSQLite",  u"urlFFmpeg",
                                                u"urlTVMaze", u"urlTheTVDB", u"urlTheMovieDB"};
    auto* columns = new QHBoxLayout;
    columns->setSpacing(14);
    for (int i = 0; i < 6; ++i) {
        const Credit& credit = credits[i];
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        const QString url = QString::fromUtf16(credit.url);
        auto* heading = label(u"lblCredit"_s + QString::number(i + 1), QString::fromUtf16(credit.heading));
        heading->setWordWrap(true);
        // Starts from the font label() has set, so the pixel size is kept. The minimum height is
        // measured afterwards because bold metrics may differ.
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        // Room for two lines in every column keeps the links of all six on one line.
        heading->setMinimumHeight(2 * heading->fontMetrics().lineSpacing());
        heading->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        column->addWidget(heading);
        column->addWidget(link(QString::fromUtf16(linkNames[i]), url, QString(url).remove(u"https://"_s)));
        auto* description = label(QString(), QString::fromUtf16(credit.description));
        description->setWordWrap(true);
        column->addWidget(description);
        // Index 2 is the FFmpeg entry, the one with extra links. Reordering the table means
        // changing this number too.
        if (i == 2) {
            auto* small = new QHBoxLayout;
            small->addWidget(link(u"urlFFmpegLicense"_s,
                                  u"https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html"_s,
                                  u"License"_s));
            small->addWidget(
                link(u"urlFFmpegSources"_s, u"https://ffmpeg.org/download.html"_s, u"sources"_s));
            small->addStretch(1);
            column->addLayout(small);
        }
        column->addStretch(1);
        // Equal stretch shares the width evenly between the columns.
        columns->addLayout(column, 1);
    }
    return columns;
}

AboutWindow::AboutWindow(const QString& dataFolder, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_dataFolder(dataFolder)
{
    setObjectName(u"fmAbout"_s);
    setWindowTitle(u"Kelvo - About"_s);
    setFixedSize(windowSize);
    setModal(false);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(24);

    layout->addLayout(buildFacts());

    // Right: title, notices, divider, the six credits and OK.
    auto* right = new QVBoxLayout;
    right->setSpacing(4); // the window's height is fixed: room for the credits picture
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(u"Kelvo"_s, this);
    title->setObjectName(u"lblTitle"_s);
    title->setAccessibleName(title->text());
    setPixelFont(title, 32, true);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    const QString home = app::homePage();
    titleRow->addWidget(link(u"urlParvane"_s, home, QString(home).remove(u"https://"_s)), 0, Qt::AlignTop);
    right->addLayout(titleRow);
    right->addWidget(label(u"lblFreeNotice"_s,
                           u"Kelvo is free software under the GNU General Public License, version 3 or "
                           u"later, built on the tools and data credited below."_s));
    // section() returns what follows the first © in the title line, and the sign is then put back
    // in front. A line without the sign would leave nothing between "© " and the closing words.
    right->addWidget(label(u"lblCopyright"_s, u"© "_s + app::productTitleLine(u"2013"_s).section(u'©', 1) +
                                                  u" The Kelvo developers"_s));
    // Made directly and not through label(), which keeps it out of m_greyTexts; applyLook gives it
    // the selection colour instead of grey.
    m_participation = new QLabel(u"Participation in collecting and maintaining TV Show data with \nthe below "
                                 u"listed data providers is appreciated and encouraged."_s,
                                 this);
    m_participation->setObjectName(u"lblParticipation"_s);
    m_participation->setAccessibleName(m_participation->text());
    m_participation->setAlignment(Qt::AlignRight);
    setPixelFont(m_participation, 11);
    right->addWidget(m_participation);
    auto* divider = new QFrame(this);
    divider->setObjectName(u"shapeDivider"_s);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    right->addStretch(1);
    right->addWidget(divider);
    right->addSpacing(8);
    // Both pictures are created and placed in the layout. applyLook shows the one that matches the
    // palette, so a change of theme needs no rebuilding.
    for (const bool dark : {true, false}) {
        auto* logos = new CreditsPicture(dark, this);
        m_logos << logos;
        right->addWidget(logos);
    }
    right->addSpacing(8);

    right->addLayout(buildCredits());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"btnOK"_s);
    ok->setAccessibleName(ok->text());
    ok->setToolTip(u"Close About Box"_s);
    ok->setDefault(true);
    buttons->addWidget(ok);
    right->addLayout(buttons);
    layout->addLayout(right, 1);

    // OK only hides the window. The object and its widgets remain, ready to be shown again.
    connect(ok, &QPushButton::clicked, this, &QDialog::hide);
    // Needed before the first show as well: until now the links have no text and both pictures are
    // still in play.
    applyLook();
}

void AboutWindow::copyApplicationInfo() const
{
    QGuiApplication::clipboard()->setText(app::applicationInfo(m_dataFolder));
}

// Runs on each show, so the window returns to the centre of its parent even if it was moved
// before. Without a parent its position is left alone.
void AboutWindow::showEvent(QShowEvent* event)
{
    // The schema number goes through dottedVersion, so a value of 42 would read "DB version 4.2".
    m_sqliteVersion->setText(app::sqliteVersionText() + u" (DB version "_s +
                             dottedVersion(db::currentDatabaseVersion) + u')');
    m_sqliteVersion->setAccessibleName(m_sqliteVersion->text());
    if (QWidget* main = parentWidget())
        centreOn(this, main->frameGeometry());
    applyLook();
    QDialog::showEvent(event);
}

// Recolours first and then lets QDialog handle the event as usual. applyLook sets palettes on the
// child labels and not on the window itself.
bool AboutWindow::event(QEvent* event)
{
    if (isPaletteChange(event))
        applyLook();
    return QDialog::event(event);
}

// Starts from the application's palette each time, not from colours set earlier, so repeated calls
// do not build on one another.
void AboutWindow::applyLook()
{
    const QPalette base = QApplication::palette(this);
    const QColor window = base.color(QPalette::Window);
    // Grey text and the selection colour keep their hue and move in lightness until they read
    // on the window: a plain grey or a light accent does not on a light grey window.
    const QColor selection = theme::readableOn(base.color(QPalette::Highlight), window);
    QPalette grey = base;
    // WindowText is the role a QLabel draws its plain text with.
    grey.setColor(QPalette::WindowText, theme::readableOn(QColor(Qt::gray), window));
    for (QLabel* text : std::as_const(m_greyTexts))
        text->setPalette(grey);
    // The colour goes into the link itself: a label's palette does not reach its anchors.
    for (const Link& link : std::as_const(m_links))
        link.label->setText(u"<a href=\""_s + link.url.toHtmlEscaped() + u"\" style=\"color:"_s +
                            selection.name() + u"; text-decoration: underline\">"_s +
                            link.text.toHtmlEscaped() + u"</a>"_s);
    // Exactly one of the two pictures passes: with a dark palette the one whose isDark() is true,
    // otherwise the other.
    for (CreditsPicture* logos : std::as_const(m_logos))
        logos->setVisible(logos->isDark() == looksDark(base));
    QPalette participation = base;
    participation.setColor(QPalette::WindowText, selection);
    m_participation->setPalette(participation);
}

} // namespace kelvo::ui
