// The catalogue registry: id strings, long show ids and typed id searches.
#include "providers/Provider.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo::providers;

// Test table columns store their values by meta-type, and this macro has to stand at global scope,
// so the type is written with its full namespace.
Q_DECLARE_METATYPE(kelvo::providers::Provider)

class ProviderTest : public QObject
{
    Q_OBJECT
private slots:
    // The third column differs from the first where the text is unknown: "tvdb" reads as
    // Provider::None, and None writes back as an empty string, not as the text that was read.
    void idStringsRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<QString>("back");
        QTest::newRow("TheTVDB") << u"TVDB"_s << Provider::TheTVDB << u"TVDB"_s;
        QTest::newRow("TMDB") << u"TMDB"_s << Provider::TheMovieDB << u"TMDB"_s;
        QTest::newRow("TVmaze") << u"TVMAZE"_s << Provider::TVMaze << u"TVMAZE"_s;
        QTest::newRow("lower case is unknown") << u"tvdb"_s << Provider::None << QString();
        QTest::newRow("empty") << QString() << Provider::None << QString();
    }
    void idStringsRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(Provider, provider);
        QFETCH(QString, back);
        QCOMPARE(providerFromString(text), provider);
        QCOMPARE(providerToString(provider), back);
    }

    void longShowIdsSplitBack_data()
    {
        QTest::addColumn<qint64>("providerId");
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<qint64>("longId");
        // A long id is the provider's kind times 10^12 plus the provider's own id: kind 2 and id
        // 12345 give 2,000,000,012,345.
        QTest::newRow("TheTVDB 12345") << qint64(12345) << Provider::TheTVDB << qint64(2'000'000'012'345);
        QTest::newRow("TMDB 1399") << qint64(1399) << Provider::TheMovieDB << qint64(3'000'000'001'399);
        QTest::newRow("TVmaze 82") << qint64(82) << Provider::TVMaze << qint64(4'000'000'000'082);
        // One more would spill into the next kind: 2,999,999,999,999 + 1 is 3,000,000,000,000,
        // which belongs to the TMDB range.
        QTest::newRow("largest id") << qint64(999'999'999'999) << Provider::TheTVDB
                                    << qint64(2'999'999'999'999);
    }
    void longShowIdsSplitBack()
    {
        QFETCH(qint64, providerId);
        QFETCH(Provider, provider);
        QFETCH(qint64, longId);
        QCOMPARE(makeLongShowId(providerId, provider).value, longId);
        const auto split = splitLongShowId({longId});
        // QVERIFY leaves the function when the split failed, so the two comparisons below never
        // dereference an empty result.
        QVERIFY(split);
        QCOMPARE(split->providerId, providerId);
        QCOMPARE(split->provider, provider);
    }

    void longShowIdsThatDoNotSplit_data()
    {
        QTest::addColumn<qint64>("longId");
        QTest::newRow("no show") << qint64(-1);
        // Divided by 10^12 this gives kind 0, which no provider has.
        QTest::newRow("below every kind") << qint64(999'999'999'999);
        // The kind is a valid 2, but the remainder is 0, and a show id has to be above zero.
        QTest::newRow("provider id 0") << qint64(2'000'000'000'000);
    }
    void longShowIdsThatDoNotSplit()
    {
        QFETCH(qint64, longId);
        QVERIFY(!splitLongShowId({longId}));
    }

    // All and None have no id range of their own, so the result is -1, the same value that
    // splitLongShowId refuses.
    void kindsBelowTwoMakeNoLongId()
    {
        QCOMPARE(makeLongShowId(5, Provider::All).value, -1);
        QCOMPARE(makeLongShowId(5, Provider::None).value, -1);
    }

    void typedIdSearches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("longId");
        QTest::newRow("TMDB id") << u"TMDB:1399"_s << qint64(3'000'000'001'399);
        QTest::newRow("lower-case prefix") << u"tvdb:1399"_s << qint64(-1);
        QTest::newRow("prefix without digits") << u"TVMAZE:"_s << qint64(-1);
        // The order of the prefixes decides, not their place in the text: TVDB:5 wins although
        // TVMAZE:82 stands before it.
        QTest::newRow("TheTVDB prefix is tried first") << u"TVMAZE:82 TVDB:5"_s << qint64(2'000'000'000'005);
        // The hyphen is skipped and the digits are joined, so 12-34 is read as 1234.
        QTest::newRow("hyphen inside the number") << u"TVDB:12-34"_s << qint64(2'000'000'001'234);
        QTest::newRow("plain text") << u"Game of Thrones"_s << qint64(-1);
        // Spaces before and between the digits are skipped too, which turns "8 2" into 82.
        QTest::newRow("text around the id") << u"see TVMAZE: 8 2!"_s << qint64(4'000'000'000'082);
        // Twenty digits do not fit a qint64, and the answer is -1, not a wrapped number.
        QTest::newRow("too many digits") << u"TVDB:99999999999999999999"_s << qint64(-1);
    }
    void typedIdSearches()
    {
        QFETCH(QString, text);
        QFETCH(qint64, longId);
        QCOMPARE(parseProviderIdSearch(text).value, longId);
    }

    void searchSelection_data()
    {
        QTest::addColumn<int>("selection");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("searched");
        QTest::newRow("default searches all") << 31 << 3 << u"TVDB TMDB TVMAZE"_s;
        // 27 is 31 without TheTVDB's bit 4. The count drops to 2, yet providerSearched still
        // accepts all three, so the two functions may disagree for one selection.
        QTest::newRow("TheTVDB unticked, all bit still set") << 27 << 2 << u"TVDB TMDB TVMAZE"_s;
        QTest::newRow("TheTVDB only") << 4 << 1 << u"TVDB"_s;
        // 24 is 8 + 16, the bits of TMDB and TVmaze.
        QTest::newRow("TMDB and TVmaze") << 24 << 2 << u"TMDB TVMAZE"_s;
        QTest::newRow("nothing") << 0 << 0 << QString();
    }
    void searchSelection()
    {
        QFETCH(int, selection);
        QFETCH(int, count);
        QFETCH(QString, searched);
        QCOMPARE(enabledProviderCount(selection), count);
        QStringList asked;
        // The names are joined in the order of this loop, which the expected strings follow.
        for (Provider p : {Provider::TheTVDB, Provider::TheMovieDB, Provider::TVMaze})
            if (providerSearched(selection, p))
                asked << providerToString(p);
        QCOMPARE(asked.join(u' '), searched);
    }
};

// No display is needed. The moc output is included below because the Q_OBJECT class is declared in
// a .cpp file.
QTEST_GUILESS_MAIN(ProviderTest)
#include "tst_provider.moc"
