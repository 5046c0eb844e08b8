// Reading catalogue answers: member paths, raw and text values; encodings of search texts;
// the rules that turn answers into rows.
#include "providers/CatalogueRows.h"
#include "providers/Http.h"
#include "providers/Json.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo::providers;

// Checks how catalogue answers are read and turned into show rows. Parsing comes first and may
// refuse a text; from a parsed document, values are fetched by a path that starts at a node,
// either raw, as written in the text, or decoded as a string. Further tests bound the memory a
// document may take, and cover the encoding of search texts and the rules for names, years and
// tags.
class JsonTest : public QObject
{
    Q_OBJECT
private slots:
    void values_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("raw");
        QTest::addColumn<QString>("expected");
        // Plain literals, not raw ones: moc loses its way in raw strings with backslashes and
        // then registers none of the tests.
        const QByteArray doc = "{\"a\":null,\"n\":7,\"f\":2.50,\"s\":\"abc\",\"e\":\"x\\/y\\u00e9\\tz\\v\","
                               "\"t\":true,\n\"networks\":[],\"data\":{\"list\":[{\"name\":\"first\"},"
                               "{\"name\":\"second\"}]},\"big\":9007199254740993}";
        // Null depends on the mode: raw reading treats it like a missing member and gives the
        // default, text reading gives an empty string.
        QTest::newRow("null, raw, gives the default") << doc << u"a"_s << true << u"-1"_s;
        QTest::newRow("null, text, gives empty") << doc << u"a"_s << false << QString();
        QTest::newRow("number, raw") << doc << u"n"_s << true << u"7"_s;
        // Text reading is for strings; a number or boolean read that way comes out empty, not as
        // its digits and not as the default.
        QTest::newRow("number, text, gives empty") << doc << u"n"_s << false << QString();
        QTest::newRow("number as written") << doc << u"f"_s << true << u"2.50"_s;
        // This id is 2^53 + 1, which a double cannot hold; a reader going through floating point
        // would return 9007199254740992.
        QTest::newRow("large id kept exactly") << doc << u"big"_s << true << u"9007199254740993"_s;
        QTest::newRow("string, raw, keeps quotes") << doc << u"s"_s << true << u"\"abc\""_s;
        QTest::newRow("string, text") << doc << u"s"_s << false << u"abc"_s;
        // The \v is no escape of standard JSON, but it is accepted here and becomes a vertical
        // tab.
        QTest::newRow("escapes decoded") << doc << u"e"_s << false << u"x/yé\tz\v"_s;
        QTest::newRow("boolean, text, gives empty") << doc << u"t"_s << false << QString();
        QTest::newRow("missing member gives the default") << doc << u"nothing"_s << false << u"-1"_s;
        // Index 0 of an empty array is treated as a missing member, so the path ends in the
        // default.
        QTest::newRow("empty array index gives the default")
            << doc << u"networks/0/name"_s << false << u"-1"_s;
        QTest::newRow("array index") << doc << u"data/list/1/name"_s << false << u"second"_s;
        QTest::newRow("path through a string ends") << doc << u"s/x"_s << false << u"-1"_s;
        // A \u escape needs four hex digits; one cut off by the end of the text, or with a
        // blank, a sign or an "x" among them, is read as written (the escaped "u" taken
        // literally), never as a control character.
        QTest::newRow("cut-off \\u escape")
            << QByteArray("{\"c\":\"ab\\u00e\"}") << u"c"_s << false << u"abu00e"_s;
        QTest::newRow("\\u escape with a blank")
            << QByteArray("{\"c\":\"ab\\u00e x\"}") << u"c"_s << false << u"abu00e x"_s;
        QTest::newRow("\\u escape with a sign")
            << QByteArray("{\"c\":\"ab\\u+00a\"}") << u"c"_s << false << u"abu+00a"_s;
        QTest::newRow("\\u escape written as 0x")
            << QByteArray("{\"c\":\"ab\\u0x1f\"}") << u"c"_s << false << u"abu0x1f"_s;
        // The last hex digit is also the last character of the string, so a check for the end of
        // the text that is one too strict would fail here.
        QTest::newRow("whole \\u escape at the end")
            << QByteArray("{\"c\":\"ab\\u00e9\"}") << u"c"_s << false << u"ab\u00e9"_s;
        // Two escaped quotes in a row collapse into one, at both ends of the quoted word.
        QTest::newRow("doubled escaped quote repaired")
            << QByteArray("{\"q\":\"say \\\"\\\"hi\\\"\\\"\"}") << u"q"_s << false << u"say \"hi\""_s;
    }
    // The default "-1" appears nowhere as a value in the data, so a result tells a missing member
    // from an empty one.
    void values()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, path);
        QFETCH(bool, raw);
        QFETCH(QString, expected);
        const auto document = JsonDocument::parse(json);
        QVERIFY(document);
        QCOMPARE(document->value(document->root(), path, u"-1"_s, raw), expected);
    }

    void rootedPathsAndChildren()
    {
        const auto document = JsonDocument::parse(R"([{"id":1},{"id":2,"x":{"y":"z"}}])");
        QVERIFY(document);
        QCOMPARE(document->childCount(document->root()), 2);
        const JsonDocument::Node second = document->child(document->root(), 1);
        const JsonDocument::Node x = document->find(second, u"x");
        QCOMPARE(document->value(x, u"y"), u"z"_s);
        // A path with a leading slash starts at the root whatever node is passed, so from x it
        // still reaches the id of the first element.
        QCOMPARE(document->value(x, u"/0/id", {}, true), u"1"_s);
        // Children read backwards, and through a path in between, are still the right ones.
        QCOMPARE(document->value(document->child(document->root(), 0), u"id", {}, true), u"1"_s);
        QCOMPARE(document->child(document->root(), 1), second);
        // An index past the last child gives -1 instead of a node.
        QCOMPARE(document->child(document->root(), 2), -1);
        QCOMPARE(document->childCount(x), 1);
        // A string has no children, so its count is 0.
        QCOMPARE(document->childCount(document->find(x, u"y")), 0);
        const auto escaped = JsonDocument::parse("{\"a\\u0062\":1,\"ab\":2}");
        QCOMPARE(escaped->value(escaped->root(), u"ab", {}, true), u"1"_s); // the first "ab", as decoded
    }

    // A hostile answer made of the smallest values costs a small multiple of its size,
    // never a structure per value that dwarfs the text.
    void memoryStaysASmallMultipleOfTheText_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Large enough that fixed costs hardly matter. The row of numbers is 400003 bytes long, so
        // its document may use 4000030 bytes.
        const int n = 200000;
        QTest::newRow("one-digit numbers") << "[" + QByteArray("0,").repeated(n) + "0]";
        QTest::newRow("empty objects") << "[" + QByteArray("{},").repeated(n) + "{}]";
        QTest::newRow("empty arrays") << "[" + QByteArray("[],").repeated(n) + "[]]";
        QTest::newRow("short members") << "{" + QByteArray(R"("":0,)").repeated(n) + R"("":0})";
        QTest::newRow("TVmaze-like hits") << "[" + QByteArray(R"({"show":{"id":1}},)").repeated(n) + "{}]";
        // Commas inside a string separate nothing, so this one value must not be charged as if it
        // were 200001 elements.
        QTest::newRow("strings full of commas") << "[\"" + QByteArray(",").repeated(n) + "\"]";
    }
    void memoryStaysASmallMultipleOfTheText()
    {
        QFETCH(QByteArray, json);
        const auto document = JsonDocument::parse(json);
        QVERIFY(document);
        QVERIFY2(document->memoryUsed() <= 10 * json.size(),
                 qPrintable(QString::number(double(document->memoryUsed()) / double(json.size()))));
    }

    void unreadableAnswers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray();
        // A lone string is refused because the root has to be an object or an array.
        QTest::newRow("scalar root") << QByteArray("\"text\"");
        QTest::newRow("html page") << QByteArray("<html><body>proxy</body></html>");
        QTest::newRow("cut short") << QByteArray(R"({"data":[1,2)");
        QTest::newRow("trailing text") << QByteArray(R"({"a":1} x)");
        // The brackets balance, so it is the depth of 2000 levels that makes the parser refuse the
        // text.
        QTest::newRow("deep nesting") << QByteArray(2000, '[') + QByteArray(2000, ']');
    }
    void unreadableAnswers()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!JsonDocument::parse(json));
    }

    void encodings()
    {
        QCOMPARE(urlEncode(u"two words"_s), u"two%20words"_s);
        QCOMPARE(urlEncode(u"Café"_s), u"Caf%C3%A9"_s);
        // Slash and colon stay as they are, while characters with a meaning inside a query are
        // percent-encoded.
        QCOMPARE(urlEncode(u"a/b:c+d&e?f%g"_s), u"a/b:c%2Bd%26e%3Ff%25g"_s);
        // For this search, punctuation turns into blanks before encoding, which is why the final
        // period leaves a "%20" at the end. Letters outside ASCII go the same way, as "Über"
        // shows.
        QCOMPARE(tvdbSearchEncode(u"Marvel's Agents of S.H.I.E.L.D."_s),
                 u"Marvel%20s%20Agents%20of%20S%20H%20I%20E%20L%20D%20"_s);
        QCOMPARE(tvdbSearchEncode(u"Über"_s), u"%20ber"_s);
    }

    void rowRules()
    {
        QCOMPARE(stripHtmlTags(u"<p>A <b>bold</b> &amp; plain</p>"_s), u"A bold &amp; plain"_s);
        // With a loose ">" before the first tag the text comes back whole, tags included.
        QCOMPARE(stripHtmlTags(u"x > y <b>z</b>"_s), u"x > y <b>z</b>"_s);
        QCOMPARE(searchTitle(u"Lost (2004)"_s, findYear(u"Lost (2004)"_s, u"2004-09-22"_s).year), u"Lost"_s);
        QCOMPARE(findYear(u"Show (2010)"_s, QString()).year, u"2010"_s);
        QVERIFY(findYear(u"Show (2010)"_s, QString()).inTitle);
        // Four characters in brackets are no year unless they are digits.
        QCOMPARE(findYear(u"Show (abcd)"_s, QString()).year, QString());
        // Pairs of blanks are halved in a single pass, so four blanks become two and not one.
        QCOMPARE(searchTitle(u"A    B"_s, QString()), u"A  B"_s);

        ShowRow show;
        // The air date has to be set before applyShowName, which takes the year from it when the
        // name has none. The same row is reused below, so each call must also reset what the
        // previous one left behind, such as nameYearDefault.
        show.firstAired = u"2005-03-26"_s;
        QVERIFY(applyShowName(show, u"Doctor Who (2005)"_s));
        QCOMPARE(show.name, u"Doctor Who"_s);
        QCOMPARE(show.nameYear, u"Doctor Who (2005)"_s);
        QVERIFY(show.nameYearDefault);
        show.firstAired = u"1963-11-23"_s;
        QVERIFY(applyShowName(show, u"Doctor Who"_s));
        QCOMPARE(show.nameYear, u"Doctor Who (1963)"_s);
        QVERIFY(!show.nameYearDefault);
        // The year 1899 is not accepted: the name stays bare and firstAiredYear is emptied.
        show.firstAired = u"1899-01-01"_s;
        QVERIFY(applyShowName(show, u"Old"_s));
        QCOMPARE(show.nameYear, u"Old"_s);
        QCOMPARE(show.firstAiredYear, QString());
        show.firstAired = QString();
        // Nothing remains of this name once the year is taken off, so the call reports failure.
        QVERIFY(!applyShowName(show, u"(2009)"_s));
    }
};

QTEST_GUILESS_MAIN(JsonTest)
#include "tst_json.moc"
