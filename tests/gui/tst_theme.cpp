// The colour arithmetic, the contrast rule and the scheme derived from the appearance: pure
// functions, checked against worked values.
#include "theme/Colours.h"
#include "theme/Contrast.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo::ui::theme;

// Compares the colour functions with fixed results, and where a fixed result would say too little,
// with the rule the result must keep. A slot ending in _data fills a table, and Qt Test then calls
// the slot of the same name once per row, where QFETCH reads the columns by name. The later tables
// build on the earlier ones: scheme, header and button colours come from darkening and lightening
// by whole percentages, so a change to the rounding moves their expected values too. No test keeps
// state for the next, so they can run in any order.
class ThemeTest : public QObject
{
    Q_OBJECT

private slots:
    void darkenAndLighten_data()
    {
        QTest::addColumn<bool>("lightenIt");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QColor>("expected");
        // 255 × 5 % = 12.75 rounds to 13; 10 × 5 % = 0.5 rounds away from zero to 1.
        QTest::newRow("darken white by 5 %") << false << QColor(255, 255, 255) << 5 << QColor(242, 242, 242);
        // All three channels end on a half: 10, 30 and 50 lose 0.5, 1.5 and 2.5, which round to 1,
        // 2 and 3. Rounding halves to the even number would take 0, 2 and 2 and give 10, 28, 48
        // instead.
        QTest::newRow("darken rounds a half away from zero")
            << false << QColor(10, 30, 50) << 5 << QColor(9, 28, 47);
        QTest::newRow("darken by 0 % keeps the colour") << false << QColor(1, 2, 3) << 0 << QColor(1, 2, 3);
        QTest::newRow("darken by 100 % is black") << false << QColor(200, 100, 50) << 100 << QColor(0, 0, 0);
        // 200 − 300 would be −100, so the result has to be held at 0 in every channel.
        QTest::newRow("darken beyond 100 % stays black")
            << false << QColor(200, 100, 50) << 150 << QColor(0, 0, 0);
        // Lightening adds a share of the distance to 255, and white has none left: 15 % of 0 is 0.
        QTest::newRow("lighten white stays white")
            << true << QColor(255, 255, 255) << 15 << QColor(255, 255, 255);
        // (255 − 245) × 5 % = 0.5 → 1.
        QTest::newRow("lighten rounds a half away from zero")
            << true << QColor(245, 0, 128) << 5 << QColor(246, 13, 134);
        QTest::newRow("lighten by 100 % is white")
            << true << QColor(0, 122, 255) << 100 << QColor(255, 255, 255);
        // The distance to 255 counts with its sign: 10 + 245 × −2 = −480 is held at 0, while blue,
        // already at 255, has no distance and stays.
        QTest::newRow("lighten by a negative percentage stays within range")
            << true << QColor(10, 0, 255) << -200 << QColor(0, 0, 255);
    }
    void darkenAndLighten()
    {
        QFETCH(bool, lightenIt);
        QFETCH(QColor, colour);
        QFETCH(int, percent);
        QFETCH(QColor, expected);
        // QColor's equality also compares the colour spec and the alpha, so both functions have to
        // hand back opaque RGB colours. The same shade held as HSL would not be equal.
        QCOMPARE(lightenIt ? lighten(colour, percent) : darken(colour, percent), expected);
    }

