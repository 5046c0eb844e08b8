#include "Cli.h"

#include "CliFeedback.h"
#include "app/DataFolder.h"
#include "app/Session.h"
#include "app/Version.h"
#include "autodetect/FilenameAnalysis.h"
#include "catalogue/ShowCache.h"
#include "db/Prefs.h"
#include "naming/NameBuilder.h"
#include "providers/CatalogueConfig.h"
#include "providers/Catalogues.h"
#include "providers/HttpTransport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <functional>

using namespace Qt::StringLiterals;

namespace kelvo::cli {

namespace {

const QString usageText = uR"(Usage: kelvo-cli [--data-dir DIR] COMMAND [ARGUMENTS]

Commands:
  info                   Print the version, SQLite library, system and data path
  prefs                  List every preference as NAME=VALUE
  prefs get NAME         Print the value of one preference
  prefs set NAME VALUE   Change one preference
  detect NAME...         Print title, season, episode and sort text read from file names
      --json               as a JSON array
      --current-show-only  accept names without a title (AutoDetectCurrentShowOnly)
  search TEXT            List the shows the catalogues find (title, year, catalogue,
                         then a tab and the long show id); TEXT may be an id "TVDB:12345"
  episodes ID            List a show's episodes by season (fetched when the cache is old)
      --dvd, --continuous  DVD order, continuous numbering
      --refresh            fetch the show and its episodes again
  show ID                Print a show's details
      (ID is "TVDB:12345", "TMDB:1399", "TVMAZE:82" or a long show id;
       search, episodes and show take --lang CODE and --json)
  format FORMAT          Print the name FORMAT builds for the sample episode
      --merged             for the sample of two merged episodes
      --episode ID         for the cached episode ID instead
      --lang CODE          language of that episode (default: DefaultLanguage)
      --dvd, --continuous  DVD order, continuous numbering
      --extension          append the file extension
      --keep-slashes       keep "/" as a folder separator (folder formats)

Options:
  --data-dir DIR         Use DIR as the data folder (default: $XDG_DATA_HOME/Kelvo/,
                         or $KELVO_DATA_DIR when set)
  -h, --help             Print this help
)"_s;

// The options of one command: flags, options with a value, and the other arguments.
struct Options
{
    QStringList positional;
    QSet<QString> flags;
    QHash<QString, QString> values;
    QString error;
};

Options parseOptions(const QStringList& arguments, const QSet<QString>& flags, const QSet<QString>& valued)
{
    Options options;
    bool onlyPositional = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (onlyPositional || !argument.startsWith(u"--"_s)) {
            options.positional << argument;
        } else if (argument == u"--"_s) {
            onlyPositional = true;
        } else if (flags.contains(argument)) {
            options.flags.insert(argument);
        } else if (valued.contains(argument)) {
            if (++i >= arguments.size()) {
                options.error = argument + u" needs a value."_s;
                return options;
            }
            options.values.insert(argument, arguments[i]);
        } else {
            options.error = u"unknown option \""_s + argument + u"\"."_s;
            return options;
        }
    }
    return options;
}

struct Context
{
    QString dataFolder;
    QStringList arguments; // after the command name
    QTextStream& out;
    QTextStream& err;
    providers::CatalogueConfig catalogueConfig;
};

int usageError(QTextStream& err, const QString& message)
{
    err << u"kelvo-cli: "_s << message << Qt::endl << u"Try 'kelvo-cli --help'."_s << Qt::endl;
    return Usage;
}

int failure(QTextStream& err, const QString& message)
{
    err << u"kelvo-cli: "_s << message << Qt::endl;
    return Failure;
}

// Opens the data folder as the GUI does; the command runs while the session is held.
int withSession(Context& context, const std::function<int(app::Session&)>& command)
{
    CliFeedback feedback(context.err);
    QString error;
    auto session = app::Session::start(context.dataFolder, QRect(0, 0, 1247, 628), feedback, &error);
    if (!session)
        return failure(context.err, error);
    const int code = command(*session);
    session->close();
    return code;
}

int info(Context& context)
{
    if (!context.arguments.isEmpty())
        return usageError(context.err, u"info takes no arguments."_s);
    context.out << u"Kelvo: "_s << app::versionText(true) << u'\n' << u"SQLite library: "_s
                << app::sqliteVersionText() << u'\n' << u"OS: "_s << app::systemInfo(false) << u'\n'
                << u"Data path: "_s << context.dataFolder << Qt::endl;
    return Success;
}

bool knownLanguage(const db::Database& database, const QString& code)
{
    return database.scalar(u"SELECT count(*) FROM languages WHERE abbreviation = :code"_s, {{":code", code}})
               .toInt() > 0;
}

