/*
 * Turns a command line into one call of a command function and returns that function's exit code.
 * run() reads the global options up to the command name, puts the data folder, streams and key
 * store into a Context and picks the function. A command checks its own arguments first; except
 * for info and apikey it then works in a lambda under withSession. withCatalogues wraps
 * withSession and withAutoDetectImport wraps withCatalogues, each adding objects that live only
 * while the lambda runs. Results go to `out`, complaints and the rename question to `err`.
 */
#include "Cli.h"

#include "CliFeedback.h"
#include "app/DataFolder.h"
#include "app/Session.h"
#include "app/Text.h"
#include "app/Version.h"
#include "autodetect/AutoDetect.h"
#include "autodetect/ExtendedAnalysis.h"
#include "autodetect/FilenameAnalysis.h"
#include "autodetect/TitleMatch.h"
#include "catalogue/EpisodeOrders.h"
#include "catalogue/ShowBrowser.h"
#include "db/Prefs.h"
#include "db/PrefsStore.h"
#include "media/FFprobe.h"
#include "naming/NameBuilder.h"
#include "providers/CatalogueConfig.h"
#include "providers/Catalogues.h"
#include "providers/HttpTransport.h"
#include "rename/Export.h"
#include "rename/FileOperations.h"
#include "rename/RenameRun.h"
#include "renamelist/FileIntake.h"

#include <QCoreApplication>
#include <QFile>

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <unistd.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace kelvo::cli {

namespace {

// Printed exactly as it stands, so the line breaks and columns here are what the user sees. The
// option names are spelled out again in the parseOptions call of each command; a new option needs
// both places.
const QString usageText = uR"(Usage: kelvo-cli [--data-dir DIR] COMMAND [ARGUMENTS]

Commands:
  info                   Print the version, SQLite library, system and data path
  prefs                  List every preference as NAME=VALUE
  prefs get NAME         Print the value of one preference
  prefs set NAME VALUE   Change one preference
  detect NAME...         Print title, season, episode, sort text and all episodes (or the
                         air date, or the episode title) read from file names; absolute
                         numbers leave the season empty
  detect -               The same for the names on standard input, one a line, each
                         answered as it is read
      --json               as a JSON array
      --current-show-only  accept names without a title (AutoDetectCurrentShowOnly)
  search TEXT            List the shows the catalogues find (title, year, catalogue,
                         then a tab and the long show id); TEXT may be an id "TVDB:12345"
  episodes ID            List a show's episodes by season (fetched when the cache is old),
                         in the order chosen for the show
      --dvd, --continuous  DVD order, continuous numbering
      --orders             list the show's other episode orders at its catalogue (name,
                           catalogue, type, id)
      --order NAME|ID      list the episodes in that order (or aired, dvd) and choose it
                           for the show
      --refresh            fetch the show and its episodes again
  show ID                Print a show's details
      (ID is "TVDB:12345", "TMDB:1399", "TVMAZE:82" or a long show id;
       search, episodes and show take --lang CODE and --json)
  apikey set TVDB|TMDB   Store a catalogue API key (read from standard input) in the
                         desktop's secret store
  apikey clear TVDB|TMDB Remove a stored key
  apikey status          Tell which keys are stored (never the keys themselves)
  autodetect PATH...     Import files and folders with AutoDetect and print each file with
                         the new name of the episode it was paired with (nothing is renamed)
      --show ID            only within that show (AutoDetectCurrentShowOnly)
      --order NAME|ID      with --show: read the numbers of the names in that episode
                           order of the show (see episodes --orders)
      --log                the AutoDetect log on standard error
      --json               as a JSON array
  rename PATH...         AutoDetect as above, then rename the paired files with the stored
                         preferences, printing one log line per file and a summary
      --dry-run            print the planned old and new paths, change nothing
      --yes                do not ask (needed without a terminal)
  undo                   Move the files of the last rename run back where they were; a
                         run some of whose files could not go back stays the last one
      --dry-run            print what it would move back, change nothing
      --give-up            move back what can be, then count the run as undone
  export ID              Print a cached show's episode list as text, in the order chosen
                         for the show
      --out FILE           write it to FILE; --dvd, --continuous, --order NAME|ID,
                           --lang CODE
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
    // Stored with their leading dashes, so look them up as "--json", not "json".
    QSet<QString> flags;
    // Keyed with the dashes too. An option given twice keeps the later value, since insert
    // replaces the earlier one.
    QHash<QString, QString> values;
    // Empty when everything was understood. Callers have to test it first, because parsing stops
    // at the first error and leaves the other fields half filled.
    QString error;
};

