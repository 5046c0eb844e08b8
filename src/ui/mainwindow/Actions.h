#pragma once

#include <QHash>
#include <QKeySequence>
#include <QObject>

class QAction;
class QMenu;

namespace kelvo::ui {

// Every command of the main window, whether a menu item, a button, a key or an item of a
// pop-up menu starts it.
enum class Command
{
    // File
    AddFiles,
    AddDir,
    SortFiles,
    SelectAllFiles,
    InverseFiles,
    DeselectAllFiles,
    RemoveSelectedFiles,
    ClearFiles,
    ClearLists,
    Rename,
    Undo,
    Preferences,
    Exit,
    // Episodes
    AddEpisodes,
    AddAllEpisodes,
    AddAllNormalEpisodes,
    SelectAllFound,
    SelectAllNormalFound,
    DeselectAllFound,
    InverseFound,
    SortEpisodes,
    SelectAllEpisodes,
    DeselectAllEpisodes,
    RemoveSelectedEpisodes,
    ClearEpisodes,
    ShowEpisodeDetails,
    // Help
    ResetWindow,
    AutoDetectLog,
    FormatHelp,
    About,
    // Buttons of their own
    Search,
    GetEpisodes,
    ForceRefresh,
    Export,
    Website,
    MoveEpisodesUp,
    MoveEpisodesDown,
    MoveFilesUp,
    MoveFilesDown,
    ResetListSize,
    Cancel,
};

// One action per command, in the manner of an action collection: its caption (the menu's
// text; the button's shorter one is the icon text), its shortcut and its enabled state live
// here, and the button, the menu item and the pop-up menu item use the same action. Pop-up
// menus whose items carry names and captions of their own get aliases that follow the
// command and start it.
class ActionCollection : public QObject
{
    Q_OBJECT
public:
    explicit ActionCollection(QWidget* window);

    QAction* operator[](Command command) const { return m_actions.value(command); }
    // An item of another menu that starts `command` and follows its enabled state.
    QAction* alias(Command command, const QString& name, const QString& caption, QObject* parent);

    // The enabled states follow the job state and the rename list, here and nowhere else.
    void setBusy(bool busy);
    void setCanRename(bool canRename);
    // The rename command's caption ("Rename 3 Files", "Cannot Rename").
    void setRenameCaption(const QString& caption);

private:
    QAction* add(Command command, const QString& name, const QString& caption,
                 const QString& buttonCaption = {}, const QKeySequence& shortcut = {},
                 bool whileBusy = false);
    void refresh();

    QWidget* m_window;
    QHash<Command, QAction*> m_actions;
    QList<Command> m_idleOnly; // commands that wait until no job runs
    bool m_busy = false;
    bool m_canRename = false;
};

// Gives every item of the menu a mnemonic letter of its own (the first letters of words first),
// anew each time it opens, so that texts changed meanwhile get one too. Items beyond the
// letters of their texts go without.
void giveMnemonics(QMenu* menu);
// The text without its mnemonic marks; "&&" stays.
QString withoutMnemonic(const QString& text);

} // namespace kelvo::ui