int prefs(Context& context)
{
    const QStringList& args = context.arguments;
    const QString action = args.value(0);
    if (args.isEmpty()) {
        return withSession(context, [&](app::Session& session) {
            for (const db::PrefColumn& column : db::prefColumns())
                context.out << QString::fromLatin1(column.name) << u'='
                            << db::prefToText(session.prefs(), column) << u'\n';
            context.out.flush();
            return int(Success);
        });
    }
    if (action != u"get"_s && action != u"set"_s)
        return usageError(context.err, u"unknown prefs action \""_s + action + u"\"."_s);
    if ((action == u"get"_s && args.size() != 2) || (action == u"set"_s && args.size() != 3))
        return usageError(context.err,
                          action == u"get"_s ? u"usage: prefs get NAME"_s : u"usage: prefs set NAME VALUE"_s);
    const db::PrefColumn* column = db::findPrefColumn(args[1]);
    if (!column)
        return usageError(context.err, u"unknown preference \""_s + args[1] + u"\"."_s);

    return withSession(context, [&](app::Session& session) {
        if (action == u"get"_s) {
            context.out << db::prefToText(session.prefs(), *column) << Qt::endl;
            return int(Success);
        }
        db::Prefs changed = session.prefs();
        if (const QString refused = db::setPrefFromText(changed, *column, args[2]); !refused.isEmpty())
            return failure(context.err, refused);
        if (column->member == db::PrefColumn::Member(&db::Prefs::DefaultLanguage) &&
            !knownLanguage(session.database(), changed.DefaultLanguage))
            return failure(context.err,
                           u"DefaultLanguage takes a language code of the language list, not \""_s + args[2] +
                               u"\"."_s);
        if (db::Status s = db::savePreferences(session.database(), changed); !s)
            return failure(context.err, s.message());
        session.prefs() = changed;
        context.out << QString::fromLatin1(column->name) << u'=' << db::prefToText(changed, *column)
                    << Qt::endl;
        return int(Success);
    });
}

int detect(Context& context)
{
    const Options options = parseOptions(context.arguments, {u"--json"_s, u"--current-show-only"_s}, {});
    if (!options.error.isEmpty())
        return usageError(context.err, options.error);
    if (options.positional.isEmpty())
        return usageError(context.err, u"usage: detect NAME..."_s);

    return withSession(context, [&](app::Session& session) {
        const bool currentShowOnly =
            options.flags.contains(u"--current-show-only"_s) || session.prefs().AutoDetectCurrentShowOnly;
        QJsonArray json;
        for (const QString& name : options.positional) {
            const auto detected = autodetect::detectShowSeasonEpisode(name, currentShowOnly);
            const QString sortText =
                autodetect::makeSortText(QFileInfo(name).completeBaseName(), currentShowOnly);
            if (options.flags.contains(u"--json"_s)) {
                QJsonObject object{
                    {u"name"_s, name}, {u"ok"_s, detected.has_value()}, {u"sorttext"_s, sortText}};
                object.insert(u"title"_s, detected ? QJsonValue(detected->title) : QJsonValue());
                object.insert(u"season"_s, detected ? QJsonValue(detected->season) : QJsonValue());
                object.insert(u"episode"_s, detected ? QJsonValue(detected->episode) : QJsonValue());
                json.append(object);
            } else if (detected) {
                context.out << name << u'\t' << detected->title << u'\t' << detected->season << u'\t'
                            << detected->episode << u'\t' << sortText << u'\n';
            } else {
                context.out << name << u"\tFAILED\t\t\t"_s << sortText << u'\n';
            }
        }
        if (options.flags.contains(u"--json"_s))
            context.out << QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented));
        context.out.flush();
        return int(Success);
    });
}

int format(Context& context)
{
    const Options options =
        parseOptions(context.arguments,
                     {u"--merged"_s, u"--extension"_s, u"--keep-slashes"_s, u"--dvd"_s, u"--continuous"_s},
                     {u"--episode"_s, u"--lang"_s});
    if (!options.error.isEmpty())
        return usageError(context.err, options.error);
    if (options.positional.size() != 1)
        return usageError(context.err, u"usage: format FORMAT [options]"_s);
    qint64 episodeId = options.flags.contains(u"--merged"_s) ? naming::NameBuilder::mergedPreview
                                                             : naming::NameBuilder::singlePreview;
    if (options.values.contains(u"--episode"_s)) {
        bool ok = false;
        episodeId = options.values.value(u"--episode"_s).toLongLong(&ok);
        if (!ok || episodeId < 0)
            return usageError(context.err, u"--episode takes an episode id (a whole number of 0 or more)."_s);
        if (options.flags.contains(u"--merged"_s))
            return usageError(context.err, u"--merged and --episode exclude each other."_s);
    }

    return withSession(context, [&](app::Session& session) {
        const QString language = options.values.value(u"--lang"_s, session.prefs().DefaultLanguage);
        naming::NameBuilder names(session.database(), session.prefs(), language);
        const naming::EpisodeOrder order{options.flags.contains(u"--dvd"_s),
                                         options.flags.contains(u"--continuous"_s)};
        const QString name = names.buildNewName(options.positional.first(), episodeId, false, order,
                                                options.flags.contains(u"--extension"_s),
                                                options.flags.contains(u"--keep-slashes"_s));
        context.out << name << Qt::endl;
        return name == QString::fromLatin1(naming::nameBuildingFailed) ? int(Failure) : int(Success);
    });
}

