/*
 * Lays out a two-column reference card from two constant tables: the codes with purpose and
 * example on the left, the longer explanation on the right. All labels are made once in the
 * constructor, and the window is afterwards only shown, raised and hidden. Two ways of showing it
 * differ in placement alone, and both leave an already visible window where the user has put it.
 * Labels gathered in m_accented are recoloured by applyLook whenever the palette changes.
 */
#include "FormatHelpWindow.h"

#include "WindowLook.h"

#include "widgets/Building.h"
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

namespace {

// One row of the reference grid; the constructor reads the three texts in this order as columns 0,
// 1 and 2.
struct Code
{
    const char16_t* code;
    const char16_t* purpose;
    const char16_t* example;
};

// The order here is the order on screen, and the position also goes into the labels' object names,
// so inserting a row renames the labels of all rows after it. This is display text only: nothing
// in this window interprets the codes. The window has a fixed size, so further rows must fit into
// its height.
constexpr Code codes[] = {
    {u"%N", u"Series name", u"E.g.: Stargate SG-1 (without year)"},
    {u"%NY", u"Series name", u"E.g.: Stargate SG-1 (with optional year)"},
    {u"%NFY", u"Series name", u"E.g.: Stargate SG-1 (1997) (forced year)"},
    {u"%TVDBID", u"TVDB ID number", u"E.g.: 72449"},
    {u"%T", u"Episode Title", u"E.g.: Message in a bottle"},
    {u"%D", u"Episode First Aired Date", u"E.g.: 1998-08-07"},
    {u"%Y", u"Year this show started", u"E.g.: 1997"},
    {u"%S", u"Season", u"E.g.: 2"},
    {u"%SZ", u"Season", u"E.g.: 02 (each season same number of digits)"},
    {u"%Sx", u"Season", u"E.g.: 002 (forced minimum width, ex. %S3)"},
    {u"%E", u"Episode", u"E.g.: 7"},
    {u"%EZ", u"Episode", u"E.g.: 07 (each episode same number of digits)"},
    {u"%Ex", u"Episode", u"E.g.: 007 (forced minimum width, ex. %E3)"},
    {u"%A,  %.A", u"Audio Codec", u"E.g.: AC3, .AC3"},
    {u"%L,  %.L", u"Audio Layout", u"E.g.: stereo, 5.1, 7.1"},
    {u"%C,  %.C", u"Audio Channels", u"E.g.: 2ch, .2ch"},
    {u"%V,  %.V", u"Video Codec", u"E.g.: H264, .H264"},
    {u"%R,  %.R", u"Video Resolution", u"E.g.: 1920x1080, .1920x1080"},
    {u"%F,  %.F", u"Video Format", u"E.g.: 1080p, .1080p"},
};

// Each array element becomes one paragraph. Adjacent literals join into one, so the commas alone
// separate the paragraphs, and leaving one out would merge two of them.
const char16_t* const explanation[] = {
    u"%NY gives the name of the show with its year as the catalogue stores it (some names carry "
    u"one, most do not), %N the name without a year, and %NFY the name with the year always added.",
    u"%SZ and %EZ add leading zeros so that all season numbers (or all episode numbers) of one "
    u"show have the same width. Only these two follow the preference for a minimum of two digits.",
    u"%Sn and %En, with n from 0 to 10, write the number with at least n digits, filled with "
    u"leading zeros: %S3 gives 002.",
    u"The codec codes need ffprobe enabled (CodecDetect), which makes adding files slower.",
    u"The media codes (%A, %C, %L, %V, %R, %F) may be written with or without a period: \"%A\" "
    u"gives AC3, \"%.A\" gives .AC3.",
    u"Text in square brackets is a repeat block: it is repeated with the data of each further "
    u"episode merged into the row, and left out for a single episode. "
    u"Example: %SZx%EZ[x%EZ] gives 02x07x08 for two merged episodes.",
};

} // namespace

