// The landing-site search over a rectangle: the grid blocked by the map's objects and
// the slope read at every free cell, single-threaded.
//   W2: a 10 km square with 50 m sites (40 000 cells), 20 000 objects (points, 50-vertex
//       lines, 100-vertex areas, 20 power lines) over a 1000 x 1000 float matrix; goal
//       under 2 s.
//   W3: a 20 km square with 20 m sites (a million cells), 100 000 objects over a
//       2000 x 2000 matrix and a second one overlapping it; goal under 30 s.
// The floor is reading each examined object's metric once plus one slope per free cell
// (the geodetic conversion, the matrix look-up and the slope); x_floor is the search's
// time over it. pip_calls counts the point-in-polygon calls of one search.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QVector>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fixtures/matrixfixture.h"
#include "geodesy/projections.h"
#include "model/relief.h"
#include "model/tf20map.h"
#include "model/tmtr.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "terrain/tppoisk_set.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kAxial = 27.0 / 57.29577951308238;
constexpr double kX1 = 1000.0, kY1 = 6100000.0;

struct Workload {
    double side;       // metres
    double site;       // metres
    int objects;
    int matrixNodes;   // per side, 10 m apart
    bool secondMatrix;
};

struct World {
    QTemporaryDir dir;
    std::unique_ptr<TF20Map> map, output;
    TPlane* plane = nullptr;
    std::vector<std::unique_ptr<TMtr>> owned;
    QVector<TMtr*> matrices;
    TRectD rect;
    TSiteParams params;

    explicit World(const Workload& w) {
        rect = TRectD(kX1, kY1, kX1 + w.side, kY1 + w.side);
        params.siteLength = params.siteWidth = w.site;
        params.slopeLimit = 2;
        params.lineDistance = 100;
        for (int i = 0; i < kSiteClassesTicked; ++i) params.classCodes.push_back(SiteClassTable[size_t(i)].code);

        map = std::make_unique<TF20Map>();
        map->StorageFlags = kMemoryOnlyFlags;
        map->Param->AxialMeridian = kAxial;
        map->Bounds = rect;
        auto* objects = new TPlane;
        objects->SetCode("10000000");
        map->Insert(objects, -1);
        std::mt19937 rng(41);
        std::uniform_real_distribution<double> atX(rect.x1 - 500, rect.x2 + 500), atY(rect.y1 - 500, rect.y2 + 500);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<double> xy;
        auto add = [&](const char* code, char kind) {
            auto* o = new TVObj;
            // Points before and after insertion: the plane takes in an object with
            // bounds without recomputing its own over all objects, and the points set
            // inside the memory-only map keep its metric length.
            o->SetPoints(int(xy.size() / 2), xy.data());
            objects->Insert(o, -1);
            o->Code = code;
            o->Kind = kind;
            o->SetPoints(int(xy.size() / 2), xy.data());
        };
        for (int i = 0; i < w.objects; ++i) {
            xy.clear();
            const double x = atX(rng), y = atY(rng);
            if (i < 20) {
                // Power lines: 50 vertices, 200 m apart, across the square.
                double a = unit(rng) * 6.283, px = x, py = y;
                for (int k = 0; k < 50; ++k, a += (unit(rng) - 0.5) * 0.3) {
                    xy.push_back(px += 200 * std::cos(a));
                    xy.push_back(py += 200 * std::sin(a));
                }
                add("51320000", '2');
            } else if (i % 10 < 4) {
                xy = {x, y};
                add("52000000", '1');
            } else if (i % 10 < 7) {
                double a = unit(rng) * 6.283, px = x, py = y;
                for (int k = 0; k < 50; ++k, a += (unit(rng) - 0.5) * 0.6) {
                    xy.push_back(px += 30 * std::cos(a));
                    xy.push_back(py += 30 * std::sin(a));
                }
                add(i % 2 ? "21100000" : "61000000", '2');
            } else {
                const double r0 = 30 + 120 * unit(rng);
                for (int k = 0; k < 100; ++k) {
                    const double a = 6.283 * k / 100, r = r0 * (0.8 + 0.4 * unit(rng));
                    xy.push_back(x + r * std::cos(a));
                    xy.push_back(y + r * std::sin(a));
                }
                add(i % 2 ? "71300000" : "71100000", '3');
            }
        }

        output = std::make_unique<TF20Map>();
        output->StorageFlags = kMemoryOnlyFlags;
        plane = new TPlane;
        plane->SetCode("T1000000");
        output->Insert(plane, -1);

        auto relief = [](int r, int c) { return 200 + 30 * std::sin(c * 10 / 700.0) * std::cos(r * 10 / 900.0); };
        AddMatrix(w.matrixNodes, kX1, kY1 + w.side, relief);
        if (w.secondMatrix) AddMatrix(w.matrixNodes / 2, kX1 + w.side / 2, kY1 + w.side * 0.75, relief);
    }

