#include "Cli.h"

#include "CliFeedback.h"
#include "app/DataFolder.h"
#include "app/Session.h"
#include "app/Version.h"
#include "db/Prefs.h"

#include <QCoreApplication>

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

Options:
  --data-dir DIR         Use DIR as the data folder (default: $XDG_DATA_HOME/Kelvo/,
                         or $KELVO_DATA_DIR when set)
  -h, --help             Print this help
)"_s;

struct Context
{
    QString dataFolder;
    QStringList arguments; // after the command name
    QTextStream& out;
    QTextStream& err;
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

} // namespace

int run(const QStringList& arguments, QTextStream& out, QTextStream& err)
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
                    out, err};
    const QString command = rest.first();
    if (command == u"info"_s)
        return info(context);
    if (command == u"prefs"_s)
        return prefs(context);
    return usageError(err, u"unknown command \""_s + command + u"\"."_s);
}

} // namespace kelvo::cli
