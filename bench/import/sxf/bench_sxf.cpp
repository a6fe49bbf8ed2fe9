// The SXF import on the real sheet K37007 and on generated 4.0 files of 25 000, 50 000
// and 100 000 records (the largest about 40 MB): lines of 24 points, every fifth object
// linking one label by characteristic 218 that links back, converted with a 5000-line
// object table and a 3000-line characteristic table. Each figure is also given as a
// ratio to ogr2ogr writing the same file as CSV, and to reading the file's bytes,
// measured in the same run; ns/record shows whether time grows linearly.
//
// The files and tables are written into a temporary folder on first use.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "import/sxf/qkonvsxf_f20m.h"
#include "support/scriptedprompter.h"
#include "support/sxfwriter.h"

namespace {

const QString kTopo = QStringLiteral("Цифровая карта местности");
constexpr int kObjectCodes = 5000;  // object table lines
constexpr int kCharacteristics = 1000;  // three table lines each

QTemporaryDir& Scratch() {
    static QTemporaryDir dir;
    return dir;
}

void WriteText(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    f.write(text);
}

uint32_t ObjectCode(int i) { return 31000000u + uint32_t(i % kObjectCodes) * 10u; }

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

struct Source {
    QString path;
    qint64 records = 0;
    qint64 bytes = 0;
    double ogrSeconds = 0;
    double readSeconds = 0;
};

double TimeOgr2ogr(const QString& file, const QString& csvFolder) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")),
            {QStringLiteral("-f"), QStringLiteral("CSV"), QStringLiteral("-lco"), QStringLiteral("GEOMETRY=AS_WKT"),
             csvFolder, file});
    p.waitForFinished(-1);
    if (p.exitCode() != 0) std::fprintf(stderr, "ogr2ogr: %s\n", p.readAllStandardError().constData());
    return double(t.nsecsElapsed()) * 1e-9;
}

double TimeRead(const QString& file) {
    QElapsedTimer t;
    t.start();
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    qint64 sum = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 4096) sum += bytes[i];
    benchmark::DoNotOptimize(sum);
    return double(t.nsecsElapsed()) * 1e-9;
}

// records 0: the real sheet (copied, since the conversion makes its working copy beside it).
const Source& GetSource(int records) {
    static std::map<int, Source> sources;
    if (auto it = sources.find(records); it != sources.end()) return it->second;
    Source s;
    const QString folder = Scratch().path() + QStringLiteral("/src%1").arg(records);
    QDir().mkpath(folder);
    if (records == 0) {
        s.path = folder + QStringLiteral("/K37007.SXF");
        QFile::copy(QStringLiteral(TERVAN_SHARED_DATA_DIR "/sxf/K37007.SXF"), s.path);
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
            sem.Int(uint16_t(1 + i % kCharacteristics), 2, 1);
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
                ls.Text866(9, "A" + std::to_string(i));
                ls.Int(218, 4, r.ownNumber);
                label.semantics = ls.Bytes();
                f.records.push_back(label);
            }
        }
        sxfw::Save(s.path.toStdString(), f);
    }
    s.records = records == 0 ? 4067 : records;
    s.bytes = QFileInfo(s.path).size();
    s.ogrSeconds = TimeOgr2ogr(s.path, folder + QStringLiteral("/csv"));
    s.readSeconds = TimeRead(s.path);
    return sources.emplace(records, s).first->second;
}

void Convert(benchmark::State& state) {
    const Source& s = GetSource(int(state.range(0)));
    const QString out = QFileInfo(s.path).absolutePath() + QStringLiteral("/out.p06");
    qint64 ns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* ext : {".p06", ".s06", ".m06", ".h06", ".txt"})
            QFile::remove(QFileInfo(s.path).absolutePath() + QStringLiteral("/out") + QLatin1String(ext));
        TScriptedPrompter prompter;
        prompter.names = {kTopo, out};
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        QKonvSXF_F20M k({s.path}, Tables(), nullptr, &prompter);
        const int result = k.ConvertFiles();
        ns += t.nsecsElapsed();
        if (result != 0) state.SkipWithError("the conversion failed");
    }
    const double seconds = double(ns) * 1e-9 / double(std::max<int64_t>(1, state.iterations()));
    state.counters["records"] = double(s.records);
    state.counters["MB"] = double(s.bytes) / 1e6;
    state.counters["ns/record"] = seconds * 1e9 / double(s.records);
    state.counters["x_ogr2ogr_csv"] = seconds / s.ogrSeconds;
    state.counters["x_read_bytes"] = seconds / s.readSeconds;
}

BENCHMARK(Convert)->Name("BM_SxfRealSheet")->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Convert)->Name("BM_SxfGenerated")->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
