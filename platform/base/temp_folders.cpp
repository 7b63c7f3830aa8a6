// SPDX-License-Identifier: MIT
#include "platform/base/temp_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace TempFolders {
namespace {

#ifdef Q_OS_UNIX
// A process that cannot be signalled for want of rights is running all the same (another user's).
bool processRunning(qint64 pid)
{
    // Ten digits can reach 9999999999, more than a 32-bit pid_t holds; the cast below would then
    // ask about another process. For kill(), zero and negative ids mean process groups.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    if (pid == QCoreApplication::applicationPid())
        return true;
    // Signal 0 delivers nothing and only checks for the process. Any error but ESRCH, such as
    // EPERM, counts as running, so the folder stays.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

bool folderOfThisUser(const QString& path)
{
    struct stat st = {};
    // lstat() describes a link itself, so a link to a folder fails S_ISDIR.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}
#endif

} // namespace

QString pattern(const QString& prefix)
{
    // removeStale() parses this layout to find the process id, so the two must change together.
    return QDir::tempPath() + u'/' + prefix + u'-' + QString::number(QCoreApplication::applicationPid()) +
           QStringLiteral("-XXXXXX");
}

int removeStale(const QString& folder, const QStringList& prefixes)
{
#ifdef Q_OS_UNIX
    int removed = 0;
    const QDir dir(folder);
    for (const QString& prefix : prefixes) {
        // For prefix 905, the name 905-1234-aB3xY9 captures 1234.
        const QRegularExpression ours(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(prefix) + QStringLiteral("-([0-9]{1,10})-[A-Za-z0-9]{6}")));
        const QStringList names =
            dir.entryList({prefix + QStringLiteral("-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            const QRegularExpressionMatch match = ours.match(name);
            // An id since reused by an unrelated process also keeps the folder, until a later call
            // finds that process ended.
            if (!match.hasMatch() || processRunning(match.captured(1).toLongLong()))
                continue;
            const QString path = dir.filePath(name);
            // Checked once more right before: a link put there meanwhile is never followed.
            if (folderOfThisUser(path) && QDir(path).removeRecursively())
                ++removed;
        }
    }
    return removed;
#else
    Q_UNUSED(folder)
    Q_UNUSED(prefixes)
    return 0;
#endif
}

int removeStaleOfOurs()
{
    return removeStale(QDir::tempPath(), {kViewCopy, kSpeech});
}

} // namespace TempFolders
