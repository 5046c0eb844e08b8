// The program itself, started as the desktop starts it.
#include "windows/FirstFrame.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>

using namespace Qt::StringLiterals;

class ProgramTest : public QObject
{
    Q_OBJECT
private slots:
    // The start opens the data folder on a thread of its own while the application object is
    // made. Qt must still take the program's first thread for the main one: on one processor
    // the start thread often ran first, and Qt warned and took it instead.
    void startsOnItsMainThread()
    {
        for (int run = 0; run < 3; ++run) {
            QTemporaryDir home; // a first start: the data folder is made too
            QProcess program;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kelvo::ui::firstFrameVariable), u"1"_s);
            environment.insert(u"XDG_DATA_HOME"_s, home.path());
            environment.remove(u"KELVO_DATA_DIR"_s);
            program.setProcessEnvironment(environment);
            program.setChildProcessModifier([] {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(0, &one);
                sched_setaffinity(0, sizeof(one), &one);
            });
            program.setReadChannel(QProcess::StandardError);
            program.start(QString::fromLatin1(KELVO_GUI), {});
            QVERIFY(program.waitForStarted());
            QByteArray said;
            while (!said.contains("first-frame") && program.state() == QProcess::Running &&
                   program.waitForReadyRead(30000))
                said += program.readAllStandardError();
            QVERIFY2(said.contains("first-frame"), said.constData());
            program.terminate(); // closes the window as the session's end would
            QVERIFY(program.waitForFinished(30000));
            said += program.readAllStandardError();
            QVERIFY2(!said.contains("not created in the main() thread"), said.constData());
        }
    }
};

QTEST_GUILESS_MAIN(ProgramTest)
#include "tst_program.moc"