// Sorts the arguments in one pass, with options and names in any order. With "--lang" among the
// valued options and "--json" among the flags, the arguments a --lang de -- --json give the
// positionals "a" and "--json" and the value "de" for "--lang"; no flag is set.
Options parseOptions(const QStringList& arguments, const QSet<QString>& flags, const QSet<QString>& valued)
{
    Options options;
    bool onlyPositional = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Only a double dash makes an option. A lone "-" is therefore positional, which is how
        // detect recognises its request to read standard input.
        if (onlyPositional || !argument.startsWith(u"--"_s)) {
            options.positional << argument;
        } else if (argument == u"--"_s) {
            // The "--" itself is dropped; from here on even names that begin with two dashes are
            // kept as names.
            onlyPositional = true;
        } else if (flags.contains(argument)) {
            options.flags.insert(argument);
        } else if (valued.contains(argument)) {
            // The following argument is taken whatever it looks like, so "--lang --json" makes
            // "--json" the language. The whole argument is compared, so a spelling such as
            // "--lang=de" falls through to the unknown options.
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

// What a command gets to work with. run() fills it by position, so the order of the first six
// members must match the braces there; changesFiles comes last and keeps its default until a
// command sets it. The streams are references and have to outlive the command.
struct Context
{
    QString dataFolder;
    QStringList arguments; // after the command name
    QTextStream& out;
    QTextStream& err;
    // May be null when there is no secret store; test it before each use.
    KeyStore* keys;
    // May be null; the commands then act as if the input were empty.
    QTextStream* in;
    // The command changes files: it must not go on with the default settings of a database
    // made anew a moment ago.
    bool changesFiles = false;

    // The catalogue settings: the stored keys, then the environment on top.
    providers::CatalogueConfig catalogueConfig() const
    {
        providers::CatalogueConfig config;
        // The secret store is asked only when the environment gives no key. A variable that is set
        // but empty counts as absent here, so the stored key is still read in that case.
        if (keys && qEnvironmentVariableIsEmpty("KELVO_TVDB_API_KEY"))
            config.tvdbApiKey = keys->read(providers::ApiKey::TheTVDB);
        if (keys && qEnvironmentVariableIsEmpty("KELVO_TMDB_API_KEY"))
            config.tmdbApiKey = keys->read(providers::ApiKey::TMDB);
        return providers::CatalogueConfig::withEnvironment(config);
    }
};

// For a command line that makes no sense, as opposed to a sensible one that could not be carried
// out, which is failure(). Returning the exit code lets a caller report and leave in one
// statement.
int usageError(QTextStream& err, const QString& message)
{
    err << u"kelvo-cli: "_s << message << Qt::endl << u"Try 'kelvo-cli --help'."_s << Qt::endl;
    return Usage;
}

// Also used by requestedOrder for its message alone, where the returned code is dropped and the
// caller returns Failure itself.
int failure(QTextStream& err, const QString& message)
{
    err << u"kelvo-cli: "_s << message << Qt::endl;
    return Failure;
}

// Opens the data folder as the GUI does; the command runs while the session is held.
int withSession(Context& context, const std::function<int(app::Session&)>& command)
{
    // Declared before the session, which is handed a reference to it, and so destroyed after it.
    CliFeedback feedback(context.err);
    QString error;
    auto session = app::Session::start(context.dataFolder, QRect(0, 0, 1247, 628), feedback, &error);
    if (!session)
        return failure(context.err, error);
    // The dry runs of rename and undo leave changesFiles false and go on with the new database, as
    // do the commands that touch no files of the user.
    if (context.changesFiles && !session->movedAsideTo().isEmpty())
        return failure(context.err,
                       u"Nothing was changed: the database could not be read and was moved to "_s +
                           session->movedAsideTo() +
                           u"; a new one with the default settings took its place. Check the settings"
                           u" ('kelvo-cli prefs') and run the command again."_s);
    // The code is kept until the session is closed. By then the objects the command made on its
    // stack are gone, so nothing of them still uses the database; a command must not keep the
    // session reference for later.
    const int code = command(*session);
    session->close();
    return code;
}

int info(Context& context)
{
    // No session is opened here; applicationInfo gets the folder's path alone.
    if (!context.arguments.isEmpty())
        return usageError(context.err, u"info takes no arguments."_s);
    context.out << app::applicationInfo(context.dataFolder) << Qt::endl;
    return Success;
}

// Has three outcomes: yes, no, and a query that failed. Callers must test ok() before they read
// the value, or a database error would be taken for an answer. The code is bound as a parameter,
// so quotes in it stay plain text.
db::Result<bool> knownLanguage(const db::Database& database, const QString& code)
{
    const db::Result<QVariant> count =
        database.scalar(u"SELECT count(*) FROM languages WHERE abbreviation = :code"_s, {{":code", code}});
    if (!count.ok())
        return count.status();
    return count->toInt() > 0;
}

// Without arguments it lists all preferences, otherwise it gets or sets one. The action, the
// number of arguments and the preference's name are checked before the session is opened, so a
// typing error never touches the data folder.
int prefs(Context& context)
{
    const QStringList& args = context.arguments;
    const QString action = args.value(0);
    if (args.isEmpty()) {
        return withSession(context, [&](app::Session& session) {
            // Preferences come from two lists, the columns and the program's own settings. The
            // lookup below goes through the same two, so a name printed here can be used with get
            // and set.
            for (const auto& list : {db::prefColumns(), db::ownSettings()})
                for (const db::PrefColumn& column : list)
                    context.out << QString::fromLatin1(column.name) << u'='
                                << db::prefToText(session.prefs(), column) << u'\n';
            context.out.flush();
            return int(Success);
        });
    }
    if (action != u"get"_s && action != u"set"_s)
        return usageError(context.err, u"unknown prefs action \""_s + action + u"\"."_s);
    // The count includes the action: "get NAME" makes 2 and "set NAME VALUE" makes 3. A value with
    // spaces has to be quoted in the shell, or it arrives as several arguments and is refused
    // here.
    if ((action == u"get"_s && args.size() != 2) || (action == u"set"_s && args.size() != 3))
        return usageError(context.err,
                          action == u"get"_s ? u"usage: prefs get NAME"_s : u"usage: prefs set NAME VALUE"_s);
    const db::PrefColumn* column = db::findPrefColumn(args[1]);
    if (!column)
        column = db::findOwnSetting(args[1]);
    if (!column)
        return usageError(context.err, u"unknown preference \""_s + args[1] + u"\"."_s);

    return withSession(context, [&](app::Session& session) {
        if (action == u"get"_s) {
            context.out << db::prefToText(session.prefs(), *column) << Qt::endl;
            // The cast matches the int that failure() returns; a lambda without a declared return
            // type needs all its returns to agree.
            return int(Success);
        }
        // The change is made on a copy. The session's preferences are replaced only after the text
        // was accepted and the save succeeded, so an early return leaves them as they were.
        db::Prefs changed = session.prefs();
        if (const QString refused = db::setPrefFromText(changed, *column, args[2]); !refused.isEmpty())
            return failure(context.err, refused);
        // The setting is recognised by the member it points to, not by its name. Its value needs a
        // check against the database, because withCatalogues refuses an unknown language: a wrong
        // default would stop every command that goes through it without --lang.
        if (column->member == db::PrefColumn::Member(&db::Prefs::DefaultLanguage)) {
            const db::Result<bool> known = knownLanguage(session.database(), changed.DefaultLanguage);
            if (!known.ok())
                return failure(context.err, known.status().message());
            if (!*known)
                return failure(context.err,
                               u"DefaultLanguage takes a language code of the language list, not \""_s +
                                   args[2] + u"\"."_s);
        }
        if (db::Status s = db::PrefsStore(session.database()).save(changed); !s)
            return failure(context.err, s.message());
        session.prefs() = changed;
        // Prints the value as converted back from the preferences, not the text that was typed, so
        // the user sees what was really understood.
        context.out << QString::fromLatin1(column->name) << u'=' << db::prefToText(changed, *column)
                    << Qt::endl;
        return int(Success);
    });
}

// Lines of standard input as they come: a line is handed on as soon as it is complete, and
// `beforeWaiting` runs whenever the next one has to be waited for, so that the answers so
// far can be flushed. Memory stays that of one block and one line. Streams that are not
// standard input (the tests' texts) are read line by line through the text stream.
class LineReader
{
public:
    LineReader(QTextStream* in, std::function<void()> beforeWaiting)
        : m_in(in), m_beforeWaiting(std::move(beforeWaiting))
    {
        // Only a stream over a QFile with descriptor 0 is read directly; any other, and a null
        // one, leaves m_fd at -1. Direct reading goes past the buffer of the text stream, so
        // nothing may have been read through `in` before, or those bytes would be missing here.
        if (auto* file = in ? qobject_cast<QFile*>(in->device()) : nullptr; file && file->handle() == 0)
            m_fd = 0;
    }

    // Puts the next line without its line ending into `line` and returns true, or returns false
    // once the input is used up. An empty line is still a line: it gives true and an empty string.
    bool next(QString* line)
    {
        if (m_fd < 0)
            return m_in && m_in->readLineInto(line);
        for (;;) {
            // The search starts behind the lines already handed on. After a refill an unfinished
            // line is searched again from its beginning.
            const qsizetype newline = m_buffer.indexOf('\n', m_start);
            // Three things complete a line: a newline, a stretch of maxLine bytes without one, or
            // the end of the input with text left over. So "a\nb" gives "a" and then "b", while
            // "a\n" gives only "a", as m_start has then reached the end of the buffer.
            if (newline >= 0 || m_buffer.size() - m_start >= maxLine ||
                (m_ended && m_start < m_buffer.size())) {
                // A newline wins over the limit. If one turns up in the block just read, the line
                // is handed on whole, even when that block took it somewhat beyond maxLine.
                const qsizetype end = newline >= 0 ? newline : std::min(m_buffer.size(), m_start + maxLine);
                qsizetype length = end - m_start;
                // Takes off the carriage return of a Windows line ending: for "ab\r\n" the length
                // goes from 3 to 2. The next start is computed from the newline, not from this
                // length, so the "\r" is not seen again.
                if (length > 0 && m_buffer[m_start + length - 1] == '\r')
                    --length;
                *line = QString::fromUtf8(m_buffer.constData() + m_start, length);
                // Skips the newline itself; a piece cut off at the limit has none, so the next one
                // begins right at its end.
                m_start = newline >= 0 ? newline + 1 : end;
                return true;
            }
            // Tested only after the hand-over above, so that a last line without a newline is not
            // lost.
            if (m_ended)
                return false;
            // The lines handed on are removed only when more input is needed. That moves the
            // remaining bytes once per refill instead of once per line.
            m_buffer.remove(0, m_start);
            m_start = 0;
            if (m_beforeWaiting)
                m_beforeWaiting();
            const qsizetype had = m_buffer.size();
            // Makes room for a full block behind the unfinished line; the second resize cuts the
            // buffer back to what really arrived. Without it the unused room would be read as
            // text.
            m_buffer.resize(had + block);
            ssize_t got = -1;
            // A signal can interrupt the wait before any byte has come. That is not the end of the
            // input, so the read is simply repeated.
            do
                got = ::read(m_fd, m_buffer.data() + had, block);
            while (got < 0 && errno == EINTR);
            // After a failed read `got` is -1; taking at least 0 brings the buffer back to its
            // former size and not to one byte less.
            m_buffer.resize(had + std::max<ssize_t>(got, 0));
            // A read of 0 bytes is the end of the input, and any error other than an interruption
            // is treated as the end too. The loop then runs once more to hand on what is left.
            m_ended = got <= 0;
        }
    }

private:
    // How much one read asks for. It may return less, for example a single line typed at a
    // terminal, and that line is answered at once.
    static constexpr qsizetype block = 64 * 1024;
    // A longer line is no file name; it is handed on in pieces rather than held whole.
    static constexpr qsizetype maxLine = 1024 * 1024;
    QTextStream* m_in;
    std::function<void()> m_beforeWaiting;
    // -1 means that the lines come through m_in instead.
    int m_fd = -1;
    QByteArray m_buffer;
    // Offset in m_buffer of the first byte not yet handed on; never beyond the buffer's size.
    qsizetype m_start = 0;
    bool m_ended = false;
};

// The answers of detect, one per name as it comes: a line of tab-separated columns, or one
// element of a JSON array (the array's text is that of the whole list at once).
class DetectWriter
{
public:
    // Call write() once for each name and finish() once at the end. Without finish() a JSON array
    // stays open and the last lines may stay in the stream's buffer.
    DetectWriter(QTextStream& out, bool json) : m_out(out), m_json(json) {}

    // Writes an answer in either form, also for a name that could not be read: `detected` is then
    // empty, but the name and its sort text still appear, so that answers can be matched to names
    // one to one.
    void write(const QString& name, const std::optional<autodetect::EpisodeDetection>& detected,
               const QString& sortText)
    {
        // A name that gives only the day it aired or its title has no season and episode;
        // absolute numbers have no season.
        const bool numbered = detected && !detected->episodes.isEmpty();
        // Decides whether a season is shown at all. With absolute numbers the detection's season
        // means nothing, so the column stays empty or the JSON value null instead of showing a
        // number.
        const bool seasoned = numbered && !detected->absolute;
        if (!m_json) {
            if (!detected) {
                // Has the same six columns as a successful line: name, title, season, episode,
                // sort text, all episodes. "FAILED" stands in the title's place and the other
                // fields about the episode are empty.
                m_out << name << u"\tFAILED\t\t\t"_s << sortText << u"\t\n"_s;
                return;
            }
            // The last column takes whatever identifies the episode. Season 1 with episodes 5 and
            // 6 gives "1" and "5" in the season and episode columns and "5,6" here; a name with
            // only an air date leaves those two empty and puts the ISO date here.
            QStringList episodes;
            for (int episode : detected->episodes)
                episodes << QString::number(episode);
            if (detected->airDate.isValid())
                episodes << detected->airDate.toString(Qt::ISODate);
            if (!detected->episodeTitle.isEmpty())
                episodes << detected->episodeTitle;
            m_out << name << u'\t' << detected->title << u'\t'
                  << (seasoned ? QString::number(detected->season) : QString()) << u'\t'
                  << (numbered ? QString::number(detected->episodes.first()) : QString()) << u'\t' << sortText
                  << u'\t' << episodes.join(u',') << u'\n';
            return;
        }
        // These keys and the four after them are in every object, with null for what is unknown.
        // "airdate", "absolute" and "episodeTitle" are added only when they apply, so a reader has
        // to expect them to be absent.
        QJsonObject object{{u"name"_s, name}, {u"ok"_s, detected.has_value()}, {u"sorttext"_s, sortText}};
        object.insert(u"title"_s, detected ? QJsonValue(detected->title) : QJsonValue());
        object.insert(u"season"_s, seasoned ? QJsonValue(detected->season) : QJsonValue());
        object.insert(u"episode"_s, numbered ? QJsonValue(detected->episodes.first()) : QJsonValue());
        QJsonArray list;
        if (detected) {
            for (int episode : detected->episodes)
                list.append(episode);
        }
        object.insert(u"episodes"_s, detected ? QJsonValue(list) : QJsonValue());
        if (detected && detected->airDate.isValid())
            object.insert(u"airdate"_s, detected->airDate.toString(Qt::ISODate));
        if (detected && detected->absolute)
            object.insert(u"absolute"_s, true);
        if (detected && !detected->episodeTitle.isEmpty())
            object.insert(u"episodeTitle"_s, detected->episodeTitle);
        // The element as it stands inside an indented array: each line four spaces further in.
        QByteArray text = "    " + QJsonDocument(object).toJson(QJsonDocument::Indented).chopped(1);
        // The newline that toJson puts at the end was chopped off first, or it would become a line
        // of four spaces before the comma. Only layout is touched, since a newline inside a JSON
        // string is written as an escape.
        text.replace('\n', "\n    ");
        // The separator goes in front of an element because the writer cannot know whether another
        // one follows. The first gets the opening bracket, each later one a comma.
        m_out << (m_elements++ == 0 ? "[\n" : ",\n") << QString::fromUtf8(text);
    }

    // Closes the array. When no name came in, the opening bracket is still missing, so both are
    // written and the output remains valid JSON.
    void finish()
    {
        if (m_json)
            m_out << (m_elements == 0 ? "[\n]\n" : "\n]\n");
        m_out.flush();
    }

private:
    QTextStream& m_out;
    bool m_json;
    // Elements written so far; used only for JSON, to choose between the bracket and the comma.
    qsizetype m_elements = 0;
};

int detect(Context& context)
{
    const Options options = parseOptions(context.arguments, {u"--json"_s, u"--current-show-only"_s}, {});
    if (!options.error.isEmpty())
        return usageError(context.err, options.error);
    if (options.positional.isEmpty())
        return usageError(context.err, u"usage: detect NAME... | detect -"_s);
    // Names and standard input cannot be mixed: "-" must be the only positional argument, wherever
    // among the options it stands.
    const bool fromInput = options.positional.contains(u"-"_s);
    if (fromInput && options.positional.size() > 1)
        return usageError(context.err,
                          u"detect - reads the names from standard input and takes no others."_s);

    return withSession(context, [&](app::Session& session) {
        // The option can only switch this on. When the preference is already set, there is no
        // option here to switch it off.
        const bool currentShowOnly =
            options.flags.contains(u"--current-show-only"_s) || session.prefs().AutoDetectCurrentShowOnly;
        const bool extended = session.prefs().AutoDetectExtended;
        // Names of words only are split where a show of the cache ends, as AutoDetect does.
        std::optional<QSet<QString>> known;
        DetectWriter writer(context.out, options.flags.contains(u"--json"_s));
        // Answers one name; both ways of input below use it. It tries the patterns for names first
        // and turns to the known shows only when they find nothing and the extended analysis is
        // on.
        const auto answer = [&](const QString& name) {
            auto detected = autodetect::detectEpisodes(name, currentShowOnly, extended);
            if (!detected && extended) {
                // The show names are read from the database for the first name that needs them and
                // kept for the rest, so a long list costs one query at most and a list of readable
                // names none.
                if (!known)
                    known = autodetect::knownShowNames(session.database(), {});
                // The possible title is folded before the lookup, so the names in the set have to
                // be folded in the same way to be found.
                detected = autodetect::detectByKnownShow(name, currentShowOnly, [&](const QString& show) {
                    return known->contains(autodetect::foldTitle(show));
                });
            }
            // A bare name ("Mr.Robot.s01e02") keeps its last part: only a media file's
            // extension is taken off.
            QString clean = name.mid(name.lastIndexOf(u'/') + 1);
            if (renamelist::hasMediaExtension(clean, true))
                clean.truncate(clean.lastIndexOf(u'.'));
            // The name is printed as it was given, folders and extension included; only the sort
            // text is made from the shortened form.
            writer.write(name, detected, autodetect::makeSortText(clean, currentShowOnly));
        };
        if (fromInput) {
            LineReader input(context.in, [&] { context.out.flush(); });
            QString name;
            while (input.next(&name))
                answer(name);
        } else {
            for (const QString& name : options.positional)
                answer(name);
        }
        // Needed after both loops: it completes the JSON array and flushes the answers.
        writer.finish();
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
    // A negative number stands for "use the sample", which is why --episode refuses negative ids
    // below.
    qint64 episodeId = -1; // the preview's sample episode
    if (options.values.contains(u"--episode"_s)) {
        bool ok = false;
        episodeId = options.values.value(u"--episode"_s).toLongLong(&ok);
        if (!ok || episodeId < 0)
            return usageError(context.err, u"--episode takes an episode id (a whole number of 0 or more)."_s);
        // Merging is a choice between two samples, so it has no meaning for an episode from the
        // cache.
        if (options.flags.contains(u"--merged"_s))
            return usageError(context.err, u"--merged and --episode exclude each other."_s);
    }

    return withSession(context, [&](app::Session& session) {
        const QString language = options.values.value(u"--lang"_s, session.prefs().DefaultLanguage);
        naming::NameBuilder names(session.database(), session.prefs(), language);
        const naming::EpisodeOrder order{
            options.flags.contains(u"--dvd"_s), options.flags.contains(u"--continuous"_s), {}};
        // Applied in both branches below, so a sample and a cached episode are finished by the
        // same rules.
        const naming::NameOptions finish{.addExtension = options.flags.contains(u"--extension"_s),
                                         .keepSlashes = options.flags.contains(u"--keep-slashes"_s)};
        const QString name =
            episodeId >= 0
                ? names.episodeName(options.positional.first(), episodeId, order, finish)
                : names.renderer().render(
                      options.positional.first(),
                      naming::NameRenderer::preview(options.flags.contains(u"--merged"_s)), finish);
        context.out << name << Qt::endl;
        // A format that cannot be built does not give an empty name but a fixed text. That text is
        // printed like any name, and comparing with it is what makes the exit code tell a script
        // about the failure.
        return name == QString::fromLatin1(naming::nameBuildingFailed) ? int(Failure) : int(Success);
    });
}

// A show named on the command line: "TVDB:12345" or the long id number.
std::optional<providers::LongShowId> showIdArgument(const QString& text)
{
    // A negative value says that the text was not of the catalogue form; only then is it read as a
    // plain number. Text that is neither gives nullopt.
    providers::LongShowId id = providers::parseProviderIdSearch(text);
    if (id.value < 0) {
        bool ok = false;
        id.value = text.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    // A number may parse and still belong to no catalogue. Such ids are turned away here, so
    // callers can rely on the result being splittable.
    if (!providers::splitLongShowId(id))
        return std::nullopt;
    return id;
}

// The way back from a long id to catalogue, colon and number, for messages. An id that cannot be
// split gives an empty string.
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
        // The list of languages is in the database, so this check has to wait until the session is
        // open, although its result is reported as a usage error.
        const db::Result<bool> known = knownLanguage(session.database(), language);
        if (!known.ok())
            return failure(context.err, known.status().message());
        if (!*known)
            return usageError(context.err, u"unknown language \""_s + language + u"\"."_s);
        CliFeedback feedback(context.err);
        // The objects from here on build on one another: the catalogues use the transport, the
        // cache uses the catalogues. Keep this order, since locals are destroyed in reverse. They
        // end with this lambda, so `command` must not keep references to them.
        const providers::CatalogueConfig config = context.catalogueConfig();
        providers::CurlTransport http(config.extraCaFile);
        providers::Catalogues catalogues(session.database(), session.prefs(), http, config,
                                         session.dataFolder(), feedback,
                                         providers::curlTransports(config.extraCaFile));
        catalogue::ShowCache cache(session.database(), session.prefs(), catalogues);
        return command(session, catalogues, cache, language);
    });
}

int search(Context& context)
{
    const Options options = parseOptions(context.arguments, {u"--json"_s}, {u"--lang"_s});
    if (!options.error.isEmpty())
        return usageError(context.err, options.error);
    // Trimming serves only to refuse blank text; the search gets the text as it was typed.
    if (options.positional.size() != 1 || options.positional.first().trimmed().isEmpty())
        return usageError(context.err, u"usage: search TEXT [--lang CODE] [--json]"_s);
    const QString text = options.positional.first();
    return withCatalogues(
        context, options,
        [&](app::Session& session, providers::Catalogues& catalogues, catalogue::ShowCache& cache,
            const QString& language) {
            catalogue::ShowBrowser browser(session.database(), session.prefs(), catalogues, cache);
            const QList<providers::SearchResultEntry> entries = browser.search(text, language);
            if (options.flags.contains(u"--json"_s)) {
                QJsonArray json;
                for (const providers::SearchResultEntry& entry : std::as_const(entries)) {
                    // A hit without a usable id cannot be printed as one.
                    const auto split = providers::splitLongShowId(entry.id);
                    if (!split)
                        continue;
                    json.append(QJsonObject{{u"title"_s, entry.title},
                                            {u"year"_s, entry.year},
                                            {u"provider"_s, providers::providerToString(split->provider)},
                                            {u"providerid"_s, split->providerId}});
                }
                context.out << QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented));
            } else {
                // The long id printed here can be given back to episodes, show and export as it
                // stands, because showIdArgument accepts plain numbers.
                for (const providers::SearchResultEntry& entry : std::as_const(entries))
                    context.out << entry.text << u'\t' << entry.id.value << u'\n';
            }
            context.out.flush();
            // Finding nothing is not a failure: the output is then empty, or an empty array with
            // --json.
            return int(Success);
        });
}

