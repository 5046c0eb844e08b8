// The language list: lookup, order and the two maintenance commands.
#include "TestSupport.h"
#include "app/Session.h"
#include "providers/Languages.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo;
using providers::Language;

// Checks the language list as stored in the database: its order, the lookup of a code, and the
// commands that shorten the list or restore it. Both commands work on three things at once, the
// table, the list handed in and the default language in the preferences, and they report the new
// size through the feedback object. The tests therefore look at these together after a single
// call.
class LanguagesTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::SessionFixture> m_fixture;

    const db::Database& db() const { return m_fixture->db(); }

private slots:
    // A new session brings back the full list of 186 languages, which the reduce and reset tests
    // change.
    void init() { m_fixture = std::make_unique<test::SessionFixture>(); }

    void languagesLoadInEnglishNameOrder()
    {
        QList<Language> languages;
        QVERIFY(providers::loadLanguages(db(), languages).ok());
        QCOMPARE(languages.size(), 186);
        QCOMPARE(languages.first().english, u"Abkhaz"_s);
        // Names are compared as UTF-8 bytes, without regard to any locale. The comparison is
        // strict, so a name that occurs twice fails too.
        for (qsizetype i = 1; i < languages.size(); ++i)
            QVERIFY2(languages[i - 1].english.toUtf8() < languages[i].english.toUtf8(),
                     qPrintable(languages[i].english));
        const int german = providers::findLanguageIndex(languages, u"de"_s);
        QCOMPARE(languages[german], (Language{u"German"_s, u"Deutsch"_s, u"de"_s}));
    }

    void findLanguageIndexFallsBackToEnglish_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("wanted");
        // The expected value is a position in the codes, or -1 when neither the wanted code nor
        // "en" is there.
        QTest::addColumn<int>("expected");
        QTest::newRow("exact code") << QStringList{u"de"_s, u"en"_s, u"fr"_s} << u"fr"_s << 2;
        QTest::newRow("regional code is its own") << QStringList{u"es"_s, u"es-mx"_s} << u"es-mx"_s << 1;
        QTest::newRow("unknown falls back to en") << QStringList{u"de"_s, u"en"_s} << u"xx"_s << 1;
        // "DE" does not match "de", so the lookup falls back to "en" at position 1.
        QTest::newRow("case matters") << QStringList{u"de"_s, u"en"_s} << u"DE"_s << 1;
        QTest::newRow("neither") << QStringList{u"de"_s} << u"xx"_s << -1;
    }
    void findLanguageIndexFallsBackToEnglish()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, wanted);
        QFETCH(int, expected);
        QList<Language> languages;
        for (const QString& code : codes)
            languages.append({code, code, code});
        QCOMPARE(providers::findLanguageIndex(languages, wanted), expected);
    }

    void reduceKeepsEnglishAndCachedLanguages()
    {
        // Languages of cached shows stay whatever the provider, and English stays without any
        // show. That gives fr, pt-br and en, the 3 in the message.
        QVERIFY(
            db().execScript(
                    u"INSERT INTO tvshows (providerid, provider, language) VALUES (1, 'TVDB', 'fr');"
                    u"INSERT INTO tvshows (providerid, provider, language) VALUES (1, 'TMDB', 'pt-br');"_s)
                .ok());
        db::Prefs& prefs = m_fixture->session->prefs();
        prefs.DefaultLanguage = u"fr"_s;
        QList<Language> languages;
        QVERIFY(providers::reduceLanguages(db(), prefs, languages, m_fixture->feedback).ok());
        QCOMPARE(m_fixture->feedback.notifications,
                 QStringList{u"Preferences: Language list reduced to 3 languages."_s});
        QStringList codes;
        for (const Language& l : languages)
            codes << l.abbreviation;
        QCOMPARE(codes, (QStringList{u"en"_s, u"fr"_s, u"pt-br"_s}));
        // The default goes back to English even though French, the earlier default, is still in
        // the list.
        QCOMPARE(prefs.DefaultLanguage, u"en"_s);
    }

    void resetRestoresTheListWithoutProviderFlags()
    {
        // Leaves a single language, so the 186 below can only come from the reset.
        QVERIFY(db().exec(u"DELETE FROM languages WHERE abbreviation <> 'en'"_s).ok());
        db::Prefs& prefs = m_fixture->session->prefs();
        prefs.DefaultLanguage = u"de"_s;
        QList<Language> languages;
        QVERIFY(providers::resetLanguages(db(), prefs, languages, m_fixture->feedback).ok());
        QCOMPARE(m_fixture->feedback.notifications,
                 QStringList{u"Preferences: Language list Reset to default list (186 languages)."_s});
        QCOMPARE(languages.size(), 186);
        QCOMPARE(prefs.DefaultLanguage, u"en"_s);
        // Adding the flags lets one query cover the three catalogues; the restored rows must have
        // none of them set.
        QCOMPARE(
            db().scalar(
                    u"SELECT count(*) FROM languages WHERE provider_tvdb + provider_moviedb + provider_tvmaze > 0"_s)
                ->toInt(),
            0);
    }
};

QTEST_GUILESS_MAIN(LanguagesTest)
#include "tst_languages.moc"
