#pragma once

#include <QString>
#include <QStringList>

namespace kelvo::test {

// One randomised rename run of `kelvo-cli rename --yes` over real files in a folder of its
// own, stopped hard at a random moment or disturbed while it runs, then undone. Every file's
// content is unique, so a file is lost exactly when its content is found nowhere.
struct SoakOptions
{
    QString cli;     // the kelvo-cli executable
    int files = 300; // videos; about a third get a subtitle
    quint32 seed = 1;
    bool kill = true;       // SIGKILL at a random moment (otherwise the run ends by itself)
    bool disturb = false;   // change, replace and remove files while the run goes on
    bool smallDisk = false; // the videos on a nearly full file system of their own, where allowed
    // The library on another file system (/dev/shm), with some large videos; while the run
    // copies them across, newer files replace some of the originals, as downloaders do.
    bool replaceDuringCopy = false;
    bool killUndo = false; // the first undo is stopped hard at a random moment; a second one follows
};

struct SoakResult
{
    int checked = 0; // files whose content was looked for, after the run and after the undo
    int lost = 0;
    int notRestored = 0; // moved files that undo did not bring back (only without disturbance)
    bool killedWhileRenaming = false;
    bool killedWhileUndoing = false;
    int replaced = 0; // originals replaced by newer files while the run went on
    QStringList problems;
};

SoakResult soakRename(const SoakOptions& options);

} // namespace kelvo::test
