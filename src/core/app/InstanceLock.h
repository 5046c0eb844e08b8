#pragma once

#include <QString>

#include <memory>

namespace kelvo::app {

// The lock that keeps two programs from using one data folder at once: an flock() on a file
// in it. The system releases it however the program ends, so a lock is never left stale, and
// taking it needs no sync of the disk. The file says which process holds it in the form
// QLockFile writes, and a program that locks the same file with QLockFile is refused while
// this lock is held and refuses this one while it holds its own.
class InstanceLock
{
public:
    enum class Outcome
    {
        Locked,
        HeldElsewhere,
        Failed, // the file cannot be made or locked; *error says why
    };

    static std::unique_ptr<InstanceLock> take(const QString& path, Outcome* outcome, QString* error);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Releases the lock; the file stays, since removing it would let a program that opened it
    // just before lock a file no longer in the folder while a third one makes a new one.
    void release();

private:
    explicit InstanceLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace kelvo::app
