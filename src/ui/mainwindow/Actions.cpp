/*
 * Builds the window's commands as QActions, kept in m_actions under their Command, and decides
 * when they can be used. Commands that would disturb a running job are also noted in m_idleOnly;
 * setBusy and setCanRename store their flag and call refresh, which works out the enabled states
 * from both flags. Aliases made for other places forward to these actions and follow their enabled
 * state. The two free functions at the end strip and assign the underlined letters of menu
 * entries.
 */
#include "Actions.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QSet>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

ActionCollection::ActionCollection(QWidget* window) : QObject(window), m_window(window)
{
    const auto key = [](const QString& text) { return QKeySequence(text); };
    // File
    add(Command::AddFiles, u"CommonMenu_AddFiles"_s, u"Add File(s)"_s, u"Add Files"_s, key(u"Ctrl+O"_s));
    add(Command::AddDir, u"CommonMenu_AddDir"_s, u"Add Directory"_s, u"Add Dirs"_s, key(u"Ctrl+Shift+O"_s));
    add(Command::SortFiles, u"CommonMenu_SortFiles"_s, u"Sort \"Selected Files\""_s, u"Sort Files"_s,
        key(u"Ctrl+Shift+F"_s));
    // The final true keeps a command usable during a job. Selecting is harmless there, since it
    // changes only what is marked and not the list the job reads.
    add(Command::SelectAllFiles, u"CommonMenu_SelectAllFiles"_s, u"Select All Files in \"Selected Files\""_s,
        {}, {}, true);
    add(Command::InverseFiles, u"CommonMenu_SelectInverseFiles"_s, u"Inverse Selection"_s, {}, {}, true);
    add(Command::DeselectAllFiles, u"CommonMenu_DeselectAllFiles"_s,
        u"Deselect All Files in \"Selected Files\""_s, {}, {}, true);
    add(Command::RemoveSelectedFiles, u"CommonMenu_RemoveSelectedFiles"_s,
        u"Remove Selected Files from \"Selected Files\""_s, u"Remove"_s);
    add(Command::ClearFiles, u"CommonMenu_RemoveAllFiles"_s, u"Clear \"Selected Files\""_s, u"Clear"_s);
    add(Command::ClearLists, u"CommonMenu_RemoveAllFilesEpisodes"_s,
        u"Clear \"Selected Episodes\" and \"Selected Files\""_s, u"Clear Lists"_s, key(u"Ctrl+Shift+Del"_s));
    // The caption is a starting value, in place until setRenameCaption supplies another.
    add(Command::Rename, u"CommonMenu_RenameFiles"_s, u"Cannot Rename"_s, u"Cannot Rename"_s,
        QKeySequence(Qt::Key_F9));
    add(Command::Undo, u"CommonMenu_UndoLastRename"_s, u"Undo Last Rename"_s, {}, QKeySequence::Undo);
    add(Command::Preferences, u"NotApple_Preferences"_s, u"Preferences"_s, u"Settings"_s, key(u"Ctrl+,"_s),
        true);
    // Stays enabled during a job, so that the user can leave without waiting for it to end.
    add(Command::Exit, u"NotApple_Exit"_s, u"Exit"_s, u"Quit"_s, key(u"Ctrl+Q"_s), true);
    // Episodes
    add(Command::AddEpisodes, u"CommonMenu_AddEpisodes"_s,
        u"Add Selected Episodes to \"Selected Episodes\""_s, u"Add Episodes"_s);
    add(Command::AddAllEpisodes, u"CommonMenu_AddAllEpisodes"_s,
        u"Add All Episodes to \"Selected Episodes\""_s);
    add(Command::AddAllNormalEpisodes, u"CommonMenu_AddAllNormalEpisodes"_s,
        u"Add All Normal Episodes to \"Selected Episodes\""_s);
    add(Command::SelectAllFound, u"CommonMenu_SelectAllFoundEpisodes"_s, u"Select All Episodes"_s, {}, {},
        true);
    add(Command::SelectAllNormalFound, u"CommonMenu_SelectAllNormalEpisodes"_s,
        u"Select All Normal Episodes (exclude Specials)"_s, {}, {}, true);
    add(Command::DeselectAllFound, u"CommonMenu_DeselectAllFoundEpisodes"_s, u"Deselect All Episodes"_s, {},
        {}, true);
    add(Command::InverseFound, u"CommonMenu_SelectInverseEpisodes"_s, u"Inverse Selection"_s, {}, {}, true);
    add(Command::SortEpisodes, u"CommonMenu_SortEpisodes"_s, u"Sort \"Selected Episodes\""_s,
        u"Sort Episodes"_s, key(u"Ctrl+Shift+E"_s));
    add(Command::SelectAllEpisodes, u"CommonMenu_SelectAllEpisodes"_s,
        u"Select All Episodes in \"Selected Episodes\""_s, {}, {}, true);
    add(Command::DeselectAllEpisodes, u"CommonMenu_DeselectAllEpisodes"_s,
        u"Deselect All Episodes in \"Selected Episodes\""_s, {}, {}, true);
    add(Command::RemoveSelectedEpisodes, u"CommonMenu_RemoveSelectedEpisodes"_s,
        u"Remove Selected Episodes from \"Selected Episodes\""_s, u"Remove"_s);
    add(Command::ClearEpisodes, u"CommonMenu_RemoveAllEpisodes"_s, u"Clear \"Selected Episodes\""_s,
        u"Clear"_s);
    add(Command::ShowEpisodeDetails, u"CommonMenu_ShowEpisodeDetails"_s, u"Show Episode Details"_s, {},
        QKeySequence(Qt::CTRL | Qt::Key_I), true);
    // Help
    add(Command::ResetWindow, u"NotApple_ResetWindowSize"_s, u"Default Window Size and Position"_s, {}, {},
        true);
    add(Command::AutoDetectLog, u"NotApple_ShowAutoDetectLog"_s, u"Open AutoDetect Log Window"_s, {},
        QKeySequence(Qt::Key_F3), true);
    add(Command::FormatHelp, u"NotApple_FormatHelp"_s, u"Filename Format Help"_s, {},
        QKeySequence(Qt::SHIFT | Qt::Key_F1), true);
    add(Command::About, u"NotApple_About"_s, u"About Kelvo"_s, u"About"_s, QKeySequence(Qt::Key_F1), true);
    // Buttons of their own
    add(Command::Search, u"actSearch"_s, u"Search"_s, u"Search"_s);
    add(Command::GetEpisodes, u"actGetEpisodes"_s, u"Get Episodes"_s, u"Get Episodes"_s);
    add(Command::ForceRefresh, u"actForceRefresh"_s, u"Force Refresh"_s, u"Force Refresh"_s);
    add(Command::Export, u"actExportText"_s, u"Export"_s, u"Export"_s, {}, true);
    add(Command::Website, u"actWebsite"_s, u"Website"_s, u"Website"_s, {}, true);
    add(Command::MoveEpisodesUp, u"actMoveSelEpisodesUP"_s, u"Move selected episodes up"_s);
    add(Command::MoveEpisodesDown, u"actMoveSelEpisodesDOWN"_s, u"Move selected episodes down"_s);
    add(Command::MoveFilesUp, u"actMoveSelFilesUP"_s, u"Move selected files up"_s);
    add(Command::MoveFilesDown, u"actMoveSelFilesDOWN"_s, u"Move selected files down"_s);
    add(Command::ResetListSize, u"actResetListSize"_s, u"Reset Size"_s, u"Reset Size"_s, {}, true);
    // Has to be exempt from the idle-only rule, which would disable it just when there is
    // something to cancel.
    add(Command::Cancel, u"actCancelJob"_s, u"Cancel"_s, u"Cancel"_s, {}, true);
    // Keys of the window, also where no menu shows them. A text field with the focus keeps
    // Ctrl+Z for itself (it overrides window shortcuts).
    for (Command command : {Command::Undo, Command::Rename, Command::ShowEpisodeDetails})
        window->addAction(m_actions.value(command));
    // Gives the new actions their first state; without it Cancel would be visible before any job
    // has run.
    refresh();
}