// The show's alternative orders, one a line: name, catalogue, type and id.
void printOrders(QTextStream& out, const catalogue::ShowOrders& known, bool json)
{
    // The JSON form tells more than the lines: also the number of episodes and whether the order
    // is the one chosen for the show.
    if (json) {
        QJsonArray list;
        for (const catalogue::AlternativeOrder& order : known.orders)
            list.append(QJsonObject{{u"name"_s, order.name},
                                    {u"catalogue"_s, order.provider},
                                    {u"type"_s, order.kind},
                                    {u"id"_s, order.catalogueId},
                                    {u"episodes"_s, order.episodeCount},
                                    {u"chosen"_s, order.key == known.chosen}});
        out << QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented));
        return;
    }
    for (const catalogue::AlternativeOrder& order : known.orders)
        out << order.name << u'\t' << order.provider << u'\t' << order.kind << u'\t' << order.catalogueId
            << u'\n';
}

// The order of `show` the options ask for: --order NAME|ID (or aired, dvd), else --dvd, else
// the show's remembered choice, with --continuous numbering. nullopt, said on `err`, when the
// show has no such order or its numbers cannot be had.
std::optional<naming::EpisodeOrder> requestedOrder(QTextStream& err, catalogue::EpisodeOrders& orders,
                                                   providers::LongShowId show, const Options& options,
                                                   const QString& language)
{
    const naming::EpisodeOrder asked{
        options.flags.contains(u"--dvd"_s), options.flags.contains(u"--continuous"_s), {}};
    // --dvd is answered without asking for the remembered choice, so it wins over it. Without
    // --dvd, resolve() gets the wish for continuous numbering along with the show. No command lets
    // --order through together with --dvd, so the two need no ranking here.
    if (!options.values.contains(u"--order"_s))
        return asked.dvd ? asked : orders.resolve(show, asked, language);
    const QString name = options.values.value(u"--order"_s);
    const auto found = orders.find(show, name, asked, language);
    // Only the message is wanted from failure(); the empty result tells the caller to return the
    // code.
    if (!found)
        failure(err, showIdText(show) + u" has no episode order \""_s + name +
                         u"\" whose episodes are known (see 'kelvo-cli episodes "_s + showIdText(show) +
                         u" --orders')."_s);
    return found;
}

