// Catalogue answers of every kind written into a database in memory. The first byte chooses
// the catalogue and the request (search, show, episode list); the first few requests of that
// operation get the rest of the input as their answer (so that paging and season loops are
// walked), later ones get no answer; TheTVDB's login is granted. A catalogue that answers
// every request the same is bounded by the clients' request limit, which costs far more than
// a second here without telling anything new.
#include "FuzzSupport.h"
#include "app/Feedback.h"
#include "db/Schema.h"
#include "providers/Catalogues.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace kelvo;

namespace {

class AnswerTransport : public providers::HttpTransport
{
public:
    explicit AnswerTransport(QByteArray answer) : m_answer(std::move(answer)) {}
    providers::HttpAnswer send(const providers::HttpRequest& request) override
    {
        providers::HttpAnswer answer;
        answer.outcome = providers::HttpAnswer::Outcome::Received;
        answer.status = 200;
        if (request.url.endsWith(u"/login"_s)) {
            answer.body = R"({"token":"fuzz"})";
        } else if (m_answersLeft-- <= 0) {
            answer.outcome = providers::HttpAnswer::Outcome::NoAnswer;
            answer.status = 0;
        } else if (m_answer.size() > request.maxBytes) {
            answer.outcome = providers::HttpAnswer::Outcome::TooLarge;
        } else {
            answer.body = m_answer;
        }
        return answer;
    }

private:
    QByteArray m_answer;
    int m_answersLeft = 4;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzz::MemoryDatabase database;
    static const QTemporaryDir folder;
    const db::Database& db = database.db();
    // Each input starts from an empty cache, so that a finding replays alone.
    if (!db.execScript(u"DELETE FROM episodes; DELETE FROM tvshows;"_s).ok() ||
        !db::recreateSearchResults(db).ok())
        fuzz::fail("cannot empty the cache");

    fuzz::Input input(data, size);
    const uint8_t choice = input.byte();
    AnswerTransport transport(input.rest());
    db::Prefs prefs = database.defaults();
    prefs.GrabMissingFromTVDB = choice & 16;
    providers::CatalogueConfig config;
    config.tvdbApiKey = u"key"_s;
    config.tmdbApiKey = u"key"_s;
    app::SilentFeedback feedback;
    providers::Catalogues catalogues(db, prefs, transport, config, folder.path() + u'/', feedback);

    const providers::Provider kinds[] = {providers::Provider::TheTVDB, providers::Provider::TheMovieDB,
                                         providers::Provider::TVMaze};
    const providers::Provider kind = kinds[(choice & 3) % 3];
    providers::CatalogueClient* client = catalogues.client(kind);
    const QString language = choice & 32 ? u"de"_s : u"en"_s;
    switch ((choice >> 2) & 3) {
    case 0:
        (void)client->search(u"silicon valley"_s, language);
        break;
    case 1:
        (void)client->getShow(143, language);
        break;
    case 2:
        (void)client->getEpisodes(143, language);
        break;
    default:
        (void)client->getShowAndEpisodes(143, language);
        break;
    }
    (void)catalogues.searchResultEntries();
    return 0;
}
