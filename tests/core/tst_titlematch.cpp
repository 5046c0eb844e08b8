// Pairing a file with an episode by its title: folding titles, and when a match is clear.
#include "autodetect/TitleMatch.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo::autodetect;
using Kind = TitleMatch::Kind;
using Indexes = QList<qsizetype>;

// Kind travels through the test table as a QVariant, written by addColumn<Kind> and read back by
// QFETCH, which needs a known metatype.
Q_DECLARE_METATYPE(TitleMatch::Kind)

class TitleMatchTest : public QObject
{
    Q_OBJECT
private slots:
    void foldsWhatDoesNotTellTitlesApart_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("folded");
        // The hyphen becomes a space, so "Cap-Table" folds to two words.
        QTest::newRow("case and punctuation") << u"The Cap-Table!"_s << u"cap table"_s;
        QTest::newRow("accents") << u"Les Misérables de Noël"_s << u"les miserables de noel"_s;
        QTest::newRow("articles anywhere") << u"A Day in the Life of an Ant"_s << u"day in life of ant"_s;
        QTest::newRow("ampersand") << u"Law & Order"_s << u"law and order"_s;
        // Unlike the hyphen above, the curly apostrophe goes without leaving a space: "Don’t" is
        // the single word "dont".
        QTest::newRow("apostrophes keep the word") << u"Don’t Look Back"_s << u"dont look back"_s;
        QTest::newRow("other scripts stay") << u"Привет, Мир"_s << u"привет мир"_s;
        // An article, dots and an article leave no word. A null QString equals an empty one, so
        // the row accepts either.
        QTest::newRow("nothing left") << u"The ... A"_s << QString();
    }
    void foldsWhatDoesNotTellTitlesApart()
    {
        QFETCH(QString, title);
        QFETCH(QString, folded);
        QCOMPARE(foldTitle(title), folded);
    }

    void editDistanceStopsAtTheLimit()
    {
        // Two replacements (k to s, e to i) and an added g make 3, well inside the limit of 10.
        QCOMPARE(editDistance(u"kitten", u"sitting", 10), 3);
        // The true distance 3 is over the limit 2, and the answer is limit + 1, which happens to
        // be 3 as well.
        QCOMPARE(editDistance(u"kitten", u"sitting", 2), 3);
        QCOMPARE(editDistance(u"", u"abc", 5), 3);
        QCOMPARE(editDistance(u"same", u"same", 0), 0);
        // The lengths 5 and 18 already put the texts at least 13 apart, yet the answer is 4: past
        // the limit a caller learns just that it was passed.
        QCOMPARE(editDistance(u"short", u"a much longer text", 3), 4);
    }

    void pairsOnlyAClearMatch_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Indexes>("closest");
        // The rows below name these titles by index, 0 to 4, so a new title belongs at the end.
        const QStringList show = {u"Pilot"_s, u"The Storm Before the Calm"_s, u"Homecoming"_s,
                                  u"Homecoming (2)"_s, u"Pilot"_s.toUpper() + u" (1)"_s};
        QTest::newRow("exact after folding")
            << u"the storm before calm"_s << show << Kind::Clear << Indexes{1};
        QTest::newRow("a typo in a long title")
            << u"The Storm Befor the Calm"_s << show << Kind::Clear << Indexes{1};
        QTest::newRow("exact beats a near one") << u"Homecoming"_s << show << Kind::Clear << Indexes{2};
        // One letter too many is forgiven in the long title above but not here. The nearest title
        // is still reported, as a weak match.
        QTest::newRow("short titles must be exact") << u"Pilots"_s << show << Kind::Weak << Indexes{0};
        QTest::newRow("too far") << u"The Storm Before the Calm Returns"_s << show << Kind::Weak
                                 << Indexes{1};
        // "pilot." folds to the same text as "Pilot", so indexes 0 and 2 are equally good and
        // neither is chosen.
        QTest::newRow("the same title twice")
            << u"Pilot"_s << QStringList{u"Pilot"_s, u"Other"_s, u"pilot."_s} << Kind::Tie << Indexes{0, 2};
        // Dropping the s gives index 0 and adding a k gives index 2: both are one edit away.
        QTest::newRow("two near titles")
            << u"The Long Nights"_s << QStringList{u"The Long Night"_s, u"Pilot"_s, u"The Long Knights"_s}
            << Kind::Tie << Indexes{0, 2};
        // Both candidates fold to nothing and must not count as near to a short title.
        QTest::newRow("no titles to compare")
            << u"Pilot"_s << QStringList{u""_s, u"The"_s} << Kind::None << Indexes{};
        QTest::newRow("no title wanted") << u"..."_s << show << Kind::None << Indexes{};
    }
    void pairsOnlyAClearMatch()
    {
        QFETCH(QString, wanted);
        QFETCH(QStringList, titles);
        QFETCH(Kind, kind);
        QFETCH(Indexes, closest);
        const TitleMatch match = matchEpisodeTitle(wanted, titles);
        QCOMPARE(match.kind, kind);
        QCOMPARE(match.closest, closest);
    }
};

QTEST_GUILESS_MAIN(TitleMatchTest)
#include "tst_titlematch.moc"
