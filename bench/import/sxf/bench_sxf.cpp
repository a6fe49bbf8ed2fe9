// The SXF import on the real sheet K37007 (when the shared data folder holds it, or the
// folder TERVAN_SHARED_DATA names) and on generated 4.0 files of 25 000 and 100 000
// records (the larger about 37 MB):
// lines of 24 points, every fifth object linking one label by characteristic 218 that
// links back, converted with a 5000-line object table and a 3000-line characteristic
// table. The records carry eight distinct characteristics, so that GDAL's table of the
// file has a dozen columns and both sides write the same features: one per record.
//
// Each figure is given as a ratio to ogr2ogr writing the same file as CSV, less
// ogr2ogr's start-up (the time of `ogrinfo --version` in the same run, the best of
// three; ogr2ogr itself the best of two for the smaller files), in processor time (user
// and system, ours from this process's resource usage, GDAL's from its children's) and
// in wall-clock time, and to reading the file's bytes; ns/record (processor time) shows
// whether time grows linearly. The run checks that the conversion
// writes one object per feature GDAL reads (the holes of areas aside, and the frame the
// conversion adds when the file has none). The converter's system calls per record come
// from a conversion of the smallest generated file in a process of its own run under
// `strace -f -c` (when strace is installed), its system and user time from the thread's
// own clock around the timed conversions.
//
// The files and tables are written into a temporary folder on first use.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "../../support/importpeer.h"
#include "import/sxf/qkonvsxf_f20m.h"
#include "support/scriptedprompter.h"
#include "support/sxfwriter.h"

namespace {

const QString kTopo = QStringLiteral("Цифровая карта местности");
constexpr int kObjectCodes = 5000;       // object table lines
constexpr int kCharacteristics = 1000;   // three table lines each
constexpr int kUsedCharacteristics = 8;  // distinct characteristics in the generated files

QTemporaryDir& Scratch() {
    static QTemporaryDir dir;
    return dir;
}

void WriteText(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    f.write(text);
}

uint32_t ObjectCode(int i) {
    return 31000000u + uint32_t(i % kObjectCodes) * 10u;
}

// Our code tables: every object code of the generated files mapped onto itself, and
// characteristics 1..1000 with one translated value each.
const QString& Tables() {
    static const QString folder = [] {
        const QString dir = Scratch().path() + QStringLiteral("/kti");
        QDir().mkpath(dir);
        QByteArray obj;
        for (int i = 0; i < kObjectCodes; ++i) {
            const QByteArray code = QByteArray::number(ObjectCode(i));
            obj += code + "*0=" + code + "*2\n";
        }
        obj += "91000000*3=91000000*4\n";
        for (const char* name : {"imp_tk_100000.txt", "imp_tk_50000.txt"}) WriteText(dir + "/" + name, obj);
        QByteArray khar;
        for (int c = 1; c <= kCharacteristics; ++c) {
            const QByteArray n = QByteArray::number(c);
            khar += "@" + n + "=" + n + "\n1=2\n*=*\n";
        }
        khar += "@218=18\n*=*\n";
        WriteText(dir + "/imp_khar.txt", khar);
        return dir;
    }();
    return folder;
}

double Seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) * 1e-9;
}

// The real sheet: in the folder TERVAN_SHARED_DATA names, or in the shared data folder
// beside the checkout.
QString RealSheet() {
    const QByteArray folder = qgetenv("TERVAN_SHARED_DATA");
    return (folder.isEmpty() ? QStringLiteral(TERVAN_SHARED_DATA_DIR) : QString::fromLocal8Bit(folder)) +
           QStringLiteral("/sxf/K37007.SXF");
}

struct Source {
    QString path;
    qint64 records = 0;
    qint64 bytes = 0;
    long long gdalFeatures = -1;
    bool frameRecord = false;  // the file has a record of its sheet's frame
    importpeer::Times ogr;     // ogr2ogr, best of two (one for big files), start-up not taken off
    double readSeconds = 0;
};

double TimeRead(const QString& file) {
    QElapsedTimer t;
    t.start();
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    qint64 sum = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 4096) sum += bytes[i];
    benchmark::DoNotOptimize(sum);
    return Seconds(t);
}

