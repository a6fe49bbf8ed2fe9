// The 3D view's cost on Mesa's llvmpipe: building the two surface display lists (with
// the nine-visit normal of every vertex) for square windows of 400 to 4000 cells,
// against the floor of filling the same vertex arrays without OpenGL; the driver
// memory a list takes; the time of one frame; and uploading map textures of 2048 and
// 8192 pixels a side. Windows over 1024 cells a side are sampled down before the
// lists are built, so 2000 and 4000 cost what 1000 and 1334 would.
//
// Needs an X display: without one the program runs itself again under xvfb-run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/matrixfixture.h"
#include "model/tmtr.h"
#include "terrain/q3dview.h"
#include "terrain/surface3d.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The second field of statm counts resident pages, so 25600 pages of 4096 bytes give 100 MiB. If
// the file can't be opened or parsed, the result is 0.
double ResidentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Holds an offscreen 2.1 context for the benchmarks that call OpenGL without a window. When the
// 2.1 functions are not available, f stays null and maxSide 0, so callers must test f before using
// either.
struct Gl {
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_2_1* f = nullptr;
    GLint maxSide = 0;
    Gl() {
        surface.create();
        context.create();
        context.makeCurrent(&surface);
        f = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(&context);
        if (f) {
            f->initializeOpenGLFunctions();
            f->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
        }
    }
};

Gl& TheGl() {
    static Gl* gl = new Gl;
    // Made current on every call, not just the first, because a view shown by another benchmark
    // has its own context and may have left that one current.
    gl->context.makeCurrent(&gl->surface);
    return *gl;
}

// Square matrices of n x n cells of 5 m, rolling hills, written once.
const TMtr& Matrix(int n) {
    // Destroyed in reverse order: the matrices in made go first, then the directory holding their
    // files.
    static QTemporaryDir dir;
    static std::map<int, std::unique_ptr<TMtr>> made;
    // A size asked for the first time gets an empty pointer here and is built below. Later calls
    // return the same matrix, so the reference stays valid across benchmarks.
    auto& m = made[n];
    if (!m) {
        MatrixFixture f;
        f.SetGrid(uint16_t(n), uint16_t(n), 5, 1000, 6111000);
        f.Fill([](int r, int c) { return 200 + 40 * std::sin(r * 0.031) * std::cos(c * 0.047); });
        // The sine and cosine product lies within -1 to 1, so the heights stay between 200 - 40
        // and 200 + 40.
        f.MinHeight = 160;
        f.MaxHeight = 240;
        const std::string path = dir.filePath(QString("m%1.mvr").arg(n)).toStdString();
        WriteMatrixFile(path, f);
        m = std::make_unique<TMtr>();
        m->Open(path, false);
    }
    return *m;
}

TSurfaceGrid Grid(int n) {
    TSurfaceGrid g;
    MakeSurfaceGrid(Matrix(n), 0, n, 0, n, g);
    return g;
}