int episodes(Context& context)
{
    const Options options = parseOptions(
        context.arguments, {u"--json"_s, u"--dvd"_s, u"--continuous"_s, u"--refresh"_s, u"--orders"_s},
        {u"--lang"_s, u"--order"_s});
    if (!options.error.isEmpty())
        return usageError(context.err, options.error);
    // No id and more than one id both end as nullopt, so the single test below covers them
    // together with an id that cannot be read.
    const auto id =
        options.positional.size() == 1 ? showIdArgument(options.positional.first()) : std::nullopt;
    if (!id)
        return usageError(context.err, u"usage: episodes ID (for example TVDB:12345) [options]"_s);
    // Checked before anything is opened or fetched. --order already says which order to use, and
    // --orders only lists them, so neither pair could be followed in full.
    if (options.values.contains(u"--order"_s) &&
        (options.flags.contains(u"--dvd"_s) || options.flags.contains(u"--orders"_s)))
        return usageError(context.err, u"--order excludes --dvd and --orders."_s);
    return withCatalogues(
        context, options,
        [&](app::Session& session, providers::Catalogues& catalogues, catalogue::ShowCache& cache,
            const QString& language) {
            // The show must be known before its orders or episodes are asked for; when it is
            // missing in this language, the command ends here.
            const auto show = options.flags.contains(u"--refresh"_s)
                                  ? cache.forceRefresh(*id, language)
                                  : cache.showDetails(*id, language, false);
            if (!show)
                return failure(context.err, u"The show "_s + showIdText(*id) +
                                                u" was not found in language "_s + language + u'.');
            catalogue::EpisodeOrders orders(session.database(), session.prefs(), &catalogues);
            const bool json = options.flags.contains(u"--json"_s);
            // Listing the orders returns before the episodes are read and before a choice is
            // stored, so it leaves the show's chosen order alone.
            if (options.flags.contains(u"--orders"_s)) {
                const catalogue::ShowOrders known = orders.orders(*id, language, true);
                if (!known.listKnown)
                    return failure(context.err, u"The episode orders of "_s + showIdText(*id) +
                                                    u" could not be read from its catalogue."_s);
                printOrders(context.out, known, json);
                context.out.flush();
                return int(Success);
            }
            // After --refresh the episodes have just been fetched with the show, so asking again
            // would be wasted.
            if (!options.flags.contains(u"--refresh"_s))
                cache.getEpisodes(*id, language);
            // Has to come after the episodes were read, because an order is accepted only when its
            // episodes are known.
            const auto order = requestedOrder(context.err, orders, *id, options, language);
            if (!order)
                return int(Failure);
            // Only an order named with --order is remembered. --dvd holds for this call alone. The
            // choice is stored before the list is printed, so a failed save ends the command
            // without a list.
            if (options.values.contains(u"--order"_s))
                if (const db::Status s = orders.remember(*id, *order); !s)
                    return failure(context.err, u"The choice could not be stored: "_s + s.message());
            const auto entries = cache.episodeList(*id, language, *order);
            if (json) {
                QJsonArray list;
                for (const catalogue::EpisodeListEntry& entry : entries) {
                    // A header line carries a mark of two characters in front of its text, which
                    // JSON does not need because the "header" key says the same. Other entries are
                    // a number, a tab and a title: "3\tPilot" gives "3" and "Pilot". The title is
                    // everything after the first tab, so further tabs stay in it.
                    if (entry.isHeader())
                        list.append(QJsonObject{{u"header"_s, entry.text.mid(2)}});
                    else
                        list.append(QJsonObject{{u"episodeid"_s, entry.episodeId},
                                                {u"number"_s, entry.text.section(u'\t', 0, 0)},
                                                {u"title"_s, entry.text.section(u'\t', 1)}});
                }
                context.out << QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented));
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
            // Goes through the cache like episodes does without --refresh; this command has no
            // option to force a new fetch.
            const auto show = cache.showDetails(*id, language, false);
            if (!show)
                return failure(context.err, u"The show "_s + showIdText(*id) +
                                                u" was not found in language "_s + language + u'.');
            // Converted once, so that both forms of output show the same words and not the stored
            // value.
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

// Accepts the two names in any case, so "tvdb" works too. Missing or other text gives nullopt,
// which apikey turns into its usage message.
std::optional<providers::ApiKey> keyArgument(const QString& text)
{
    if (text.compare(u"TVDB"_s, Qt::CaseInsensitive) == 0)
        return providers::ApiKey::TheTVDB;
    if (text.compare(u"TMDB"_s, Qt::CaseInsensitive) == 0)
        return providers::ApiKey::TMDB;
    return std::nullopt;
}

// Keys are read from standard input, never from the command line, so that they do not end
// up in the shell's history or the process list; they are never printed.
int apikey(Context& context)
{
    const QStringList& args = context.arguments;
    const QString action = args.value(0);
    // For "status" there is no second argument, so this is empty; that is why status is handled
    // before the key is demanded.
    const auto key = keyArgument(args.value(1));
    if (action == u"status"_s && args.size() == 1) {
        for (const auto& [name, which] : {std::pair{u"TVDB"_s, providers::ApiKey::TheTVDB},
                                          std::pair{u"TMDB"_s, providers::ApiKey::TMDB}}) {
            // Without a secret store both keys count as not stored, so status works where set and
            // clear have to fail. Of the key itself only its emptiness is used.
            const bool stored = context.keys && !context.keys->read(which).isEmpty();
            context.out << name << u": "_s << (stored ? u"stored"_s : u"not stored"_s) << u'\n';
        }
        context.out.flush();
        return int(Success);
    }
    if ((action != u"set"_s && action != u"clear"_s) || args.size() != 2 || !key)
        return usageError(context.err, u"usage: apikey set|clear TVDB|TMDB, or apikey status"_s);
    if (!context.keys)
        return failure(context.err, u"No secret store is available to keep the key in."_s);
    if (action == u"clear"_s) {
        // The store answers with the reason for a refusal; an empty string means success. write()
        // below follows the same rule.
        const QString refused = context.keys->remove(*key);
        return refused.isEmpty() ? int(Success) : failure(context.err, refused);
    }
    // Only the first line is read, and blanks around a pasted key are dropped. Without an input
    // stream the value is empty and fails the pattern below.
    const QString value = context.in ? context.in->readLine().trimmed() : QString();
    static const QRegularExpression tmdb(u"^[0-9a-fA-F]{32}$"_s);
    static const QRegularExpression tvdb(u"^[0-9A-Za-z-]{8,64}$"_s);
    // The form is checked before the store is touched, so a slip such as pasting the wrong text
    // does not replace a working key. The messages describe the expected form and do not repeat
    // the value.
    if (!(*key == providers::ApiKey::TMDB ? tmdb : tvdb).match(value).hasMatch())
        return failure(context.err,
                       *key == providers::ApiKey::TMDB
                           ? u"A TMDB API key is 32 hexadecimal characters (give it on standard input)."_s
                           : u"A TheTVDB API key is 8 to 64 letters, digits or hyphens (give it on"
                             u" standard input)."_s);
    const QString refused = context.keys->write(*key, value);
    return refused.isEmpty() ? int(Success)
                             : failure(context.err, u"The secret store refused the key: "_s + refused);
}

// Imports the files and folders named on the command line; 1 when some were not there.
int importWithAutoDetect(Context& context, const QStringList& arguments, renamelist::FileIntake& intake,
                         bool renaming)
{
    // Collects the media files of each argument first and imports them all in one call at the end.
    // A path with a problem is reported and turns the code to Failure, but the other paths are
    // still handled.
    int code = Success;
    QStringList paths;
    for (const QString& argument : arguments) {
        const QFileInfo info(argument);
        if (!info.exists()) {
            context.err << u"kelvo-cli: no such file or folder: "_s << argument << Qt::endl;
            code = Failure;
            continue;
        }
        QList<renamelist::NotImported> skipped;
        // The path is made absolute, so what is collected does not depend on the current folder.
        // Collecting one argument at a time lets the messages below refer to it.
        const QStringList found = intake.collect({info.absoluteFilePath()}, &skipped);
        for (const renamelist::NotImported& entry : std::as_const(skipped)) {
            // For a rename a refused file is part of the result and belongs in the log on `out`;
            // for a mere autodetect it would disturb the list, so it goes to `err`.
            if (renaming)
                context.out << u"NOT RENAMED: "_s << rename::printableName(entry.path) << u" ("_s
                            << entry.reason << u")\n"_s;
            else
                context.err << u"kelvo-cli: not imported: "_s << rename::printableName(entry.path) << u" ("_s
                            << entry.reason << u')' << Qt::endl;
            code = Failure;
        }
        // An existing file that was neither taken nor refused is only mentioned and does not
        // change the exit code. A folder without media files passes silently.
        if (found.isEmpty() && skipped.isEmpty() && info.isFile())
            context.err << u"kelvo-cli: not a media file, skipped: "_s << argument << Qt::endl;
        paths << found;
    }
    intake.importFiles(paths);
    return code;
}

// The files and folders of the command line imported into a fresh rename list with
// AutoDetect on (the stored preferences otherwise, nothing saved); then `command` runs with
// the list and the import's exit code.
int withAutoDetectImport(Context& context, const Options& options,
                         const std::optional<providers::LongShowId>& show,
                         const std::function<int(app::Session&, renamelist::RenameList&, int)>& command,
                         bool renaming = false)
{
    // Checked before the session is opened; the lambda below relies on it when it reads *show for
    // the order.
    if (options.values.contains(u"--order"_s) && !show)
        return usageError(context.err, u"--order needs --show: an episode order is a show's."_s);
    return withCatalogues(
        context, options,
        [&](app::Session& session, providers::Catalogues& catalogues, catalogue::ShowCache& cache,
            const QString& language) {
            // A reference to the session's preferences, not a copy: what is changed here is seen
            // by everything that was given them, the catalogues and the command included.
            db::Prefs& prefs = session.prefs();
            prefs.AutoDetectShow = true;
            if (show)
                prefs.AutoDetectCurrentShowOnly = true;
            CliFeedback feedback(context.err);
            renamelist::RenameList list(session.database(), prefs, feedback);
            // Language, show and order have to be in the list's context before the import at the
            // end, because the detection works with this list while files come in.
            list.context().language = language;
            if (show)
                list.context().currentShow = *show;
            if (options.values.contains(u"--order"_s)) {
                catalogue::EpisodeOrders orders(session.database(), prefs, &catalogues);
                const auto found = requestedOrder(context.err, orders, *show, options, language);
                if (!found)
                    return int(Failure);
                list.context().order = *found;
            }
            // The intake gets a pointer to this object and calls on it during the import, so it
            // has to be declared first and live as long.
            autodetect::AutoDetect autoDetect(session.database(), prefs, catalogues, cache, list, feedback);
            const media::FFprobe ffprobe;
            renamelist::FileIntake intake(session.database(), prefs, list, ffprobe, &autoDetect, feedback);
            const int code = importWithAutoDetect(context, options.positional, intake, renaming);
            // Written even when nothing could be paired, and before the command prints its
            // results, so the log explains them in advance.
            if (options.flags.contains(u"--log"_s))
                context.err << list.autoDetectLog().join(u'\n') << Qt::endl;
            return command(session, list, code);
        });
}

int autodetectCommand(Context& context)
{
    const Options options =
        parseOptions(context.arguments, {u"--json"_s, u"--log"_s}, {u"--show"_s, u"--lang"_s, u"--order"_s});
    if (!options.error.isEmpty())
        return usageError(context.err, options.error);
    if (options.positional.isEmpty())
        return usageError(context.err,
                          u"usage: autodetect PATH... [--show ID [--order NAME|ID]] [--log] [--json]"_s);
    std::optional<providers::LongShowId> show;
    if (options.values.contains(u"--show"_s)) {
        show = showIdArgument(options.values.value(u"--show"_s));
        if (!show)
            return usageError(context.err, u"--show takes a show id such as TVDB:12345."_s);
    }
    return withAutoDetectImport(
        context, options, show, [&](app::Session& session, renamelist::RenameList&, int code) {
            QJsonArray json;
            // The LEFT JOINs keep files without an episode in the result, with nulls in the joined
            // columns. A file with several rows in rename_episodes comes up once for each.
            db::Statement pairs = session.database().prepare(
                u"SELECT f.fullfilename, r.cleanfilename, e.provider, e.providerid, e.airseason, "
                u"e.airepisode, f.error"
                u" FROM rename_files f LEFT JOIN rename_episodes r ON r.fileid = f.fileid"
                u" LEFT JOIN episodes e ON e.episodeid = r.episodeid ORDER BY f.row, f.rowid"_s);
            while (pairs.next()) {
                // The new name is null exactly where the join found no episode for the file, or no
                // name was stored for it; both are shown as not paired.
                const bool paired = !pairs.isNull(1);
                if (options.flags.contains(u"--json"_s)) {
                    QJsonObject object{
                        {u"path"_s, pairs.text(0)}, {u"paired"_s, paired}, {u"note"_s, pairs.text(6)}};
                    object.insert(u"newname"_s, paired ? QJsonValue(pairs.text(1)) : QJsonValue());
                    object.insert(u"provider"_s, paired ? QJsonValue(pairs.text(2)) : QJsonValue());
                    object.insert(u"providerid"_s, paired ? QJsonValue(pairs.int64(3)) : QJsonValue());
                    object.insert(u"season"_s, paired ? QJsonValue(pairs.int64(4)) : QJsonValue());
                    object.insert(u"episode"_s, paired ? QJsonValue(pairs.int64(5)) : QJsonValue());
                    json.append(object);
                } else {
                    // An unpaired file still gets its line, with nothing after the tab.
                    context.out << pairs.text(0) << u'\t' << (paired ? pairs.text(1) : QString()) << u'\n';
                }
            }
            if (options.flags.contains(u"--json"_s))
                context.out << QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented));
            context.out.flush();
            // The code is that of the import. Files without an episode do not make it a failure
            // here, whereas rename counts them as one.
            return code;
        });
}