    void AddMatrix(int nodes, double x1, double y2, const std::function<double(int, int)>& f) {
        MatrixFixture m;
        m.AxialMeridian = kAxial;
        m.SetGrid(uint16_t(nodes), uint16_t(nodes), 10, x1, y2);
        m.Fill(f);
        const std::string path = dir.filePath(QStringLiteral("m%1.mvr").arg(owned.size())).toStdString();
        WriteMatrixFile(path, m);
        auto mtr = std::make_unique<TMtr>();
        if (mtr->Open(path, true) == 0) {
            matrices.push_back(mtr.get());
            owned.push_back(std::move(mtr));
        }
    }

    // Reading each examined object's metric once and one slope per free cell.
    double Floor(const Tppoisk_set& done) {
        const auto start = Clock::now();
        std::vector<double> buffer;
        double sum = 0;
        auto* objects = dynamic_cast<TPlane*>(map->At(0));
        for (int i = 0; i < objects->Size(); ++i) {
            auto* o = dynamic_cast<TVObj*>(objects->At(i));
            TRectD b = o->Bounds;
            if (o->Kind == '2' && o->Code.str() == "51320000") b.Inflate(-100, -100, 100, 100);
            if (b.x1 > rect.x2 || b.x2 < rect.x1 || b.y1 > rect.y2 || b.y2 < rect.y1) continue;
            buffer.resize(o->MetricLength / 8);
            sum += o->ReadMetric(buffer.data(), int(buffer.size() * 8));
        }
        for (int r = 0; r < done.nRows; ++r)
            for (int c = 0; c < done.nCols; ++c) {
                if (!done.grid[size_t(r)][size_t(c)]) continue;
                double cell[10];
                done.CellContour(r, c, cell);
                double b = 0, l = 0, slope = 0, aspect = 0;
                MapFrameToGeo(cell[0], cell[1], kAxial, 1, 1, 0, 0, 0, 1, b, l);
                for (TMtr* m : matrices)
                    if (m->ContainsGeo(b, l)) {
                        sum += MtrSlopeAt(m, b, l, &slope, &aspect) + slope;
                        break;
                    }
            }
        benchmark::DoNotOptimize(sum);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

void Run(benchmark::State& state, const Workload& w) {
    World world(w);
    double seconds = 0, floor = 0;
    long long pip = 0, examined = 0, freeCells = 0, cells = 0, sites = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.plane->Clear();
        state.ResumeTiming();
        Tppoisk_set search(world.map.get(), &world.matrices);
        const auto start = Clock::now();
        sites = search.Search(world.rect, world.params, world.plane);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        pip = search.pointInPolygonCalls;
        examined = search.examinedObjects;
        cells = (long long)search.nRows * search.nCols;
        freeCells = 0;
        for (const auto& row : search.grid)
            for (int cell : row) freeCells += cell;
        floor += world.Floor(search);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["s_per_search"] = seconds / n;
    state.counters["x_floor"] = seconds / floor;
    state.counters["pip_calls"] = double(pip);
    state.counters["examined"] = double(examined);
    state.counters["cells"] = double(cells);
    state.counters["free_cells"] = double(freeCells);
    state.counters["sites"] = double(sites);
}

void BM_SitesW2(benchmark::State& state) { Run(state, {10000, 50, 20000, 1000, false}); }
BENCHMARK(BM_SitesW2)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SitesW3(benchmark::State& state) { Run(state, {20000, 20, 100000, 2000, true}); }
BENCHMARK(BM_SitesW3)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
