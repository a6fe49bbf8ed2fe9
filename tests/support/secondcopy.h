#pragma once
// A second copy of the program beside the test (tests/secondcopy): started, sent a
// command a line at a time, answered a line at a time, and ended or killed.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/types.h>

#include "support/otheruser.h"
#include "support/testpaths.h"

class SecondCopy {
public:
    SecondCopy() {
        process_.setProgram(QString::fromStdString(testpaths::SecondCopyProgram()));
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        started_ = process_.waitForStarted(30000) && Line() == QStringLiteral("ready");
    }
    ~SecondCopy() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.write("quit\n");
        process_.closeWriteChannel();
        if (!process_.waitForFinished(30000)) Kill();
    }
    SecondCopy(const SecondCopy&) = delete;
    SecondCopy& operator=(const SecondCopy&) = delete;

    bool Started() const { return started_; }
    // The command sent and the first line of its answer.
    QString Send(const QString& command) {
        process_.write(command.toUtf8() + '\n');
        return Line();
    }
    // The next line it says (empty when nothing comes within half a minute).
    QString Line() {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(30000)) return QString();
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    // "open": the result, then for each sheet its answer line ("sheet i readonly reason").
    QStringList Open(const QString& path) {
        QStringList lines{Send(QStringLiteral("open ") + path)};
        const QStringList head = lines.front().split(QLatin1Char(' '));
        const int sheets = head.size() == 3 ? head[2].toInt() : 0;
        for (int i = 0; i < sheets; ++i) lines << Line();
        return lines;
    }
    // Killed as a copy dies in a power cut or a crash: nothing of it runs on.
    void Kill() {
        if (process_.state() == QProcess::NotRunning) return;
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(30000);
    }

private:
    QProcess process_;
    bool started_ = false;
};

// The second copy run once with `arguments`, as the user `uid` (another account than the
// test's when given): true when it died of SIGKILL having said nothing.
inline bool SecondCopyKilled(const QStringList& arguments, uid_t uid = uid_t(-1)) {
    QProcess process;
    process.setProgram(QString::fromStdString(testpaths::SecondCopyProgram()));
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (uid != uid_t(-1)) otheruser::RunAs(process, uid);
    process.start();
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::CrashExit &&
           process.readAllStandardOutput().isEmpty();
}

// The second copy writing `files` (final, then the file whose bytes it takes, in pairs)
// whole as one group, as the raster transform writes its image with its transform and
// world files, and killed at the commit's point (TOutputSet::Point by its number) with
// number n: true when it died of SIGKILL there. A final paired with "--remove" is removed
// with the group. Run as the user `uid` when given.
inline bool WriteFilesKilledAt(int point, int n, const QStringList& files, uid_t uid = uid_t(-1)) {
    return SecondCopyKilled(QStringList{QStringLiteral("write-files"), QString::number(point),
                                        QString::number(n), QStringLiteral("kill")} +
                                files,
                            uid);
}

// The second copy writing the set of the passport `passport` whole with the bytes of the
// set of `source`, killed at the commit's point as WriteFilesKilledAt is.
inline bool WriteSetKilledAt(int point, int n, const QString& passport, const QString& source,
                             uid_t uid = uid_t(-1)) {
    return SecondCopyKilled({QStringLiteral("write-set"), passport, source, QString::number(point),
                             QString::number(n), QStringLiteral("kill")},
                            uid);
}