void BM_SurfaceArrays(benchmark::State& state) {
    // Grid and palette are made before the loop, so only the two fills are timed.
    const TSurfaceGrid g = Grid(int(state.range(0)));
    const THeightPalette palette = BuildPalette(g.minHeight, g.maxHeight);
    size_t vertices = 0;
    for (auto _ : state) {
        const TSurfaceStrips grid = FillSurface(g, kSurfaceGrid, palette);
        const TSurfaceStrips colours = FillSurface(g, kSurfacePalette, palette);
        vertices = grid.vertices.size() + colours.vertices.size();
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = double(vertices);
    state.counters["step"] = g.step;
}

void BM_SurfaceLists(benchmark::State& state) {
    Gl& gl = TheGl();
    if (!gl.f) {
        state.SkipWithError("no OpenGL 2.1 context");
        return;
    }
    const TSurfaceGrid g = Grid(int(state.range(0)));
    const THeightPalette palette = BuildPalette(g.minHeight, g.maxHeight);
    double fill = 0.0, total = 0.0, listMiB = 0.0;
    for (auto _ : state) {
        // The fill is timed inside the full run, so floor and total come from the same pass: 20 ms
        // of filling and 30 ms of compiling give an x_floor of 50 / 20 = 2.5.
        const auto t0 = Clock::now();
        const TSurfaceStrips grid = FillSurface(g, kSurfaceGrid, palette);
        const TSurfaceStrips colours = FillSurface(g, kSurfacePalette, palette);
        const auto t1 = Clock::now();
        // Read after both arrays exist, so their memory is not counted as the lists'.
        const double before = ResidentMiB();
        const unsigned a = CompileSurfaceList(gl.f, grid);
        const unsigned b = CompileSurfaceList(gl.f, colours);
        // Waits until the driver has finished, so that its work falls before t2.
        gl.f->glFinish();
        const auto t2 = Clock::now();
        // Averaged over the two lists; the counter reports the last iteration.
        listMiB = (ResidentMiB() - before) / 2.0;
        fill += Seconds(t0, t1);
        total += Seconds(t0, t2);
        // Deleting is left out of the benchmark's time, but must happen each round or the lists
        // would pile up.
        state.PauseTiming();
        gl.f->glDeleteLists(a, 1);
        gl.f->glDeleteLists(b, 1);
        gl.f->glFinish();
        state.ResumeTiming();
    }
    state.counters["x_floor"] = fill > 0 ? total / fill : 0.0;
    state.counters["list_MiB"] = listMiB;
    state.counters["step"] = g.step;
}

void BM_Frame(benchmark::State& state) {
    q3DView view(Grid(int(state.range(0))), QImage(), {});
    view.resize(800, 600);
    view.show();
    QCoreApplication::processEvents();
    view.grabFramebuffer();  // the lists are built on the first paint
    // Asked only after the first grab, when the view's context has been set up.
    if (!view.HasFixedPipeline()) {
        state.SkipWithError("no OpenGL 2.1 context");
        return;
    }
    for (auto _ : state) {
        view.update();
        // Grabbing draws the frame and reads its pixels back, so the time covers both.
        benchmark::DoNotOptimize(view.grabFramebuffer());
    }
    state.counters["step"] = view.Grid().step;
}

void BM_TextureUpload(benchmark::State& state) {
    Gl& gl = TheGl();
    if (!gl.f) {
        state.SkipWithError("no OpenGL 2.1 context");
        return;
    }
    const int side = int(state.range(0));
    QImage image(side, side, QImage::Format_ARGB32);
    // A side of 8192 takes 256 MiB at 4 bytes a pixel; a failed allocation leaves a null image.
    if (image.isNull()) {
        state.SkipWithError("image not allocated");
        return;
    }
    image.fill(QColor(200, 180, 120, 128));
    for (auto _ : state) {
        const unsigned t = UploadTextureImage(gl.f, image, gl.maxSide);
        gl.f->glFinish();
        state.PauseTiming();
        gl.f->glDeleteTextures(1, &t);
        gl.f->glFinish();
        state.ResumeTiming();
    }
    state.counters["max_side"] = gl.maxSide;
    // Size of the source image, whatever side limit the upload applies.
    state.counters["MiB"] = double(side) * side * 4 / (1024.0 * 1024.0);
}

BENCHMARK(BM_SurfaceArrays)->Arg(400)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceLists)->Arg(400)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)->Arg(400)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureUpload)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The variable marks the second run: without it, a child still lacking DISPLAY would start
    // itself again endlessly.
    if (!std::getenv("DISPLAY") && !std::getenv("TERVAN_BENCH_UNDER_XVFB")) {
        setenv("TERVAN_BENCH_UNDER_XVFB", "1", 1);
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), argv[0]};
        for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        // Reached only when execvp fails, since on success it replaces this process.
        std::perror("xvfb-run");
        return 1;
    }
    // The platform and the default surface format must be set before the application and its first
    // context are created.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    SetDefault3DSurfaceFormat();
    // Kept to the end of the process: an application torn down by exit handlers crashes.
    new QApplication(argc, argv);
    // Runs after QApplication has taken its own options out of argc and argv, leaving the rest for
    // the benchmark library.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