// records 0: the real sheet (copied, so that its sets are written into the scratch
// folder); an empty path when the shared data folder lacks it.
const Source& GetSource(int records) {
    static std::map<int, Source> sources;
    if (auto it = sources.find(records); it != sources.end()) return it->second;
    Source s;
    const QString folder = Scratch().path() + QStringLiteral("/src%1").arg(records);
    QDir().mkpath(folder);
    if (records == 0) {
        s.path = folder + QStringLiteral("/K37007.SXF");
        if (!QFile::copy(RealSheet(), s.path)) return sources.emplace(records, Source{}).first->second;
    } else {
        s.path = folder + QStringLiteral("/gen.sxf");
        sxfw::File f;
        f.passport = sxfw::RealSheet100k();
        f.passport.byte98 = 1;
        f.passport.frameCode = 10000000;
        f.records.reserve(size_t(records));
        int own = 1;
        for (int i = 0; f.records.size() < size_t(records); ++i) {
            const bool linked = i % 5 == 0 && f.records.size() + 2 <= size_t(records);
            sxfw::Record r;
            r.code = ObjectCode(i);
            r.ownNumber = own++;
            r.localisation = 0;
            const double n0 = 4840000.0 + (i % 300) * 100.0, e0 = 7502000.0 + (i / 300 % 300) * 100.0;
            for (int k = 0; k < 24; ++k) r.points.push_back({n0 + k * 3.0, e0 + (k % 5) * 4.0});
            sxfw::SemBlock sem;
            sem.Int(uint16_t(1 + i % kUsedCharacteristics), 2, 1);
            if (linked) sem.Int(218, 4, own);
            r.semantics = sem.Bytes();
            f.records.push_back(r);
            if (linked) {
                sxfw::Record label;
                label.code = 91000000;
                label.ownNumber = own++;
                label.localisation = 3;
                label.points = {{n0, e0}, {n0, e0 + 100.0}};
                sxfw::SemBlock ls;
                std::string text = "A";
                text += std::to_string(i);
                ls.Text866(9, text);
                ls.Int(218, 4, r.ownNumber);
                label.semantics = ls.Bytes();
                f.records.push_back(label);
            }
        }
        sxfw::Save(s.path.toStdString(), f);
    }
    s.bytes = QFileInfo(s.path).size();
    s.gdalFeatures = importpeer::Features(s.path);
    // The real sheet has its frame's record; the generated files have none.
    s.frameRecord = records == 0;
    s.records = records == 0 ? s.gdalFeatures : records;
    const QString csv = folder + QStringLiteral("/csv");
    for (int k = 0; k < (s.bytes < 20000000 ? 2 : 1); ++k) {
        QDir(csv).removeRecursively();
        const importpeer::Times t = importpeer::Run(
            QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("CSV"), QStringLiteral("-lco"),
                                        QStringLiteral("GEOMETRY=AS_WKT"), csv, s.path});
        if (t.ok() && (!s.ogr.ok() || t.cpu < s.ogr.cpu)) s.ogr = t;
    }
    s.readSeconds = TimeRead(s.path);
    return sources.emplace(records, s).first->second;
}

// The suffixes of an output set's files: passport, records, metric, semantics, protocol.
constexpr const char* kSetSuffixes[] = {".p06", ".s06", ".m06", ".h06", ".txt"};

// The file of the set whose passport is `passport` (a .p06 path) with suffix `suffix`.
QString SetFile(const QString& passport, const char* suffix) {
    const QFileInfo info(passport);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(suffix);
}

// Removes the output set of an earlier conversion into `out` (a .p06 path): kept out of
// the timed conversion, as ogr2ogr's output folder is removed before it runs.
void RemoveOutput(const QString& out) {
    for (const char* suffix : kSetSuffixes) QFile::remove(SetFile(out, suffix));
}

// One conversion of `source` into `out` (a .p06 path that holds no set) with the tables:
// 0 or the converter's count of failed files.
int ConvertOnce(const QString& source, const QString& tables, const QString& out) {
    TScriptedPrompter prompter;
    prompter.names = {kTopo, out};
    QKonvSXF_F20M k({source}, tables, nullptr, &prompter);
    return k.ConvertFiles();
}