// A show named on the command line: "TVDB:12345" or the long id number.
std::optional<providers::LongShowId> showIdArgument(const QString& text)
{
    providers::LongShowId id = providers::parseProviderIdSearch(text);
    if (id.value < 0) {
        bool ok = false;
        id.value = text.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (!providers::splitLongShowId(id))
        return std::nullopt;
    return id;
}

QString showIdText(providers::LongShowId id)
{
    const auto split = providers::splitLongShowId(id);
    return split ? providers::providerToString(split->provider) + u':' + QString::number(split->providerId)
                 : QString();
}

// Runs `command` with the catalogues and the show cache of an opened data folder, in the
// language of --lang or the default language.
int withCatalogues(Context& context, const Options& options,
                   const std::function<int(app::Session&, providers::Catalogues&, catalogue::ShowCache&,
                                           const QString& language)>& command)
{
    return withSession(context, [&](app::Session& session) {
        const QString language = options.values.value(u"--lang"_s, session.prefs().DefaultLanguage);
        if (!knownLanguage(session.database(), language))
            return usageError(context.err, u"unknown language \""_s + language + u"\"."_s);
        CliFeedback feedback(context.err);
        const providers::CatalogueConfig config =
            providers::CatalogueConfig::withEnvironment(context.catalogueConfig);
        providers::CurlTransport http(config.extraCaFile);
        providers::Catalogues catalogues(session.database(), session.prefs(), http, config,
                                         session.dataFolder(), feedback);
        catalogue::ShowCache cache(session.database(), session.prefs(), catalogues);
        return command(session, catalogues, cache, language);
    });
}

int search(Context& context)
{
    const Options options = parseOptions(context.arguments, {u"--json"_s}, {u"--lang"_s});
    if (!options.error.isEmpty())
        return usageError(context.err, options.error);
    if (options.positional.size() != 1 || options.positional.first().trimmed().isEmpty())
        return usageError(context.err, u"usage: search TEXT [--lang CODE] [--json]"_s);
    const QString text = options.positional.first();
    return withCatalogues(
        context, options,
        [&](app::Session& session, providers::Catalogues& catalogues, catalogue::ShowCache& cache,
            const QString& language) {
            QList<providers::SearchResultEntry> entries;
            const providers::LongShowId typed = providers::parseProviderIdSearch(text);
            if (typed.value >= 0) {
                const auto show = cache.showDetails(typed, language, false);
                if (show && !show->nameYear.isEmpty())
                    entries.append({show->nameYear + u" ["_s + show->provider + u']', typed, show->name,
                                    show->firstAiredYear});
            } else if (session.prefs().EnabledProviderCount > 0) {
                if (catalogues.searchAllProviders(text, session.prefs().EnabledProviders, language,
                                                  session.prefs().EnhancedSearch) > 0)
                    entries = catalogues.searchResultEntries();
            }
            if (options.flags.contains(u"--json"_s)) {
                QJsonArray json;
                for (const providers::SearchResultEntry& entry : std::as_const(entries)) {
                    const auto split = providers::splitLongShowId(entry.id);
                    json.append(QJsonObject{{u"title"_s, entry.title},
                                            {u"year"_s, entry.year},
                                            {u"provider"_s, providers::providerToString(split->provider)},
                                            {u"providerid"_s, split->providerId}});
                }
                context.out << QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented));
            } else {
                for (const providers::SearchResultEntry& entry : std::as_const(entries))
                    context.out << entry.text << u'\t' << entry.id.value << u'\n';
            }
            context.out.flush();
            return int(Success);
        });
}