// The rename run over what AutoDetect paired; the rest is left alone.
int renameCommand(Context& context)
{
    const Options options = parseOptions(context.arguments, {u"--dry-run"_s, u"--yes"_s, u"--log"_s},
                                         {u"--show"_s, u"--lang"_s, u"--order"_s});
    if (!options.error.isEmpty())
        return usageError(context.err, options.error);
    if (options.positional.isEmpty())
        return usageError(context.err, u"usage: rename PATH... [--dry-run] [--yes] [--show ID]"_s);
    std::optional<providers::LongShowId> show;
    if (options.values.contains(u"--show"_s)) {
        show = showIdArgument(options.values.value(u"--show"_s));
        if (!show)
            return usageError(context.err, u"--show takes a show id such as TVDB:12345."_s);
    }
    const bool dryRun = options.flags.contains(u"--dry-run"_s);
    const bool confirmed = options.flags.contains(u"--yes"_s);
    // Set before the session is opened, since withSession reads it right after the start. A dry
    // run may go on with a new database because it moves nothing.
    context.changesFiles = !dryRun;
    // Tested before any file is looked at or any catalogue asked. It looks at the input, so a "y"
    // piped in does not count as consent; only --yes does.
    if (!dryRun && !confirmed && !::isatty(STDIN_FILENO))
        return failure(context.err,
                       u"Renaming changes your files: confirm with --yes (there is no terminal to ask)."_s);
    return withAutoDetectImport(
        context, options, show,
        [&](app::Session& session, renamelist::RenameList& list, int code) {
            db::Prefs& prefs = session.prefs();
            CliFeedback feedback(context.err);
            // Files without an episode are not part of the run.
            QList<qint64> unpaired;
            db::Statement select = session.database().prepare(
                u"SELECT f.fileid, f.fullfilename FROM rename_files f WHERE NOT EXISTS"
                u" (SELECT 1 FROM rename_episodes r WHERE r.fileid = f.fileid) ORDER BY f.row"_s);
            // The ids are gathered first and the files removed from the list after the query has
            // run through, so the table does not change under the open statement.
            while (select.next()) {
                unpaired << select.int64(0);
                context.out << u"NOT RENAMED: "_s << rename::printableName(select.text(1))
                            << u" (no episode found)\n"_s;
                // Files that could be paired are still renamed, but the exit code says that not
                // everything was.
                code = Failure;
            }
            // Left in the list, they would be paired with the wrong episodes: nothing is renamed.
            db::Status listed = select.status();
            // The loop ends in the same way after the last row and after an error; only the
            // statement's status tells them apart. Files are removed from the list only when the
            // query was read to its end.
            if (listed)
                listed = list.removeFiles(unpaired);
            if (!listed)
                return failure(context.err, u"Nothing was renamed: "_s + listed.message());

            rename::RenameRun run(session.database(), prefs, list, feedback, session.dataFolder());
            if (dryRun) {
                // Prints the planned names and leaves before the question and before run(). The
                // code still reports missing paths and unpaired files.
                for (const rename::PlannedRename& planned : run.plan())
                    context.out << planned.oldName << u" -> "_s << planned.newName << u'\n';
                context.out.flush();
                return code;
            }
            if (!confirmed) {
                // Counted after the unpaired files were removed, so the number is that of the
                // files about to be renamed. The question goes to `err`, which keeps it out of a
                // redirected log, and is flushed because no line end follows it.
                context.err << u"Rename "_s << list.counts().files << u" files? [y/N] "_s << Qt::flush;
                const QString answer = context.in ? context.in->readLine().trimmed().toLower() : QString();
                // Anything but "y" or "yes" in any case means no; so does the end of the input,
                // which reads as an empty answer.
                if (answer != u"y"_s && answer != u"yes"_s)
                    return failure(context.err, u"Nothing was renamed."_s);
            }
            // The question was already settled above and the summary is printed below, so the
            // run's own ones are switched off, for this session's preferences only.
            prefs.ShowRenameWarning = false;
            prefs.ShowRenameSummary = false;
            const QList<rename::RenamedFile> results = run.run();
            for (const rename::RenamedFile& file : results) {
                context.out << rename::logLine(file) << u'\n';
                if (file.failed)
                    code = Failure;
            }
            // A run that handled no file, or could not keep its log, is not reported as a success,
            // even if no single file failed.
            if (results.isEmpty() || run.logFailed())
                code = Failure;
            const rename::RunSummary summary = rename::summarize(results, prefs.RenameSimilarNamedFiles);
            context.out << summary.title << u'\n' << summary.text << u'\n';
            context.out.flush();
            return code;
        },
        true);
}

