// Whether a filename format tells episodes apart, checked the way names are built.
#include "naming/FormatCheck.h"

#include <QTest>

using namespace Qt::StringLiterals;
using kelvo::naming::FormatClash;

// Runs pairs of a file name format and a folder format through checkFormat and compares the
// verdict with the expected FormatClash. The rows cover formats that keep names apart, formats
// that give two episodes one name, and formats that name a merged file like its first episode.
// Declaring the metatype is what lets the enum travel from the data columns to QFETCH.
Q_DECLARE_METATYPE(FormatClash)

class FormatCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void formats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("folderFormat");
        QTest::addColumn<FormatClash>("clash");
        // A null folder format, so the file name has to tell episodes apart by itself.
        const QString none;
        QTest::newRow("the default format") << u"%NFY - %SZx%EZ[x%EZ] - %T"_s << none << FormatClash::None;
        QTest::newRow("numbers and a block of numbers")
            << u"%N s%SZe%EZ[e%EZ]"_s << none << FormatClash::None;
        QTest::newRow("codes in lower case") << u"%n - %sx%e[-%e]"_s << none << FormatClash::None;
        QTest::newRow("a forced width still names the season")
            << u"%S3x%E2[-%E2]"_s << none << FormatClash::None;
        QTest::newRow("the title alone") << u"%T[, %T]"_s << none << FormatClash::None;
        QTest::newRow("the air date alone") << u"%N %D[ %D]"_s << none << FormatClash::None;
        QTest::newRow("a title block names further episodes")
            << u"%N - %SZx%EZ - %T[, %T]"_s << none << FormatClash::None;
        QTest::newRow("the show name only") << u"%N"_s << none << FormatClash::Episodes;
        QTest::newRow("an empty format") << QString() << none << FormatClash::Episodes;
        QTest::newRow("no code at all") << u"My Show"_s << none << FormatClash::Episodes;
        QTest::newRow("the season without the episode")
            << u"%N - Season %S[ %S]"_s << none << FormatClash::Episodes;
        QTest::newRow("the episode without the season")
            << u"%N ep%EZ[-%EZ]"_s << none << FormatClash::Episodes;
        // %TVDBID has to be read as one code; taken as %T plus text, it would pass for a title and
        // hide the clash.
        QTest::newRow("the show's id is no title") << u"%N %TVDBID[ %E]"_s << none << FormatClash::Episodes;
        QTest::newRow("codes only inside a block leave single names alike")
            << u"%N[ %SZx%EZ - %T]"_s << none << FormatClash::Episodes;
        // Single names differ here, but without a block a file of 2x07 and 2x08 gets the name of
        // 2x07 alone.
        QTest::newRow("a single-episode format gives merged files their first name")
            << u"%N - %SZx%EZ - %T"_s << none << FormatClash::Merged;
        QTest::newRow("a block without an episode code")
            << u"%N - %SZx%EZ[ (%N)]"_s << none << FormatClash::Merged;
        // Episode 7 of seasons 2 and 3 shares a file name, yet "Season 02" and "Season 03" keep
        // the two apart.
        QTest::newRow("the season in the folder completes the episode")
            << u"%N - %EZ[-%EZ]"_s << u"%N/Season %SZ"_s << FormatClash::None;
        QTest::newRow("a folder of the show adds nothing")
            << u"%N - %EZ[-%EZ]"_s << u"%N (%Y)/"_s << FormatClash::Episodes;
        QTest::newRow("a folder's block is not built")
            << u"%N - %EZ[-%EZ]"_s << u"%N[/Season %S]"_s << FormatClash::Episodes;
    }
    void formats()
    {
        QFETCH(QString, format);
        QFETCH(QString, folderFormat);
        QFETCH(FormatClash, clash);
        QCOMPARE(kelvo::naming::checkFormat(format, folderFormat), clash);
    }
};

QTEST_GUILESS_MAIN(FormatCheckTest)
#include "tst_formatcheck.moc"
