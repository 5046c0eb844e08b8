#pragma once

#include "InstanceLock.h"
#include "db/Database.h"
#include "db/Prefs.h"
#include "db/Schema.h"

#include <QRect>
#include <QString>

#include <memory>

namespace kelvo::app {

class Feedback;

// An opened data folder: its lock, its database connection and the preferences record.
// The GUI and the CLI each hold one for as long as they run; only one process at a time
// may hold the data folder, since starting empties the rename list.
class Session
{
public:
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Creates the data folder, takes its lock, opens the database (creating, upgrading or
    // replacing an unreadable file), empties the rename list and loads the preferences.
    // `window` fills the window fields of a new preferences row, and is asked for only when one
    // is made. Needs no application object. On failure returns null and
    // sets *error to the message that ends the program.
    static std::unique_ptr<Session> start(const QString& dataFolder, const db::DefaultWindow& window,
                                          Feedback& feedback, QString* error);

    const db::Database& database() const { return *m_db; }
    db::Prefs& prefs() { return m_prefs; }
    const db::Prefs& prefs() const { return m_prefs; }
    const QString& dataFolder() const { return m_dataFolder; }
    QString databasePath() const;

    // Reads the preferences row and the replacement characters again and applies them.
    db::Status loadPreferences();
    // The effects of the preferences outside any window.
    void applyPreferences();

    // Where an unreadable database was moved at this start; empty when none was. Its settings
    // and journal are not in the new database the session uses.
    const QString& movedAsideTo() const { return m_movedAsideTo; }

    // Whether artwork missing at a catalogue is borrowed from TheTVDB.
    bool grabMissingFromTVDB() const { return m_grabMissingFromTVDB; }

    // Ends the session: compacts the database when the preferences ask for it, closes the
    // connection and releases the data folder. Called once; the destructor does it too.
    void close();

private:
    Session(QString dataFolder, std::unique_ptr<InstanceLock> lock);
    QString open(const db::DefaultWindow& window, Feedback& feedback);

    QString m_dataFolder;
    std::unique_ptr<InstanceLock> m_lock;
    std::unique_ptr<db::Database> m_db;
    db::Prefs m_prefs;
    QString m_movedAsideTo;
    bool m_grabMissingFromTVDB = true;
};

// The message of a second start while another process holds the data folder.
inline constexpr char alreadyRunningMessage[] = "Kelvo is already running";

} // namespace kelvo::app