int undoCommand(Context& context)
{
    const Options options = parseOptions(context.arguments, {u"--dry-run"_s, u"--give-up"_s}, {});
    if (!options.error.isEmpty() || !options.positional.isEmpty())
        return usageError(context.err,
                          options.error.isEmpty() ? u"usage: undo [--dry-run] [--give-up]"_s : options.error);
    const bool dryRun = options.flags.contains(u"--dry-run"_s);
    // As for rename, a real undo is refused when the database was just made anew, while a dry run
    // may go on.
    context.changesFiles = !dryRun;
    return withSession(context, [&](app::Session& session) {
        CliFeedback feedback(context.err);
        const rename::UndoReport report =
            rename::undoLastRun(session.database(), feedback, dryRun, options.flags.contains(u"--give-up"_s));
        // Run number 0 means that there is no run to take back. The status has to be good as well,
        // because a journal that could not be read may also leave the number at 0.
        if (report.run == 0 && report.status) {
            context.out << u"Nothing to undo."_s << Qt::endl;
            return int(Success);
        }
        // With number 0 and a bad status there is no run to describe, so the heading is left out
        // and the error below ends the command.
        if (report.run != 0) {
            context.out << (dryRun ? u"Would undo the rename run of "_s : u"Undoing the rename run of "_s)
                        << report.started.toString(u"yyyy-MM-dd HH:mm:ss"_s) << u" ("_s
                        << app::plural(report.total, u"file"_s);
            if (report.restoredBefore > 0)
                context.out << u", "_s << report.restoredBefore
                            << u" of them moved back by an earlier undo"_s;
            context.out << u").\n"_s;
        }
        int code = Success;
        for (const rename::UndoneFile& file : report.files) {
            // An empty problem marks a file that was moved back, or would be in a dry run. One
            // problem is enough for Failure, but all files are listed.
            if (file.problem.isEmpty()) {
                context.out << (dryRun ? u"WOULD RESTORE: "_s : u"RESTORED: "_s)
                            << rename::printableName(file.path) << u" -> "_s
                            << rename::printableName(file.restoredTo) << u'\n';
            } else {
                context.out << u"NOT RESTORED: "_s << rename::printableName(file.path) << u" ("_s
                            << rename::printableName(file.problem) << u")\n"_s;
                code = Failure;
            }
        }
        context.out.flush();
        // Comes after the list, so files already moved back are shown even when the journal failed
        // afterwards.
        if (!report.status)
            return failure(context.err,
                           u"The rename journal could not be read or written: "_s + report.status.message());
        // A real undo that left files behind stays open, so the same command can be repeated for
        // the rest. In a dry run this hint would be wrong, as nothing was tried.
        if (!dryRun && !report.complete)
            context.err << u"kelvo-cli: "_s << app::plural(report.problems(), u"file"_s)
                        << u" not moved back: the run stays the last one. Run 'kelvo-cli undo' again once"
                           u" that is mended, or 'kelvo-cli undo --give-up' to leave "_s
                        << (report.problems() == 1 ? u"it"_s : u"them"_s) << u" where "_s
                        << (report.problems() == 1 ? u"it is."_s : u"they are."_s) << Qt::endl;
        return code;
    });
}