// System calls of one conversion under `strace -f -c`: the total, and lseek, read and
// write apart; all -1 without strace.
struct Calls {
    long long total = -1, lseek = -1, read = -1, write = -1;
};

Calls StraceConversion(const QString& source, const QString& out) {
    Calls c;
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) return c;
    const QString report = Scratch().path() + QStringLiteral("/strace.txt");
    QProcess p;
    p.start(strace, {QStringLiteral("-f"), QStringLiteral("-c"), QStringLiteral("-o"), report,
                     QCoreApplication::applicationFilePath(), QStringLiteral("--convert-once"), source,
                     Tables(), out});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) return c;
    QFile f(report);
    if (!f.open(QIODevice::ReadOnly)) return c;
    // Lines "% time seconds usecs/call calls [errors] syscall", and "... total".
    static const QRegularExpression line(
        QStringLiteral("^\\s*[\\d.]+\\s+[\\d.]+\\s+\\d+\\s+(\\d+)\\s+(?:\\d+\\s+)?(\\w+)\\s*$"));
    c.total = c.lseek = c.read = c.write = 0;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const auto m = line.match(QString::fromLatin1(raw));
        if (!m.hasMatch()) continue;
        const long long calls = m.captured(1).toLongLong();
        const QString name = m.captured(2);
        if (name == QLatin1String("total")) c.total = calls;
        if (name == QLatin1String("lseek")) c.lseek = calls;
        if (name == QLatin1String("read") || name == QLatin1String("pread64")) c.read += calls;
        if (name == QLatin1String("write") || name == QLatin1String("pwrite64")) c.write += calls;
    }
    return c;
}

