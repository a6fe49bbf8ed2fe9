#pragma once
// What the import benchmarks need of their peer, GDAL's command-line programs: a program
// run to its end with its wall-clock and processor time (user and system, from the
// children's resource usage), GDAL's start-up, the features GDAL reads from a file, and
// the objects a conversion wrote into an F20S records file. Processor times keep a
// ratio honest on a machine busy with other work, where wall-clock times depend on what
// else runs.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include "model/tf20sobjrec.h"

namespace importpeer {

struct Times {
    double wall = -1.0, cpu = -1.0;  // seconds; -1 when the program could not be run
    bool ok() const { return wall >= 0.0; }
};

inline double Seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
}

// User and system seconds of this process (all its threads).
inline double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

// User and system seconds of the children waited for so far.
inline double ChildrenCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

// Runs a program to its end; its times, or not ok() when it cannot be run or fails.
inline Times Run(const QString& program, const QStringList& args, QByteArray* output = nullptr) {
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) return {};
    const double c0 = ChildrenCpuSeconds();
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(exe, args);
    if (!p.waitForStarted(-1)) return {};
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return {};
    }
    Times r{double(t.nsecsElapsed()) * 1e-9, ChildrenCpuSeconds() - c0};
    if (output) *output = p.readAllStandardOutput();
    return r;
}

// The better of `runs` runs of a program (by processor time).
inline Times Best(const QString& program, const QStringList& args, int runs) {
    Times best;
    for (int k = 0; k < runs; ++k) {
        const Times t = Run(program, args);
        if (t.ok() && (!best.ok() || t.cpu < best.cpu)) best = t;
    }
    return best;
}

// GDAL's start-up: the best of three `ogrinfo --version`.
inline const Times& Startup() {
    static const Times t = Best(QStringLiteral("ogrinfo"), {QStringLiteral("--version")}, 3);
    return t;
}

// The features GDAL reads from a file: the sum of its layers' feature counts.
inline long long Features(const QString& file) {
    QByteArray out;
    if (!Run(QStringLiteral("ogrinfo"),
             {QStringLiteral("-ro"), QStringLiteral("-so"), QStringLiteral("-al"), file}, &out)
             .ok())
        return -1;
    long long total = 0;
    for (const QByteArray& raw : out.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1String("Feature Count: "))) total += line.mid(15).toLongLong();
    }
    return total;
}

// Objects of an F20S records file, the holes of areas not counted; frames, when given,
// counts the sheet frames among them.
inline long long Objects(const QString& records, long long* frames = nullptr) {
    QFile f(records);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.readAll();
    long long n = 0;
    if (frames) *frames = 0;
    for (qsizetype at = TF20SObjRec::kSize; at + TF20SObjRec::kSize <= bytes.size();
         at += TF20SObjRec::kSize) {
        TF20SObjRec r;
        r.FromBytes(reinterpret_cast<const unsigned char*>(bytes.constData() + at));
        if (r.Number == 0 || r.GetKind() == 'W') continue;  // deleted; a hole
        if (frames && r.Code == 14000000u) ++*frames;
        ++n;
    }
    return n;
}

}  // namespace importpeer
