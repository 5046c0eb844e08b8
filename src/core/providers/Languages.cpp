/*
 * Builds, reads, resets and trims the `languages` table and keeps the caller's list in step with
 * it. createLanguageTable() writes the built-in rows, loadLanguages() copies the table into the
 * list, and findLanguageIndex() works on that list alone. resetLanguages() and reduceLanguages()
 * first change the table and then both end in finish(), which sets the default, reloads and
 * notifies. A failing database step is handed up as its status and skips the steps behind it.
 */
#include "Languages.h"

#include "app/Feedback.h"
#include "db/Database.h"
#include "db/Prefs.h"

using namespace Qt::StringLiterals;

namespace kelvo::providers {

namespace {

// The field order has to match the rows of LanguageList.inc, which are filled in by position. The
// texts are UTF-8 and become QString only on insertion.
struct BuiltIn
{
    const char* code;
    const char* english;
    const char* native;
};

const BuiltIn builtInLanguages[] = {
#include "LanguageList.inc"
};

// Common end of both maintenance commands: English becomes the default again. `message`
// names the count of languages left as "%1".
db::Status finish(const db::Database& db, db::Prefs& prefs, QList<Language>& languages,
                  app::Feedback& feedback, const QString& message)
{
    // Set before the reload, so the default is "en" even when loading fails and no notice is
    // shown.
    prefs.DefaultLanguage = u"en"_s;
    if (db::Status s = loadLanguages(db, languages); !s)
        return s;
    feedback.notify(u"Preferences"_s, message.arg(languages.size()));
    return {};
}

} // namespace

db::Status createLanguageTable(const db::Database& db, bool setProviderFlags)
{
    // Drop, create, inserts and flags belong together: commit() is reached only when each of them
    // succeeded, and every failure returns before it.
    db::Transaction transaction(db);
    if (db::Status s = db.execScript(u"DROP TABLE IF EXISTS languages;"
                                     u"CREATE TABLE languages ("
                                     u"english Text, native Text, "
                                     u"abbreviation Text PRIMARY KEY CONSTRAINT unique_abbreviation UNIQUE, "
                                     u"provider_tvmaze Boolean NOT NULL DEFAULT 0, "
                                     u"provider_tvdb Boolean NOT NULL DEFAULT 0, "
                                     u"provider_moviedb Boolean NOT NULL DEFAULT 0);"
                                     u"CREATE INDEX englishname ON languages (english, native);"
                                     u"CREATE INDEX index_provider_moviedb ON languages (provider_moviedb);"
                                     u"CREATE INDEX index_provider_thetvdb ON languages (provider_tvdb);"
                                     u"CREATE INDEX index_provider_tvmaze ON languages (provider_tvmaze);"_s);
        !s)
        return s;
    db::Statement insert = db.prepare(
        u"INSERT INTO languages (english, native, abbreviation) VALUES (:english, :native, :abbreviation)"_s);
    // The abbreviation is the primary key, so a code that occurs twice in the built-in list makes
    // its second insert fail and ends the creation.
    for (const BuiltIn& language : builtInLanguages) {
        insert.reset();
        insert.bind(":english", QString::fromUtf8(language.english))
            .bind(":native", QString::fromUtf8(language.native))
            .bind(":abbreviation", QString::fromUtf8(language.code));
        if (db::Status s = insert.run(); !s)
            return s;
    }
    if (setProviderFlags) {
        // The order matters: the first statement clears the TVmaze flag on all rows, the second
        // sets it again for English. Without this block the three flags keep their default of 0.
        if (db::Status s = db.execScript(
                u"UPDATE languages SET provider_moviedb = 1, provider_tvdb = 1, provider_tvmaze = 0;"
                u"UPDATE languages SET provider_tvmaze = 1 WHERE abbreviation = 'en';"_s);
            !s)
            return s;
    }
    return transaction.commit();
}

db::Status loadLanguages(const db::Database& db, QList<Language>& languages)
{
    languages.clear();
    db::Statement select =
        db.prepare(u"SELECT english, native, abbreviation FROM languages ORDER BY english"_s);
    while (select.next())
        languages.append({select.text(0), select.text(1), select.text(2)});
    // Callers learn from this status whether the read succeeded. Rows appended before a failure
    // remain in the list.
    return select.status();
}

int findLanguageIndex(const QList<Language>& languages, const QString& code)
{
    // The whole list is searched for `code` before "en" gets its turn. With "de" and "en" in the
    // list, "fr" gives 1 and "de" gives 0.
    for (const QString& wanted : {code, u"en"_s}) {
        for (qsizetype i = 0; i < languages.size(); ++i) {
            if (languages[i].abbreviation == wanted)
                return int(i);
        }
    }
    return -1;
}

db::Status resetLanguages(const db::Database& db, db::Prefs& prefs, QList<Language>& languages,
                          app::Feedback& feedback)
{
    if (db::Status s = createLanguageTable(db, false); !s)
        return s;
    return finish(db, prefs, languages, feedback, u"Language list Reset to default list (%1 languages)."_s);
}

db::Status reduceLanguages(const db::Database& db, db::Prefs& prefs, QList<Language>& languages,
                           app::Feedback& feedback)
{
    // English stays even if no show uses it. With no cached shows the subquery is empty and
    // English is all that is left.
    if (db::Status s = db.exec(u"DELETE FROM languages WHERE abbreviation <> 'en' "
                               u"AND abbreviation NOT IN (SELECT DISTINCT language FROM tvshows)"_s);
        !s)
        return s;
    return finish(db, prefs, languages, feedback, u"Language list reduced to %1 languages."_s);
}

} // namespace kelvo::providers
