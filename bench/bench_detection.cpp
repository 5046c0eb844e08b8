// Prints how many names of a corpus of real release names detection reads right (season and
// every episode), with the extended name forms switched off and on, and the names it still
// misses; then how many names per second "kelvo-cli detect -" answers over 100,000 names fed
// through a pipe, timed as a whole process from its start to its end. Not a test: it only
// reports figures.
//
// usage: bench_detection [CORPUS.tsv]   (filename, title, season, comma-separated episodes)
#include "autodetect/ExtendedAnalysis.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace kelvo;

namespace {

struct Entry
{
    QString fileName;
    int season = 0;
    QList<int> episodes;
};

QList<Entry> readCorpus(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = file.errorString();
        return {};
    }
    QList<Entry> entries;
    QTextStream in(&file);
    (void)in.readLine(); // the header
    while (!in.atEnd()) {
        const QStringList columns = in.readLine().split(u'\t');
        if (columns.size() < 4)
            continue;
        Entry entry{columns[0], columns[2].toInt(), {}};
        for (const QString& episode : columns[3].split(u','))
            entry.episodes << episode.toInt();
        entries << entry;
    }
    return entries;
}

QString describe(const std::optional<autodetect::EpisodeDetection>& detected)
{
    if (!detected)
        return u"(nothing)"_s;
    QStringList episodes;
    for (int episode : detected->episodes)
        episodes << QString::number(episode);
    QString text = u"'"_s + detected->title + u"' "_s + QString::number(detected->season) + u" ["_s +
                   episodes.join(u',') + u']';
    if (detected->airDate.isValid())
        text += u" aired "_s + detected->airDate.toString(Qt::ISODate);
    return text;
}

// Runs kelvo-cli over the names of `input` (one a line) and returns the seconds from its start
// to its end, or a negative number when it failed. Its answers are read through a pipe, as a
// shell pipeline would, and counted.
double timeDetect(const QString& dataFolder, const QString& input, const QStringList& flags, qsizetype names,
                  QString* error)
{
    QProcess cli;
    cli.setStandardInputFile(input);
    QElapsedTimer timer;
    timer.start();
    cli.start(QStringLiteral(KELVO_CLI),
              QStringList{u"--data-dir"_s, dataFolder, u"detect"_s} + flags + QStringList{u"-"_s});
    qsizetype lines = 0;
    while (cli.state() != QProcess::NotRunning) {
        cli.waitForReadyRead(100);
        lines += cli.readAllStandardOutput().count('\n');
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    lines += cli.readAllStandardOutput().count('\n');
    if (cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
        *error = u"kelvo-cli failed: "_s + QString::fromUtf8(cli.readAllStandardError());
        return -1;
    }
    if (flags.isEmpty() && lines != names) {
        *error = u"kelvo-cli answered "_s + QString::number(lines) + u" lines for "_s +
                 QString::number(names) + u" names"_s;
        return -1;
    }
    return seconds;
}

// Names per second of "detect -" (and "detect --json -") over `count` names of the corpus in
// folders, as `find` lists them, with the extended forms on.
int benchPipe(const QList<Entry>& corpus, int count, QTextStream& out)
{
    QTemporaryDir folder;
    const QString input = folder.filePath(u"names.txt"_s);
    QFile file(input);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly)) {
        out << "cannot write the names" << Qt::endl;
        return 1;
    }
    for (int i = 0; i < count; ++i)
        file.write("/home/user/Videos/" + corpus[i % corpus.size()].fileName.toUtf8() + '\n');
    file.close();
    const QString dataFolder = folder.filePath(u"data"_s);
    // The data folder is made (and the extended forms switched on) before the timed runs.
    QProcess setUp;
    setUp.setStandardOutputFile(QProcess::nullDevice());
    setUp.setStandardErrorFile(QProcess::nullDevice());
    setUp.start(QStringLiteral(KELVO_CLI),
                {u"--data-dir"_s, dataFolder, u"prefs"_s, u"set"_s, u"AutoDetectExtended"_s, u"1"_s});
    if (!setUp.waitForFinished(60000) || setUp.exitCode() != 0) {
        out << "kelvo-cli cannot set up " << dataFolder << Qt::endl;
        return 1;
    }
    for (const QStringList& flags : {QStringList{}, QStringList{u"--json"_s}}) {
        QList<double> seconds;
        for (int run = 0; run < 5; ++run) {
            QString error;
            const double s = timeDetect(dataFolder, input, flags, count, &error);
            if (s < 0) {
                out << error << Qt::endl;
                return 1;
            }
            seconds << s;
        }
        std::sort(seconds.begin(), seconds.end());
        out << "kelvo-cli detect " << flags.join(u' ') << (flags.isEmpty() ? "" : " ") << "- over " << count
            << " names: median " << QString::number(seconds[2], 'f', 3) << " s, "
            << qRound(count / seconds[2]) << " names/s (best " << qRound(count / seconds.first())
            << ", worst " << qRound(count / seconds.last()) << "), whole process, 5 runs" << Qt::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(KELVO_CORPUS);
    QString error;
    const QList<Entry> corpus = readCorpus(path, &error);
    if (corpus.isEmpty()) {
        out << "cannot read " << path << ": " << error << Qt::endl;
        return 1;
    }

    for (const bool extended : {false, true}) {
        int right = 0;
        QStringList missed;
        for (const Entry& entry : corpus) {
            const auto detected = autodetect::detectEpisodes(entry.fileName, false, extended);
            if (detected && detected->season == entry.season && detected->episodes == entry.episodes) {
                ++right;
                continue;
            }
            QStringList episodes;
            for (int episode : entry.episodes)
                episodes << QString::number(episode);
            missed << u"  "_s + entry.fileName + u"\n      wanted "_s + QString::number(entry.season) +
                          u" ["_s + episodes.join(u',') + u"], read "_s + describe(detected);
        }
        QElapsedTimer timer;
        timer.start();
        int rounds = 0;
        while (timer.elapsed() < 500) {
            for (const Entry& entry : corpus)
                (void)autodetect::detectEpisodes(entry.fileName, false, extended);
            ++rounds;
        }
        const double perSecond = double(rounds) * corpus.size() / (timer.nsecsElapsed() / 1e9);
        out << (extended ? "extended on " : "extended off") << ": " << right << " of " << corpus.size()
            << " names right (" << QString::number(100.0 * right / corpus.size(), 'f', 1) << " %), "
            << qRound(perSecond) << " names/s" << Qt::endl;
        if (extended && !missed.isEmpty())
            out << "still missed:\n" << missed.join(u'\n') << Qt::endl;
    }
    return benchPipe(corpus, 100000, out);
}