FormatHelpWindow::FormatHelpWindow(QWidget* parent)
    // Not above every other window: it would cover the very field it explains.
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"fmFormatHelp"_s);
    setWindowTitle(u"Kelvo - Filename Format Help"_s);
    setFixedSize(windowSize);
    // The user goes on typing in another window while this one is open, so it must not block input
    // there.
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* panels = new QHBoxLayout;
    panels->setSpacing(32);

    auto* reference = new QVBoxLayout;
    auto* referenceHead = new QLabel(u"Reference Available Codes:"_s, this);
    referenceHead->setObjectName(u"lblReferenceHeader"_s);
    referenceHead->setAccessibleName(referenceHead->text());
    setPixelFont(referenceHead, 13, true);
    reference->addWidget(referenceHead);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(2);
    for (int row = 0; row < int(std::size(codes)); ++row) {
        const Code& code = codes[row];
        const QString name = u"Code"_s + QString::number(row + 1);
        int column = 0;
        for (const char16_t* text : {code.code, code.purpose, code.example}) {
            auto* label = new QLabel(QString::fromUtf16(text), this);
            // The fourth row, %TVDBID, gives lblCode4, lblCode4Purpose and lblCode4Example: the
            // code itself carries no suffix.
            label->setObjectName(u"lbl"_s + name +
                                 (column == 0   ? u""_s
                                  : column == 1 ? u"Purpose"_s
                                                : u"Example"_s));
            label->setAccessibleName(label->text());
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // Only the code column is bold and accented; the other two keep the ordinary text
            // colour.
            if (column == 0) {
                setPixelFont(label, 13, true);
                m_accented << label;
            }
            grid->addWidget(label, row, column);
            ++column;
        }
    }
    // The example column takes the spare width, so codes and purposes stay as narrow as their
    // texts.
    grid->setColumnStretch(2, 1);
    reference->addLayout(grid);
    // Takes up the height left below the grid, so the rows stay packed at the top.
    reference->addStretch(1);
    // The stretch factors 5 here and 4 for the explanation share the width between the panels in
    // that ratio.
    panels->addLayout(reference, 5);

    auto* about = new QVBoxLayout;
    auto* aboutHead = new QLabel(u"About Codes and Numbering:"_s, this);
    aboutHead->setObjectName(u"lblAboutCodesHeader"_s);
    aboutHead->setAccessibleName(aboutHead->text());
    setPixelFont(aboutHead, 13, true);
    about->addWidget(aboutHead);
    QStringList paragraphs;
    for (const char16_t* paragraph : explanation)
        paragraphs << QString::fromUtf16(paragraph);
    // One label holds all paragraphs, with a blank line between them, so a selection can run
    // across the whole explanation.
    auto* text = new QLabel(paragraphs.join(u"\n\n"_s), this);
    text->setObjectName(u"lblAboutCodes"_s);
    text->setAccessibleName(u"About codes and numbering"_s);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    about->addWidget(text, 1);
    panels->addLayout(about, 4);
    layout->addLayout(panels, 1);

    auto* bottom = new QHBoxLayout;
    auto* tip = new QLabel(u"Tip: You can leave this window open while editing"_s, this);
    tip->setObjectName(u"lblTip"_s);
    tip->setAccessibleName(tip->text());
    m_accented << tip;
    auto* close = new QPushButton(u"Close"_s, this);
    close->setObjectName(u"btnClose"_s);
    close->setAccessibleName(close->text());
    // Push buttons in a QDialog are auto-default otherwise, and pressing Enter could then close
    // the card.
    close->setAutoDefault(false);
    bottom->addWidget(tip);
    bottom->addStretch(1);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    // Runs once m_accented is complete; labels added to it later would stay uncoloured until the
    // next palette change.
    applyLook();
}

void FormatHelpWindow::showCentred()
{
    // Placement happens only when the window is hidden, so asking for help again brings it forward
    // without undoing a move by the user. Without a parent there is nothing to centre on, and the
    // position is left to the defaults.
    if (!isVisible()) {
        if (QWidget* main = parentWidget())
            centreOn(this, main->frameGeometry());
    }
    show();
    raise();
}

void FormatHelpWindow::showBeside(const QRect& window, const QRect& keepFree)
{
    if (!isVisible()) {
        // The screen holding the middle of `window` is used. screenAt gives null when that point
        // lies on no screen, for instance when the window is dragged mostly off the edge; the
        // primary screen then stands in.
        const QScreen* screen = QGuiApplication::screenAt(window.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        // The frame is not known before the first show: the title bar is allowed for.
        const QSize frame = size() + QSize(2, 32);
        // Should there be no screen at all, `window` itself serves as the available area.
        move(placeBeside(frame, window, keepFree, screen ? screen->availableGeometry() : window));
    }
    show();
    raise();
}

bool FormatHelpWindow::event(QEvent* event)
{
    if (isPaletteChange(event))
        applyLook();
    // The base class still gets the event after the recolouring, since QDialog does its own work
    // on it.
    return QDialog::event(event);
}

void FormatHelpWindow::applyLook()
{
    // Starting from the application's palette rather than a label's current one means an accent
    // from the previous appearance is not carried over. Only the labels get a palette here, so the
    // window itself keeps following the desktop.
    QPalette accent = QApplication::palette(this);
    accent.setColor(QPalette::WindowText, accentColour(accent));
    for (QLabel* label : std::as_const(m_accented))
        label->setPalette(accent);
}

} // namespace kelvo::ui
