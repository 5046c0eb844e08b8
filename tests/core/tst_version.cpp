// The version and system texts of the About window and the main window's caption.
#include "app/Version.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo::app;

class VersionTest : public QObject
{
    Q_OBJECT
private slots:
    void titleLine_data()
    {
        QTest::addColumn<QString>("firstYear");
        QTest::addColumn<int>("currentYear");
        QTest::addColumn<bool>("withInfo");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("expected");
        QTest::newRow("range of years")
            << u"2013"_s << 2025 << true << QString() << u"Kelvo v1.2.3 - ©2013-2025"_s;
        // When both years are equal the line holds one year, not "2026-2026".
        QTest::newRow("first year is this year")
            << u"2026"_s << 2026 << true << QString() << u"Kelvo v1.2.3 - ©2026"_s;
        QTest::newRow("legal notice follows") << u"2013"_s << 2026 << true << u"All rights reserved."_s
                                              << u"Kelvo v1.2.3 - ©2013-2026 All rights reserved."_s;
        QTest::newRow("no version information")
            << u"2013"_s << 2026 << false << QString() << u"No Title vN/A - ©2013-2026"_s;
    }
    void titleLine()
    {
        QFETCH(QString, firstYear);
        QFETCH(int, currentYear);
        QFETCH(bool, withInfo);
        QFETCH(QString, notice);
        QFETCH(QString, expected);
        // This stays empty when withInfo is false, which is how the last row reaches the texts for
        // missing information.
        std::optional<VersionInfo> info;
        if (withInfo)
            info = VersionInfo{u"Kelvo"_s, 1, 2, 3, 45, notice};
        QCOMPARE(productTitleLine(firstYear, info, currentYear), expected);
    }

    void versionTexts()
    {
        // The fifth value, 45, is the build number. It shows up when the first argument of
        // versionText is true and is left out otherwise.
        const VersionInfo info{u"Kelvo"_s, 1, 2, 3, 45, QString()};
        QCOMPARE(versionText(false, info), u"1.2.3"_s);
        QCOMPARE(versionText(true, info), u"1.2.3 (Build 45)"_s);
        QCOMPARE(versionText(true, std::nullopt), u"N/A"_s);
        // No information or current year is passed here, so the defaults are used. The comparison
        // ends at the first year because what follows it is not fixed by this test.
        QVERIFY(productTitleLine(u"2013"_s).startsWith(u"Kelvo v"_s + versionText(false) + u" - ©2013"_s));
    }

    void systemInfoHasThreeParts()
    {
        // With true the parts stand on lines of their own. The last check joins the same parts
        // with commas to get the one-line form, so both forms must keep the same order.
        const QStringList lines = systemInfo(true).split(u'\n');
        QCOMPARE(lines.size(), 3);
        // This ties the suite to a Linux build.
        QCOMPARE(lines.first(), u"Linux"_s);
        QVERIFY2(lines.last().endsWith(u" bit application)"_s), qPrintable(lines.last()));
        QCOMPARE(systemInfo(false), lines.join(u", "_s));
    }
};

QTEST_GUILESS_MAIN(VersionTest)
#include "tst_version.moc"