int episodes(Context& context)
{
    const Options options = parseOptions(
        context.arguments, {u"--json"_s, u"--dvd"_s, u"--continuous"_s, u"--refresh"_s}, {u"--lang"_s});
    if (!options.error.isEmpty())
        return usageError(context.err, options.error);
    const auto id =
        options.positional.size() == 1 ? showIdArgument(options.positional.first()) : std::nullopt;
    if (!id)
        return usageError(context.err, u"usage: episodes ID (for example TVDB:12345) [options]"_s);
    return withCatalogues(
        context, options,
        [&](app::Session&, providers::Catalogues&, catalogue::ShowCache& cache, const QString& language) {
            const auto show = options.flags.contains(u"--refresh"_s)
                                  ? cache.forceRefresh(*id, language)
                                  : cache.showDetails(*id, language, false);
            if (!show)
                return failure(context.err, u"The show "_s + showIdText(*id) +
                                                u" was not found in language "_s + language + u'.');
            if (!options.flags.contains(u"--refresh"_s))
                cache.getEpisodes(*id, language);
            const auto entries = cache.episodeList(*id, language, options.flags.contains(u"--dvd"_s),
                                                   options.flags.contains(u"--continuous"_s));
            if (options.flags.contains(u"--json"_s)) {
                QJsonArray json;
                for (const catalogue::EpisodeListEntry& entry : entries) {
                    if (entry.isHeader())
                        json.append(QJsonObject{{u"header"_s, entry.text.mid(2)}});
                    else
                        json.append(QJsonObject{{u"episodeid"_s, entry.episodeId},
                                                {u"number"_s, entry.text.section(u'\t', 0, 0)},
                                                {u"title"_s, entry.text.section(u'\t', 1)}});
                }
                context.out << QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented));
            } else {
                for (const catalogue::EpisodeListEntry& entry : entries)
                    context.out << entry.text << u'\n';
            }
            context.out.flush();
            return int(Success);
        });
}

int show(Context& context)
{
    const Options options = parseOptions(context.arguments, {u"--json"_s}, {u"--lang"_s});
    if (!options.error.isEmpty())
        return usageError(context.err, options.error);
    const auto id =
        options.positional.size() == 1 ? showIdArgument(options.positional.first()) : std::nullopt;
    if (!id)
        return usageError(context.err, u"usage: show ID (for example TVDB:12345) [--lang CODE] [--json]"_s);
    return withCatalogues(
        context, options,
        [&](app::Session&, providers::Catalogues&, catalogue::ShowCache& cache, const QString& language) {
            const auto show = cache.showDetails(*id, language, false);
            if (!show)
                return failure(context.err, u"The show "_s + showIdText(*id) +
                                                u" was not found in language "_s + language + u'.');
            const QString status = catalogue::statusText(show->status);
            if (options.flags.contains(u"--json"_s)) {
                context.out << QString::fromUtf8(
                    QJsonDocument(QJsonObject{{u"name"_s, show->name},
                                              {u"nameyear"_s, show->nameYear},
                                              {u"firstaired"_s, show->firstAired},
                                              {u"network"_s, show->network},
                                              {u"status"_s, status},
                                              {u"overview"_s, show->overview},
                                              {u"link"_s, show->providerLink},
                                              {u"provider"_s, show->provider},
                                              {u"providerid"_s, show->providerId}})
                        .toJson(QJsonDocument::Indented));
            } else {
                context.out << u"Name: "_s << show->name << u"\nFirst aired: "_s << show->firstAired
                            << u"\nNetwork: "_s << show->network << u"\nStatus: "_s << status
                            << u"\nOverview: "_s << show->overview << u"\nLink: "_s << show->providerLink
                            << u'\n';
            }
            context.out.flush();
            return int(Success);
        });
}

} // namespace

int run(const QStringList& arguments, QTextStream& out, QTextStream& err,
        const providers::CatalogueConfig& config)
{
    QString dataFolder;
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!rest.isEmpty()) {
            rest << argument;
        } else if (argument == u"-h"_s || argument == u"--help"_s) {
            out << usageText;
            out.flush();
            return Success;
        } else if (argument == u"--data-dir"_s) {
            if (++i >= arguments.size() || arguments[i].isEmpty())
                return usageError(err, u"--data-dir needs a folder."_s);
            dataFolder = arguments[i];
        } else if (argument.startsWith(u"--data-dir="_s)) {
            dataFolder = argument.mid(11);
        } else if (argument.startsWith(u'-')) {
            return usageError(err, u"unknown option \""_s + argument + u"\"."_s);
        } else {
            rest << argument;
        }
    }
    if (rest.isEmpty())
        return usageError(err, u"no command given."_s);

    Context context{dataFolder.isEmpty() ? app::appDataFolder() : app::folderPath(dataFolder), rest.mid(1),
                    out, err, config};
    const QString command = rest.first();
    if (command == u"info"_s)
        return info(context);
    if (command == u"prefs"_s)
        return prefs(context);
    if (command == u"search"_s)
        return search(context);
    if (command == u"episodes"_s)
        return episodes(context);
    if (command == u"show"_s)
        return show(context);
    if (command == u"detect"_s)
        return detect(context);
    if (command == u"format"_s)
        return format(context);
    return usageError(err, u"unknown command \""_s + command + u"\"."_s);
}

} // namespace kelvo::cli
