/*
 * Turns the compiled-in version numbers and the details of the running system into the texts the
 * program shows about itself. programVersion() is the source that versionText() and
 * productTitleLine() use by default, and applicationInfo() joins the version, SQLite and system
 * texts into one block.
 */
#include "Version.h"

#include "db/Database.h"
#include "kelvo_version.h"

#include <QDate>
#include <QStringList>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace kelvo::app {

std::optional<VersionInfo> programVersion()
{
    return VersionInfo{u"Kelvo"_s,          KELVO_VERSION_MAJOR, KELVO_VERSION_MINOR,
                       KELVO_VERSION_PATCH, KELVO_VERSION_BUILD, QString()};
}

QString versionText(bool withBuild, const std::optional<VersionInfo>& info)
{
    if (!info)
        return u"N/A"_s;
    QString text = QString::number(info->major) + u'.' + QString::number(info->minor) + u'.' +
                   QString::number(info->release);
    if (withBuild)
        text += u" (Build "_s + QString::number(info->build) + u')';
    return text;
}

QString systemInfo(bool multiLine)
{
    // Architecture and word size are those the program was built for, which need not be the
    // machine's own; product name and kernel are asked of the running system.
    QString processor = QSysInfo::buildCpuArchitecture();
    if (processor == u"x86_64"_s)
        processor = u"x86-64"_s;
    else if (processor == u"arm64"_s)
        processor = u"ARM64"_s;
    processor += u" ("_s + QString::number(QSysInfo::WordSize) + u" bit application)"_s;
    const QString os = QSysInfo::prettyProductName() + u" (kernel "_s + QSysInfo::kernelVersion() + u')';
    return QStringList{u"Linux"_s, os, processor}.join(multiLine ? u"\n"_s : u", "_s);
}

QString productTitleLine(const QString& firstYear, const std::optional<VersionInfo>& info, int currentYear)
{
    // 0 stands for the year of the system clock; a year passed in makes the line independent of
    // it.
    if (currentYear == 0)
        currentYear = QDate::currentDate().year();
    const QString current = QString::number(currentYear);
    // The years are compared as text: "2013" in 2026 gives "2013-2026", while "2026" gives "2026"
    // alone. Without version information the line still forms and starts with "No Title vN/A".
    QString line = (info && !info->productName.isEmpty() ? info->productName : u"No Title"_s) + u" v"_s +
                   versionText(false, info) + u" - ©"_s +
                   (firstYear == current ? current : firstYear + u'-' + current);
    if (info && !info->legalNotice.isEmpty())
        line += u' ' + info->legalNotice;
    return line;
}

QString homePage()
{
    return QStringLiteral(KELVO_HOMEPAGE);
}

QString desktopId()
{
    return QStringLiteral(KELVO_APP_ID);
}

QString sqliteVersionText()
{
    return u"v."_s + db::sqliteLibraryVersion();
}

QString applicationInfo(const QString& dataFolder)
{
    return u"Kelvo: "_s + versionText(true) + u"\nSQLite library: "_s + sqliteVersionText() + u"\nOS: "_s +
           systemInfo(false) + u"\nData path: "_s + dataFolder;
}

} // namespace kelvo::app
