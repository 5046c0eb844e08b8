// Prints how many names of a corpus of real release names detection reads right (season and
// every episode), with the extended name forms switched off and on, and the names it still
// misses. Not a test: it only reports figures.
//
// usage: bench_detection [CORPUS.tsv]   (filename, title, season, comma-separated episodes)
#include "autodetect/ExtendedAnalysis.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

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
    return 0;
}