int exportCommand(Context& context)
{
    const Options options = parseOptions(context.arguments, {u"--dvd"_s, u"--continuous"_s},
                                         {u"--out"_s, u"--lang"_s, u"--order"_s});
    if (!options.error.isEmpty())
        return usageError(context.err, options.error);
    const auto id =
        options.positional.size() == 1 ? showIdArgument(options.positional.first()) : std::nullopt;
    if (!id)
        return usageError(
            context.err,
            u"usage: export ID [--out FILE] [--dvd | --order NAME|ID] [--continuous] [--lang CODE]"_s);
    if (options.values.contains(u"--order"_s) && options.flags.contains(u"--dvd"_s))
        return usageError(context.err, u"--order excludes --dvd."_s);
    // Uses withSession and not withCatalogues, so no transport is set up and the language is not
    // checked against the list. An unknown code simply finds nothing cached and gets the message
    // below.
    return withSession(context, [&](app::Session& session) {
        const QString language = options.values.value(u"--lang"_s, session.prefs().DefaultLanguage);
        // Only what is cached: the export asks no catalogue.
        catalogue::EpisodeOrders orders(session.database(), session.prefs(), nullptr);
        const auto order = requestedOrder(context.err, orders, *id, options, language);
        if (!order)
            return int(Failure);
        // An empty text is the sign that the show is not in the cache in this language.
        const QString text = rename::exportShowText(session.database(), *id, language, *order);
        if (text.isEmpty())
            return failure(context.err, u"The show "_s + showIdText(*id) + u" is not cached in language "_s +
                                            language + u" (run 'kelvo-cli episodes' first)."_s);
        if (!options.values.contains(u"--out"_s)) {
            context.out << text;
            context.out.flush();
            return int(Success);
        }
        // The file is opened only now that the text is complete. A failure before this point
        // leaves an existing file of that name untouched, whereas opening it replaces its
        // contents.
        QFile file(options.values.value(u"--out"_s));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
            return failure(context.err, u"Cannot write "_s + file.fileName() + u": "_s + file.errorString());
        return int(Success);
    });
}

} // namespace

