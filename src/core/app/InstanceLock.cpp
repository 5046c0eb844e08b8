#include "InstanceLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kelvo::app {

namespace {

// What QLockFile writes: process id, program name, host name, machine id and boot id, a line
// each. A QLockFile that finds the file reads it to judge whether the lock is stale.
QByteArray holderText()
{
    const qint64 pid = QCoreApplication::applicationPid();
    const QString program = QFileInfo(QFile::symLinkTarget(u"/proc/self/exe"_s)).fileName();
    return QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() +
           '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

} // namespace

std::unique_ptr<InstanceLock> InstanceLock::take(const QString& path, Outcome* outcome, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        *outcome = Outcome::Failed;
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        ::close(fd);
        *outcome = cause == EWOULDBLOCK ? Outcome::HeldElsewhere : Outcome::Failed;
        *error = QString::fromLocal8Bit(std::strerror(cause));
        return nullptr;
    }
    // The text only tells who holds the lock; the lock itself is the flock.
    const QByteArray text = holderText();
    if (::ftruncate(fd, 0) != 0 || ::write(fd, text.constData(), size_t(text.size())) != text.size()) {
        const int cause = errno;
        ::close(fd);
        *outcome = Outcome::Failed;
        *error = QString::fromLocal8Bit(std::strerror(cause));
        return nullptr;
    }
    *outcome = Outcome::Locked;
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock()
{
    release();
}

void InstanceLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace kelvo::app
