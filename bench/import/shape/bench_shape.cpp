// The Shapefile converter on generated layers: the extent pass plus the conversion of
// 1 000 000 vertices in 10 000 lines, 50 000 polygons with a hole each, and 100 000
// points with 20 attributes (Windows-1251 text among them), WGS-84 degrees into an
// SK-42 map. Each figure is also given as a ratio to ogr2ogr converting the same layer
// into a Shapefile with -t_srs (the same reading, projecting and writing of every
// feature; `x_ogr2ogr_gpkg` into a GeoPackage), less ogr2ogr's start-up (the time of `ogrinfo --version` in the same run,
// the best of three), in processor time (user and system: ours from this process's
// resource usage, GDAL's from its children's) and in wall-clock time, and to reading
// the layer's bytes.
// The run checks that the conversion writes one object per feature of the layer
// (besides the map's frame and the holes of areas).
//
// The layers are written by ogr2ogr from CSV into a temporary folder on first use.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "../../support/importpeer.h"
#include "import/shape/shp_f20s.h"
#include "model/tuserprompter.h"

namespace {

class TBenchPrompter : public TUserPrompter {
public:
    QString output;
    QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList OpenFileNames(const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return output; }
    QString ExistingFolder(const QString&, const QString&) override { return {}; }
    void Message(Icon, const QString&, const QString& text) override {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    bool Ask(const QString&, const QString&) override { return false; }
    bool InputText(const QString&, const QString&, QString&) override { return false; }
};

QTemporaryDir& Scratch() {
    static QTemporaryDir dir;
    return dir;
}

void RunOgr(const QStringList& args) {
    if (!importpeer::Run(QStringLiteral("ogr2ogr"), args).ok()) std::fprintf(stderr, "ogr2ogr failed\n");
}

// Sizes of the polygon and point layers: large enough that the conversions take their
// hundreds of milliseconds, small enough that the whole program runs in a minute or two.
constexpr int kPolygons = 50000;
constexpr int kPoints = 100000;

enum class Kind { Lines, Polygons, Points };

struct Layer {
    QString shp;
    qint64 vertices = 0;
    qint64 objects = 0;
    long long features = -1;  // as GDAL reads them
    importpeer::Times ogr;    // ogr2ogr, start-up not taken off
    importpeer::Times gpkg;   // ogr2ogr into a GeoPackage, likewise
    double readSeconds = 0;
};

// Writes the CSV and converts it with ogr2ogr; times ogr2ogr's -t_srs conversion and
// reading the files' bytes once.
const Layer& GetLayer(Kind kind) {
    static std::map<Kind, Layer> layers;
    auto it = layers.find(kind);
    if (it != layers.end()) return it->second;
    Layer layer;
    const QString name = kind == Kind::Lines ? "lines" : kind == Kind::Polygons ? "polygons" : "points";
    const QString csv = Scratch().path() + "/" + name + ".csv";
    {
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        QTextStream out(&f);
        out.setRealNumberPrecision(10);
        if (kind == Kind::Lines) {
            out << "WKT,name\n";
            for (int i = 0; i < 10000; ++i) {
                out << "\"LINESTRING (";
                for (int k = 0; k < 100; ++k) {
                    out << (k ? "," : "") << 37.0 + (i % 100) * 0.01 + k * 0.0001 << " "
                        << 55.0 + (i / 100) * 0.01 + (k % 7) * 0.0003;
                }
                out << ")\",road" << i << "\n";
            }
            layer.vertices = 1000000;
            layer.objects = 10000;
        } else if (kind == Kind::Polygons) {
            out << "WKT,name\n";
            for (int i = 0; i < kPolygons; ++i) {
                const double x = 37.0 + (i % 500) * 0.002, y = 55.0 + (i / 500) * 0.002;
                out << "\"POLYGON ((" << x << " " << y << "," << x << " " << y + 0.0015 << "," << x + 0.0015
                    << " " << y + 0.0015 << "," << x + 0.0015 << " " << y << "," << x << " " << y << "),("
                    << x + 0.0005 << " " << y + 0.0005 << "," << x + 0.001 << " " << y + 0.0005 << ","
                    << x + 0.001 << " " << y + 0.001 << "," << x + 0.0005 << " " << y + 0.0005 << "))\",lake"
                    << i << "\n";
            }
            layer.vertices = kPolygons * 9;
            layer.objects = 2 * kPolygons;
        } else {
            out << "x,y";
            for (int k = 0; k < 20; ++k) out << ",f" << k;
            out << "\n";
            for (int i = 0; i < kPoints; ++i) {
                out << 37.0 + (i % 1000) * 0.001 << "," << 55.0 + (i / 1000) * 0.001;
                for (int k = 0; k < 20; ++k) {
                    if (k % 4 == 0)
                        out << "," << QString::fromUtf8("Улица ") << i;
                    else
                        out << "," << (i * 31 + k) % 100000;
                }
                out << "\n";
            }
            layer.vertices = kPoints;
            layer.objects = kPoints;
        }
    }
    layer.shp = Scratch().path() + "/" + name + ".shp";
    QStringList args = {"-q", "-f", "ESRI Shapefile", "-lco", "ENCODING=CP1251", "-a_srs", "EPSG:4326"};
    if (kind == Kind::Points)
        args << "-oo"
             << "X_POSSIBLE_NAMES=x"
             << "-oo"
             << "Y_POSSIBLE_NAMES=y";
    args << layer.shp << csv;
    RunOgr(args);

    const QString sk42 =
        "+proj=tmerc +lat_0=0 +lon_0=39 +k=1 +x_0=0 +y_0=0 +ellps=krass "
        "+towgs84=23,-140.73,-80.9,0,0.35,0.82,-0.12 +no_defs";
    const QString ref = Scratch().path() + "/ref_" + name + ".shp";
    layer.ogr = importpeer::Run(QStringLiteral("ogr2ogr"),
                                {"-q", "-overwrite", "-f", "ESRI Shapefile", "-t_srs", sk42, ref, layer.shp});
    const QString refGpkg = Scratch().path() + "/ref_" + name + ".gpkg";
    layer.gpkg = importpeer::Run(QStringLiteral("ogr2ogr"),
                                 {"-q", "-overwrite", "-f", "GPKG", "-t_srs", sk42, refGpkg, layer.shp});
    layer.features = importpeer::Features(layer.shp);

    QElapsedTimer t;
    t.start();
    qint64 sum = 0;
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        QFile f(layer.shp.left(layer.shp.size() - 4) + ext);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        for (qsizetype i = 0; i < bytes.size(); i += 4096) sum += bytes[i];
    }
    benchmark::DoNotOptimize(sum);
    layer.readSeconds = double(t.nsecsElapsed()) * 1e-9;
    return layers.emplace(kind, layer).first->second;
}

// One run: the extent pass, the output set, the layer's records, frame and passport, the set
// put in place.
void ConvertOnce(const Layer& layer) {
    TBenchPrompter prompter;
    prompter.output = Scratch().path() + "/out.s16";
    shp_f20s conv(&prompter);
    conv.outEllipsoid = 1;
    TShpLayer l;
    l.fileName = layer.shp;
    l.ellipsoid = 9;
    l.projection = 0;
    conv.layers = {l};
    if (conv.ComputeExtentAndSheet({layer.shp}) != 0) return;
    QString name = prompter.output;
    if (conv.CreateOutFiles(name) != 0 || conv.WriteHeader() != 0) return;
    conv.objNumber = 1;
    conv.recPos = 120;
    conv.metricPos = conv.semPos = conv.metricLen = conv.semLen = 0;
    if (conv.OpenShapeFiles(layer.shp) == 0) {
        for (int i = 0; i < conv.dbfFieldCount; ++i) conv.dbfFields[std::size_t(i)].code = uint16_t(100 + i);
        conv.UseLayer(0);
        conv.objCode = "31120000";
        conv.xarLoc[0] = '2';
        int progress = 0;
        conv.ReadShapes({}, progress, 0);
        conv.CloseShapeFiles();
    }
    conv.WriteRamka();
    conv.WritePasport();
    conv.CommitOutFiles();
}

void Convert(benchmark::State& state, Kind kind) {
    const Layer& layer = GetLayer(kind);
    QElapsedTimer total;
    qint64 ns = 0;
    double cpu = 0.0;
    for (auto _ : state) {
        const double c0 = importpeer::ProcessCpuSeconds();
        total.start();
        ConvertOnce(layer);
        ns += total.nsecsElapsed();
        cpu += importpeer::ProcessCpuSeconds() - c0;
    }
    const double runs = double(state.iterations());
    const double seconds = double(ns) * 1e-9 / runs;
    cpu /= runs;
    state.counters["vertices/s"] = double(layer.vertices) / cpu;
    state.counters["objects/s"] = double(layer.objects) / cpu;
    state.counters["cpu_s"] = cpu;
    state.counters["x_read_bytes"] = seconds / layer.readSeconds;
    const importpeer::Times& startup = importpeer::Startup();
    if (layer.ogr.ok() && startup.ok()) {
        state.counters["ogr2ogr_cpu_s"] = layer.ogr.cpu;
        state.counters["ogr_startup_cpu_s"] = startup.cpu;
        // Processor time against processor time, GDAL's start-up taken off; and the same
        // by the clock on the wall.
        state.counters["x_ogr2ogr"] = cpu / std::max(1e-6, layer.ogr.cpu - startup.cpu);
        state.counters["x_ogr2ogr_wall"] = seconds / std::max(1e-6, layer.ogr.wall - startup.wall);
    }
    if (layer.gpkg.ok() && startup.ok()) {
        state.counters["ogr2ogr_gpkg_cpu_s"] = layer.gpkg.cpu;
        state.counters["x_ogr2ogr_gpkg"] = cpu / std::max(1e-6, layer.gpkg.cpu - startup.cpu);
    }
    // The conversion adds the map's frame; the holes of areas are objects of their own.
    long long frames = 0;
    const long long objects = importpeer::Objects(Scratch().path() + "/out.s16", &frames);
    state.counters["objects"] = double(objects);
    state.counters["gdal_features"] = double(layer.features);
    if (!layer.ogr.ok() || !startup.ok() || layer.features < 0) {
        state.SkipWithError("ogr2ogr or ogrinfo does not run");
    } else if (objects - frames != layer.features) {
        char why[120];
        std::snprintf(why, sizeof why, "%lld objects written (%lld frames), the layer has %lld features",
                      objects, frames, layer.features);
        state.SkipWithError(why);
    }
}

void BM_ConvertLines(benchmark::State& state) {
    Convert(state, Kind::Lines);
}
void BM_ConvertPolygons(benchmark::State& state) {
    Convert(state, Kind::Polygons);
}
void BM_ConvertPoints(benchmark::State& state) {
    Convert(state, Kind::Points);
}

BENCHMARK(BM_ConvertLines)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ConvertPolygons)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ConvertPoints)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