    void contrastRatios_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // The largest ratio there is: white has luminance 1 and black 0, and with 0.05 added to
        // both, 1.05 / 0.05 = 21.
        QTest::newRow("black on white") << QColor(0, 0, 0) << QColor(255, 255, 255) << 21.0;
        // The lighter colour goes on top of the fraction whichever argument it is. Without that,
        // this row would give 1 / 21, about 0.05.
        QTest::newRow("either way round") << QColor(255, 255, 255) << QColor(0, 0, 0) << 21.0;
        QTest::newRow("a colour on itself") << QColor(48, 140, 198) << QColor(48, 140, 198) << 1.0;
        // The grey that just misses the text rule on white, and white on a light blue header row.
        QTest::newRow("#777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(255, 255, 255) << 4.48;
        QTest::newRow("white on #8DC0E0") << QColor(255, 255, 255) << QColor(0x8D, 0xC0, 0xE0) << 1.95;
    }
    void contrastRatios()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // The table holds two decimals, so the ratio is rounded the same way first: #777777 on
        // white is about 4.478, which becomes 448 / 100 = 4.48.
        QCOMPARE(std::round(contrastRatio(a, b) * 100) / 100, ratio);
    }

    void readableColoursMoveTheLeastInLightness_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("ratio");
        QTest::newRow("white on a light blue header darkens")
            << QColor(Qt::white) << QColor(0x8D, 0xC0, 0xE0) << 4.5;
        QTest::newRow("a blue accent on a dark window lightens")
            << QColor(0x1F, 0x5B, 0x80) << QColor(0x32, 0x32, 0x32) << 4.5;
        QTest::newRow("a blue accent under white text darkens")
            << QColor(0x30, 0x8C, 0xC6) << QColor(Qt::white) << 4.5;
        // Qt::gray is #a0a0a4, not a neutral grey. Its slight blue gives it a saturation above 0,
        // so the hue check at the end of the test runs for this row as well.
        QTest::newRow("grey on light grey darkens") << QColor(Qt::gray) << QColor(0xEF, 0xEF, 0xEF) << 4.5;
        // The only row that asks for 3.0, so the required ratio has to be taken from the argument
        // and not fixed at 4.5.
        QTest::newRow("a border on a dark window lightens")
            << QColor(0x23, 0x23, 0x23) << QColor(0x32, 0x32, 0x32) << 3.0;
        // Black on white has 21:1 already, so this row takes the early return, where the colour
        // must come back unchanged.
        QTest::newRow("black on white stays") << QColor(Qt::black) << QColor(Qt::white) << 4.5;
    }
    // Checks properties instead of fixed colours: the result reaches the ratio, it is a
    // whole-percentage lightening or darkening of the input, one percent less would miss the
    // ratio, and the hue shifts by at most 2 degrees, which leaves room for rounding the channels.
    void readableColoursMoveTheLeastInLightness()
    {
        QFETCH(QColor, colour);
        QFETCH(QColor, background);
        QFETCH(double, ratio);
        const QColor readable = readableOn(colour, background, ratio);
        QVERIFY2(contrastRatio(readable, background) >= ratio, qPrintable(readable.name()));
        if (contrastRatio(colour, background) >= ratio) {
            QCOMPARE(readable, colour);
            return;
        }
        // One step less would not do: it is the least move of the direction it took.
        bool lighter = false;
        int percent = 0;
        // Recovers the percentage from the result by trying 1 to 100 in both directions. The loop
        // stops at the first match because rounding can give neighbouring percentages the same
        // colour, and only the smallest of them has a different colour one step below.
        for (int p = 1; p <= 100 && !percent; ++p) {
            if (lighten(colour, p) == readable || darken(colour, p) == readable) {
                lighter = lighten(colour, p) == readable;
                percent = p;
            }
        }
        QVERIFY2(percent > 0, qPrintable(readable.name() + u" is no lightening or darkening"_s));
        // With percent 1 this is the colour itself, which is known to miss the ratio because the
        // early return was not taken.
        const QColor lessMoved = lighter ? lighten(colour, percent - 1) : darken(colour, percent - 1);
        QVERIFY(contrastRatio(lessMoved, background) < ratio);
        // The hue stays where there is one.
        if (colour.hslSaturation() > 0)
            QVERIFY(std::abs(readable.hslHue() - colour.hslHue()) <= 2);
    }

    void accentComesFromThePortalWhenItIsValid_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("g");
        QTest::addColumn<double>("b");
        QTest::addColumn<QColor>("expected");
        // Must equal the fallback colour the test passes to accentColour, or the rows without a
        // usable portal accent would fail.
        const QColor highlight(48, 140, 198);
        QTest::newRow("no portal accent: the palette's highlight") << false << 0.0 << 0.0 << 0.0 << highlight;
        // Channels run from 0 to 1 and are scaled to 255: 0.5 gives 127.5, rounded to 128. Both
        // limits, 1.0 and 0.0, count as in range.
        QTest::newRow("a portal accent in range") << true << 1.0 << 0.5 << 0.0 << QColor(255, 128, 0);
        QTest::newRow("out of range means no accent set") << true << -1.0 << -1.0 << -1.0 << highlight;
        // One bad channel rejects the whole accent. Clamping it would give (51, 255, 51) instead
        // of the highlight.
        QTest::newRow("one channel above 1 is invalid") << true << 0.2 << 1.5 << 0.2 << highlight;
    }
    void accentComesFromThePortalWhenItIsValid()
    {
        QFETCH(bool, offered);
        QFETCH(double, r);
        QFETCH(double, g);
        QFETCH(double, b);
        QFETCH(QColor, expected);
        // The flag is needed because three zeros are a valid accent, black, and could not also
        // mean that the portal offered nothing. When it is false the three numbers of the row are
        // ignored.
        const auto portal = offered ? std::optional(std::array<double, 3>{r, g, b}) : std::nullopt;
        QCOMPARE(accentColour(portal, QColor(48, 140, 198)), expected);
    }

    void windowLightnessDecidesWithoutAPortal_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("dark");
        QTest::newRow("Fusion's light grey") << QColor(0xEF, 0xEF, 0xEF) << false;
        QTest::newRow("Breeze dark") << QColor(0x31, 0x36, 0x3B) << true;
        // This row and the next fix the limit between two neighbouring greys: 127 still counts as
        // dark, 128 no longer does.
        QTest::newRow("just below the middle") << QColor(127, 127, 127) << true;
        QTest::newRow("the middle") << QColor(128, 128, 128) << false;
    }
    void windowLightnessDecidesWithoutAPortal()
    {
        QFETCH(QColor, window);
        QFETCH(bool, dark);
        QCOMPARE(isDarkWindowColour(window), dark);
    }

    // The expected scheme is filled by position, and its members are all QColor, so reordering
    // them in ColourScheme would still compile and compare the wrong roles. The light header row
    // shows the chain: the selection (0, 113, 237) lightened 45 % gains 115, 64 and 8 and becomes
    // (115, 177, 245).
    void schemeTable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<ColourScheme>("expected");
        // The blue accent carries white at only 4.02:1: it darkens 7 % (to 4.5:1) first, and
        // every colour derived from it follows.
        const QColor selection(0, 113, 237);
        // Light: header rows are the accent lightened 45 %, even rows the window darkened 5 %;
        // white on that header row (1.9:1) darkens to a grey that reads.
        QTest::newRow("light") << false
                               << ColourScheme{
                                      selection,          QColor(255, 255, 255), QColor(115, 177, 245),
                                      QColor(64, 64, 64), QColor(239, 239, 239), QColor(227, 227, 227),
                                      QColor(0, 0, 0),    QColor(0, 105, 220)};
        // Dark: odd rows the window lightened 20 %, even rows those darkened 40 %; the
        // selection as text on the dark window lightens.
        QTest::newRow("dark") << true << ColourScheme{selection,
                                                      QColor(255, 255, 255),
                                                      QColor(0, 51, 107),
                                                      QColor(242, 242, 242),
                                                      QColor(91, 91, 91),
                                                      QColor(55, 55, 55),
                                                      QColor(239, 239, 239),
                                                      QColor(79, 157, 243)};
    }
    void schemeTable()
    {
        QFETCH(bool, dark);
        QFETCH(ColourScheme, expected);
        // The row colours in the table are worked from these two windows: 239 loses 12 at 5 % and
        // gives 227; 50 gains 41 at 20 % and gives 91, which loses 36 at 40 % and gives 55.
        const QColor window = dark ? QColor(50, 50, 50) : QColor(239, 239, 239);
        const QColor text = dark ? QColor(239, 239, 239) : QColor(0, 0, 0);
        const ColourScheme scheme = colourScheme(dark, QColor(0, 122, 255), window, text);
        QCOMPARE(scheme.selection, expected.selection);
        QCOMPARE(scheme.selectedText, expected.selectedText);
        QCOMPARE(scheme.headerRow, expected.headerRow);
        QCOMPARE(scheme.headerRowText, expected.headerRowText);
        QCOMPARE(scheme.oddRow, expected.oddRow);
        QCOMPARE(scheme.evenRow, expected.evenRow);
        QCOMPARE(scheme.text, expected.text);
        QCOMPARE(scheme.selectionOnWindow, expected.selectionOnWindow);
    }

    // The 97 and 81 in the note on the light row are hexadecimal: 0x97 is 151 and loses 44 at 29
    // %, leaving 107 or 0x6B; 0x81 is 129 and loses 37, leaving 92 or 0x5C.
    void headerStates_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<HeaderColours>("expected");
        // The font of both light rows; the dark rows use the text colour below. The test passes
        // the same two values to headerColours.
        const QColor face(0xEF, 0xEF, 0xEF);
        const QColor text(0xFF, 0xFF, 0xFF);
        // The light grey font reads on 97 97 97 → 81 81 81 at 2.5:1 only: both ends darken
        // together (29 %) until it reads on either.
        QTest::newRow("normal, light") << false << false
                                       << HeaderColours{QColor(0x6B, 0x6B, 0x6B), QColor(0x5C, 0x5C, 0x5C),
                                                        QColor(0, 0, 0), QColor(0xE9, 0xE9, 0xE9), face};
        QTest::newRow("normal, dark") << true << false
                                      << HeaderColours{QColor(0x39, 0x39, 0x39), QColor(0x2F, 0x2F, 0x2F),
                                                       QColor(0, 0, 0), QColor(0x80, 0x80, 0x80), text};
        // Light busy: accent to the accent lightened 15 %, darkened together until the font
        // reads; the borders darken that end colour as it was.
        QTest::newRow("busy, light") << false << true
                                     << HeaderColours{QColor(0, 94, 196), QColor(29, 109, 196),
                                                      QColor(32, 121, 217), QColor(19, 71, 127), face};
        // Here the gradient runs from the accent darkened 15 %, (0, 104, 217), to the accent
        // itself, and both are then darkened 7 %. The borders are the untouched accent lightened
        // 15 % and 50 %.
        QTest::newRow("busy, dark") << true << true
                                    << HeaderColours{QColor(0, 97, 202), QColor(0, 113, 237),
                                                     QColor(38, 142, 255), QColor(128, 189, 255), text};
    }
    void headerStates()
    {
        QFETCH(bool, dark);
        QFETCH(bool, busy);
        QFETCH(HeaderColours, expected);
        const HeaderColours h = headerColours(dark, busy, QColor(0, 122, 255), QColor(0xEF, 0xEF, 0xEF),
                                              QColor(0xFF, 0xFF, 0xFF));
        QCOMPARE(h.gradientStart, expected.gradientStart);
        QCOMPARE(h.gradientEnd, expected.gradientEnd);
        QCOMPARE(h.border, expected.border);
        QCOMPARE(h.lightBorder, expected.lightBorder);
        QCOMPARE(h.font, expected.font);
        // The style sheet carries every one of them.
        const QString sheet = headerStyleSheet(h);
        // name() gives lower-case #rrggbb and contains() minds the case, so the sheet has to write
        // its colours in that form.
        for (const QColor& c : {h.gradientStart, h.gradientEnd, h.border, h.lightBorder, h.font})
            QVERIFY2(sheet.contains(c.name()), qPrintable(c.name() + u" in "_s + sheet));
    }

    void buttonStates_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<ButtonColours>("expected");
        // Hovered and pressed buttons show white on the accent, which darkens (with its
        // gradient) until the caption reads.
        QTest::newRow("light") << false << ButtonColours{QColor(239, 239, 239),    QColor(227, 227, 227),
                                                         QColor(0xC0, 0xC0, 0xC0), QColor(0, 0, 0),
                                                         QColor(0, 113, 237),      QColor(0, 91, 190),
                                                         QColor(255, 255, 255)};
        // The caption is #F0F0F0 here, not white, so the accent has to go further down: 14 %
        // instead of the light row's 7 %. The gradient's end, the accent darkened 20 % to (0, 98,
        // 204), follows by the same 14 % to (0, 84, 175).
        QTest::newRow("dark") << true << ButtonColours{QColor(0x62, 0x63, 0x62), QColor(0x5D, 0x5D, 0x5D),
                                                       QColor(0x44, 0x44, 0x44), QColor(0xEF, 0xEF, 0xEF),
                                                       QColor(0, 105, 219),      QColor(0, 84, 175),
                                                       QColor(0xF0, 0xF0, 0xF0)};
    }
    void buttonStates()
    {
        QFETCH(bool, dark);
        QFETCH(ButtonColours, expected);
        // Both rows pass the same window and text colours. The light row expects them back as
        // normalStart and text, while the dark row expects greys that differ from them.
        const ButtonColours b = buttonColours(dark, QColor(0, 122, 255), QColor(239, 239, 239),
                                              QColor(0, 0, 0), QColor(0x44, 0x44, 0x44));
        QCOMPARE(b.normalStart, expected.normalStart);
        QCOMPARE(b.normalEnd, expected.normalEnd);
        QCOMPARE(b.border, expected.border);
        QCOMPARE(b.text, expected.text);
        QCOMPARE(b.hoverStart, expected.hoverStart);
        QCOMPARE(b.hoverEnd, expected.hoverEnd);
        QCOMPARE(b.hoverText, expected.hoverText);
    }
};

// Starts no application object, which is enough for functions that only calculate with colours. A
// test that creates widgets would need QTEST_MAIN.
QTEST_APPLESS_MAIN(ThemeTest)
#include "tst_theme.moc"
