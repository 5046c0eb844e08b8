// Prints how long the program takes from its start to its main window's first frame on screen,
// against a bare Qt Widgets window (a menu bar and a label) started the same way: both as
// processes, in turn, medians of 7 runs each after one of each to warm the caches. The usual
// start finds the data folder from the run before; the first start gets a fresh XDG_DATA_HOME
// and creates the database. Needs a display and a session bus, as a desktop gives:
//   xvfb-run -a dbus-run-session bench_startup [runs [program]]
// The bare window is bench_bare_window beside it. Not a test.
#include "windows/FirstFrame.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

qint64 nowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Starts `program`, waits for its first frame and ends it; milliseconds from the start to the
// frame, or -1 when it never came.
double timeToFirstFrame(const QString& program, const QStringList& arguments, const QString& dataHome)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kelvo::ui::firstFrameVariable), u"1"_s);
    environment.insert(u"XDG_DATA_HOME"_s, dataHome);
    environment.remove(u"KELVO_DATA_DIR"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    const qint64 started = nowMicroseconds();
    process.start(program, arguments);
    double elapsed = -1;
    QByteArray seen;
    while (elapsed < 0 && process.waitForReadyRead(20000)) {
        seen += process.readAllStandardError();
        for (const QByteArray& line : seen.split('\n'))
            if (line.startsWith("first-frame "))
                elapsed = double(line.mid(12).toLongLong() - started) / 1000.0;
    }
    if (elapsed < 0)
        std::fprintf(stderr, "no first frame from %s: %s\n", qPrintable(program), seen.constData());
    process.terminate(); // the program closes as the session's end would close it
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    return elapsed;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Series
{
    QList<double> program, bare, ratio;
};

// `dataHome` gives the data folder for each run of the program.
Series alternate(const QString& programPath, int runs, const std::function<QString()>& dataHome)
{
    QTemporaryDir bareHome;
    Series series;
    for (int i = 0; i <= runs; ++i) {
        const double program = timeToFirstFrame(programPath, {}, dataHome());
        const double bare = timeToFirstFrame(QString::fromLatin1(KELVO_BARE_WINDOW), {}, bareHome.path());
        if (i == 0 || program < 0 || bare < 0)
            continue; // the first pair warms the caches
        series.program << program;
        series.bare << bare;
        series.ratio << program / bare;
    }
    return series;
}

void print(QTextStream& out, const char* what, const Series& s, double goal)
{
    out << what << ": Kelvo " << median(s.program) << " ms, bare window " << median(s.bare)
        << " ms, median ratio " << QString::number(median(s.ratio), 'f', 2) << "x (goal at most " << goal
        << "x; Kelvo's runs " << QString::number(*std::min_element(s.program.begin(), s.program.end()))
        << ".." << QString::number(*std::max_element(s.program.begin(), s.program.end())) << " ms)"
        << Qt::endl;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        out << "needs a display and a session bus: xvfb-run -a dbus-run-session " << argv[0] << Qt::endl;
        return 2;
    }
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
    // Another build of the program may be given, to compare versions under the same load.
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString::fromLatin1(KELVO_GUI);

    QTemporaryDir usualHome;
    const Series usual = alternate(program, runs, [&] { return usualHome.path(); });
    print(out, "usual start", usual, 1.3);

    QList<std::shared_ptr<QTemporaryDir>> fresh;
    const Series first = alternate(program, runs, [&] {
        fresh << std::make_shared<QTemporaryDir>();
        return fresh.last()->path();
    });
    print(out, "first start", first, 1.5);
    return 0;
}