// The system time the output alone costs: the files of the set `passport` names, as many
// bytes each, written in blocks of the converter's buffer size under temporary names,
// synced, renamed over the last round's and their folder synced, `rounds` times; the
// seconds of system time.
double OutputSystemFloor(const QString& passport, int rounds) {
    const QString folder = QFileInfo(passport).absolutePath() + QStringLiteral("/floor");
    QDir().mkpath(folder);
    std::vector<qint64> sizes;
    for (const char* suffix : kSetSuffixes) sizes.push_back(QFileInfo(SetFile(passport, suffix)).size());
    const std::vector<char> block(size_t(TLimitedFile::kDefaultBuffer), 'x');
    rusage r0{}, r1{};
    getrusage(RUSAGE_SELF, &r0);
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < sizes.size(); ++i) {
            const std::string temp = (folder + QStringLiteral("/t%1").arg(i)).toStdString();
            const std::string final = (folder + QStringLiteral("/f%1").arg(i)).toStdString();
            const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) return 0.0;
            for (qint64 left = sizes[i]; left > 0;) {
                const ssize_t n =
                    ::write(fd, block.data(), size_t(std::min<qint64>(left, qint64(block.size()))));
                if (n <= 0) break;
                left -= n;
            }
            ::fsync(fd);
            ::close(fd);
            ::rename(temp.c_str(), final.c_str());
        }
        const int dir = ::open(folder.toStdString().c_str(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    getrusage(RUSAGE_SELF, &r1);
    QDir(folder).removeRecursively();
    return importpeer::Seconds(r1.ru_stime) - importpeer::Seconds(r0.ru_stime);
}

void Convert(benchmark::State& state) {
    const Source& s = GetSource(int(state.range(0)));
    if (s.path.isEmpty()) {
        state.SkipWithError("the real sheet is not in the shared data folder");
        return;
    }
    const QString out = QFileInfo(s.path).absolutePath() + QStringLiteral("/out.p06");
    qint64 ns = 0;
    double user = 0.0, system = 0.0;
    for (auto _ : state) {
        RemoveOutput(out);
        rusage r0{}, r1{};
        getrusage(RUSAGE_SELF, &r0);
        QElapsedTimer t;
        t.start();
        const int result = ConvertOnce(s.path, Tables(), out);
        ns += t.nsecsElapsed();
        getrusage(RUSAGE_SELF, &r1);
        user += importpeer::Seconds(r1.ru_utime) - importpeer::Seconds(r0.ru_utime);
        system += importpeer::Seconds(r1.ru_stime) - importpeer::Seconds(r0.ru_stime);
        if (result != 0) {
            state.SkipWithError("the conversion failed");
            return;
        }
    }
    const double runs = double(std::max<int64_t>(1, state.iterations()));
    const double seconds = double(ns) * 1e-9 / runs, cpu = (user + system) / runs;
    const double records = double(s.records);
    long long frames = 0;
    const long long objects = importpeer::Objects(SetFile(out, ".s06"), &frames);
    // The frame is a feature of GDAL's reading only when the file has its record; the
    // conversion makes the frame object from the sheet's corners when it has not.
    const long long expected = s.gdalFeatures + (s.frameRecord ? 0 : frames);
    state.counters["records"] = records;
    state.counters["objects"] = double(objects);
    state.counters["gdal_features"] = double(s.gdalFeatures);
    state.counters["MB"] = double(s.bytes) / 1e6;
    state.counters["ns/record"] = cpu * 1e9 / records;
    state.counters["x_read_bytes"] = seconds / s.readSeconds;
    state.counters["system_over_user"] = user > 0 ? system / user : 0.0;
    // The part of it the output set itself costs, written and synced as the converter
    // writes it: what is left is reading the source and the memory the conversion takes.
    const double floor = OutputSystemFloor(out, int(runs));
    state.counters["output_system_over_user"] = user > 0 ? floor / user : 0.0;
    state.counters["cpu_s"] = cpu;
    const importpeer::Times& startup = importpeer::Startup();
    if (s.ogr.ok() && startup.ok()) {
        state.counters["ogr2ogr_cpu_s"] = s.ogr.cpu;
        state.counters["ogr_startup_cpu_s"] = startup.cpu;
        // Processor time against processor time, GDAL's start-up taken off; and the same
        // by the clock on the wall.
        state.counters["x_ogr2ogr_csv"] = cpu / std::max(1e-6, s.ogr.cpu - startup.cpu);
        state.counters["x_ogr2ogr_csv_wall"] = seconds / std::max(1e-6, s.ogr.wall - startup.wall);
    }
    // Under strace a conversion takes many times as long: the smallest file only (the
    // calls per record do not depend on the size).
    const Calls calls =
        s.records <= 25000
            ? StraceConversion(s.path, QFileInfo(s.path).absolutePath() + QStringLiteral("/traced.p06"))
            : Calls{};
    if (calls.total >= 0) {
        state.counters["syscalls/record"] = double(calls.total) / records;
        state.counters["lseek/record"] = double(calls.lseek) / records;
        state.counters["read/record"] = double(calls.read) / records;
        state.counters["write/record"] = double(calls.write) / records;
    }
    if (!s.ogr.ok() || !startup.ok() || s.gdalFeatures < 0) {
        state.SkipWithError("ogr2ogr or ogrinfo does not run");
        return;
    }
    if (objects != expected) {
        char why[160];
        std::snprintf(why, sizeof why,
                      "%lld objects written (%lld frames, holes not counted), GDAL reads %lld features",
                      objects, frames, s.gdalFeatures);
        state.SkipWithError(why);
    }
}

// The kernel splits a process's processor time into user and system time by sampling
// at its clock tick (4 ms here), so each size runs over a second in all: the share of
// system time is read from a few hundred ticks rather than a handful.
BENCHMARK(Convert)->Name("BM_SxfGenerated")->Arg(25000)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(Convert)->Name("BM_SxfGenerated")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

// `--convert-once SOURCE TABLES OUT` converts once and ends (the run under strace);
// anything else runs the benchmarks.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--convert-once") == 0) {
        const QString out = QString::fromLocal8Bit(argv[4]);
        RemoveOutput(out);
        return ConvertOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), out);
    }
    // The real sheet only where it is found.
    if (QFile::exists(RealSheet()))
        benchmark::RegisterBenchmark("BM_SxfRealSheet", Convert)
            ->Arg(0)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(40);
    else
        std::fprintf(stderr, "%s not found: the real sheet is left out\n", qPrintable(RealSheet()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
