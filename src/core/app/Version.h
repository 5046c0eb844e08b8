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

// The text "v." + SQLite library version, as the About window and the CLI show it.
QString sqliteVersionText();

} // namespace kelvo::app