QAction* ActionCollection::add(Command command, const QString& name, const QString& caption,
                               const QString& buttonCaption, const QKeySequence& shortcut, bool whileBusy)
{
    auto* action = new QAction(caption, m_window);
    action->setObjectName(name);
    // Set even when it equals the caption. An explicit icon text no longer follows setText, so
    // ampersands added to the menu text later do not show up on buttons.
    action->setIconText(buttonCaption.isEmpty() ? caption : buttonCaption);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    m_actions.insert(command, action);
    if (!whileBusy)
        m_idleOnly << command;
    return action;
}

// The command must have been added before, as its action is used at once. The alias gets no
// shortcut, because the same keys on two actions of one window would be ambiguous and trigger
// neither.
QAction* ActionCollection::alias(Command command, const QString& name, const QString& caption,
                                 QObject* parent)
{
    QAction* target = m_actions.value(command);
    auto* alias = new QAction(caption, parent);
    alias->setObjectName(name);
    // The signal connected below reports later changes only, so the present state is copied first.
    // Caption and visibility of the target are not followed.
    alias->setEnabled(target->isEnabled());
    connect(alias, &QAction::triggered, target, &QAction::trigger);
    connect(target, &QAction::enabledChanged, alias, &QAction::setEnabled);
    return alias;
}

