#pragma once

#include <QString>

#include <optional>

namespace kelvo::app {

// What the program knows about itself.
struct VersionInfo
{
    QString productName;
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
    QString legalNotice;
};

// The version compiled into this program; empty when it carries none.
std::optional<VersionInfo> programVersion();

// "1.0.0", or "1.0.0 (Build 1)" with the build; "N/A" without version information.
QString versionText(bool withBuild, const std::optional<VersionInfo>& info = programVersion());

// The operating system and processor, one per line or joined by ", ".
QString systemInfo(bool multiLine);

// "Kelvo v1.0.0 - ©2013-2026": the caption of the main window. The year range collapses to
// one year when `firstYear` is `currentYear`.
QString productTitleLine(const QString& firstYear, const std::optional<VersionInfo>& info = programVersion(),
                         int currentYear = 0);

// The program's web page.
QString homePage();
// The desktop's name for the program: its launcher file is this name + ".desktop".
QString desktopId();

// The text "v." + SQLite library version, as the About window and the CLI show it.
QString sqliteVersionText();

// The block a user pastes into a support request: program version, SQLite library, system
// and data folder, one line each, without a line break at the end.
QString applicationInfo(const QString& dataFolder);

} // namespace kelvo::app