// Reads the global options, which have to stand before the command, and hands the rest on
// unchanged. For --data-dir /tmp/k detect --json a, the folder is /tmp/k, the command "detect" and
// its arguments "--json" and "a".
int run(const QStringList& arguments, QTextStream& out, QTextStream& err, KeyStore* keys, QTextStream* in)
{
    QString dataFolder;
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Once the command name is found, nothing more is interpreted here: a later --data-dir or
        // --help reaches the command's own parsing.
        if (!rest.isEmpty()) {
            rest << argument;
        } else if (argument == u"-h"_s || argument == u"--help"_s) {
            out << usageText;
            out.flush();
            return Success;
        } else if (argument == u"--data-dir"_s) {
            // An empty folder is refused too, as it arises from an unset shell variable in quotes;
            // taking it would silently mean the default folder.
            if (++i >= arguments.size() || arguments[i].isEmpty())
                return usageError(err, u"--data-dir needs a folder."_s);
            dataFolder = arguments[i];
        } else if (argument.startsWith(u"--data-dir="_s)) {
            // 11 is the length of "--data-dir=", so what remains is the folder.
            dataFolder = argument.mid(11);
        } else if (argument.startsWith(u'-')) {
            return usageError(err, u"unknown option \""_s + argument + u"\"."_s);
        } else {
            rest << argument;
        }
    }
    if (rest.isEmpty())
        return usageError(err, u"no command given."_s);

    // The values follow the order of Context's members. The command name itself is left out of the
    // arguments: mid(1) of "detect", "a" is just "a".
    Context context{dataFolder.isEmpty() ? app::appDataFolder() : app::folderPath(dataFolder),
                    rest.mid(1),
                    out,
                    err,
                    keys,
                    in};
    const QString command = rest.first();
    if (command == u"info"_s)
        return info(context);
    if (command == u"prefs"_s)
        return prefs(context);
    if (command == u"apikey"_s)
        return apikey(context);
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
    if (command == u"autodetect"_s)
        return autodetectCommand(context);
    if (command == u"rename"_s)
        return renameCommand(context);
    if (command == u"undo"_s)
        return undoCommand(context);
    if (command == u"export"_s)
        return exportCommand(context);
    return usageError(err, u"unknown command \""_s + command + u"\"."_s);
}

} // namespace kelvo::cli