void ActionCollection::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void ActionCollection::setCanRename(bool canRename)
{
    m_canRename = canRename;
    refresh();
}

void ActionCollection::setRenameCaption(const QString& caption)
{
    QAction* rename = m_actions.value(Command::Rename);
    rename->setText(caption);
    // Needed besides setText because add gave the action an icon text of its own; a button would
    // otherwise go on showing the old caption. A letter marked earlier by giveMnemonics is lost
    // with the old text.
    rename->setIconText(caption);
}

void ActionCollection::refresh()
{
    // A job reads the list and the settings as it goes: what would change them waits.
    for (Command command : std::as_const(m_idleOnly))
        m_actions.value(command)->setEnabled(!m_busy);
    // Must follow the loop, which also covers Rename and looks at m_busy alone. When idle with
    // m_canRename false, the loop enables Rename and this line disables it again.
    m_actions.value(Command::Rename)->setEnabled(!m_busy && m_canRename);
    m_actions.value(Command::Cancel)->setVisible(m_busy);
}

// Removes the single ampersands that mark a letter and keeps doubled ones, which stand for a
// visible ampersand: "Save && E&xit" becomes "Save && Exit". A lone ampersand at the end is
// dropped as well.
QString withoutMnemonic(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Adds the first of the pair and steps onto the second, which the line at the end of the
        // loop adds; otherwise the second could be taken for a marker.
        if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] == u'&')
            plain += text[i++];
        else if (text[i] == u'&')
            continue;
        plain += text[i];
    }
    return plain;
}

// Letters are unique within one menu, regardless of case, and entries higher up choose first. The
// text is changed on the action itself, so an action shown in two menus carries the letter from
// the menu treated last.
void giveMnemonics(QMenu* menu)
{
    QSet<QChar> used;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || action->text().isEmpty())
            continue;
        // Starting from the bare text lets the function run again on the same menu without piling
        // up ampersands.
        const QString plain = withoutMnemonic(action->text());
        // Where a letter goes: the first free one starting a word, else the first free one.
        qsizetype chosen = -1;
        // After "Add File(s)" has taken A, "Add Directory" finds its A used and gets D, the next
        // start of a word, giving "Add &Directory". The second pass accepts letters inside words:
        // an entry "Add" with A taken becomes "A&dd".
        for (int pass = 0; pass < 2 && chosen < 0; ++pass)
            for (qsizetype i = 0; i < plain.size() && chosen < 0; ++i) {
                const bool wordStart = i == 0 || !plain[i - 1].isLetterOrNumber();
                if (plain[i].isLetterOrNumber() && (pass == 1 || wordStart) &&
                    !used.contains(plain[i].toLower()) && plain[i] != u'&' &&
                    (i == 0 || plain[i - 1] != u'&'))
                    chosen = i;
            }
        if (chosen >= 0)
            used.insert(plain[chosen].toLower());
        // With no free letter left, the entry gets its bare text, which also removes a marker from
        // an earlier run that might now clash with another entry.
        const QString text = chosen < 0 ? plain : plain.left(chosen) + u'&' + plain.mid(chosen);
        if (text != action->text())
            action->setText(text);
    }
}

} // namespace kelvo::ui
