#include "demodata.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSize>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/workspacefile.h"
#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "fixtures/matrixfixture.h"
#include "geodesy/nomenclature.h"
#include "geodesy/projections.h"
#include "model/cp1251.h"
#include "rasterdemo.h"
#include "shapedemo.h"
#include "sxfdemo.h"
#include "topoclasses.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kAxialDeg = 33.0;  // zone 6
constexpr int kScale = 100000;
constexpr double kSouthDeg = 54.0 + 40.0 / 60.0;
constexpr double kWestDeg = 32.0;
constexpr double kSheetLatDeg = 20.0 / 60.0;
constexpr double kSheetLonDeg = 0.5;

struct P {
    double x, y;
};
using Line = std::vector<P>;

P Plane(double bDeg, double lDeg) {
    double e = 0.0, n = 0.0;
    GeoToGauss(bDeg * kDeg, lDeg * kDeg, kAxialDeg * kDeg, e, n, 1, 1);
    return {e, n};
}

// A small deterministic generator (no library engine: the same numbers everywhere).
struct Random {
    uint32_t state;
    double Next() {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    }
    double Range(double a, double b) { return a + (b - a) * Next(); }
};

// The terrain: a plain at 170 m with hills and a valley along the river.
struct Hill {
    P c;
    double height, radius;
};

struct Terrain {
    std::vector<Hill> hills;
    Line river;
    Line valley;  // the river's course, every tenth point
    double Height(double x, double y) const {
        double h = 170.0;
        for (const Hill& k : hills) {
            const double d2 = ((x - k.c.x) * (x - k.c.x) + (y - k.c.y) * (y - k.c.y)) / (k.radius * k.radius);
            h += k.height * std::exp(-d2);
        }
        // The valley: lower near the river.
        double best = 1e18;
        for (size_t i = 1; i < valley.size(); ++i) {
            const P& a = valley[i - 1];
            const P& b = valley[i];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            best = std::min(best, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
        }
        h -= 25.0 * std::exp(-best * best / (1500.0 * 1500.0));
        return h;
    }
};

std::vector<double> Flat(const Line& line) {
    std::vector<double> out;
    for (const P& p : line) {
        out.push_back(p.x);
        out.push_back(p.y);
    }
    return out;
}

// A wavy line through the given points, sampled every step metres.
Line Wavy(const Line& through, double amplitude, double wave, double step) {
    Line out;
    for (size_t i = 1; i < through.size(); ++i) {
        const P a = through[i - 1], b = through[i];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        const int n = std::max(1, int(len / step));
        const double nx = -(b.y - a.y) / len, ny = (b.x - a.x) / len;
        for (int k = (i == 1 ? 0 : 1); k <= n; ++k) {
            const double t = double(k) / n;
            const double s = std::sin(t * len / wave * 6.2831853) * amplitude * std::sin(t * 3.14159265);
            out.push_back({a.x + (b.x - a.x) * t + nx * s, a.y + (b.y - a.y) * t + ny * s});
        }
    }
    return out;
}

// A closed blob around c.
Line Blob(P c, double radius, Random& rnd, int n = 14) {
    Line out;
    const double phase = rnd.Range(0, 6.28);
    for (int i = 0; i < n; ++i) {
        const double a = 6.2831853 * i / n;
        const double r = radius * (0.75 + 0.25 * std::sin(3 * a + phase) + rnd.Range(-0.08, 0.08));
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    out.push_back(out.front());
    return out;
}

bool Inside(const P& p, double x1, double y1, double x2, double y2) {
    return p.x > x1 && p.x < x2 && p.y > y1 && p.y < y2;
}

// The runs of a line that lie inside a rectangle.
std::vector<Line> Clip(const Line& line, double x1, double y1, double x2, double y2) {
    std::vector<Line> runs;
    Line cur;
    for (const P& p : line) {
        if (Inside(p, x1, y1, x2, y2)) {
            cur.push_back(p);
        } else if (!cur.empty()) {
            if (cur.size() > 1) runs.push_back(cur);
            cur.clear();
        }
    }
    if (cur.size() > 1) runs.push_back(cur);
    return runs;
}

// The runs of a line inside a convex ring (closed, either orientation), cut where the
// line crosses the ring's sides. Two sheets sharing a side cut a line at the same point,
// so a road leaving one sheet goes on from that point in the next.
std::vector<Line> ClipConvex(const Line& line, const Line& ring) {
    double area = 0;
    for (size_t i = 1; i < ring.size(); ++i) area += ring[i - 1].x * ring[i].y - ring[i].x * ring[i - 1].y;
    const double orient = area > 0 ? 1.0 : -1.0;
    std::vector<Line> runs;
    Line cur;
    for (size_t i = 1; i < line.size(); ++i) {
        const P p = line[i - 1], q = line[i];
        double tIn = 0, tOut = 1;
        for (size_t k = 1; k < ring.size() && tIn <= tOut; ++k) {
            const P a = ring[k - 1], b = ring[k];
            // Inward normal of side a-b.
            const double nx = -(b.y - a.y) * orient, ny = (b.x - a.x) * orient;
            const double num = nx * (p.x - a.x) + ny * (p.y - a.y);
            const double den = nx * (q.x - p.x) + ny * (q.y - p.y);
            if (den == 0) {
                if (num < 0) tOut = -1;
            } else if (den > 0) {
                tIn = std::max(tIn, -num / den);
            } else {
                tOut = std::min(tOut, -num / den);
            }
        }
        auto at = [&](double t) { return P{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t}; };
        if (tIn > tOut) continue;
        if (cur.empty() || tIn > 0) {
            if (cur.size() > 1) runs.push_back(cur);
            cur = {tIn > 0 ? at(tIn) : p};
        }
        cur.push_back(tOut < 1 ? at(tOut) : q);
        if (tOut < 1) {
            runs.push_back(cur);
            cur.clear();
        }
    }
    if (cur.size() > 1) runs.push_back(cur);
    return runs;
}

// Where two lines cross: the point and the direction of the first line there.
bool Crossing(const Line& a, const Line& b, P& at, P& dir) {
    for (size_t i = 1; i < a.size(); ++i)
        for (size_t j = 1; j < b.size(); ++j) {
            const P p = a[i - 1], r = {a[i].x - p.x, a[i].y - p.y};
            const P q = b[j - 1], s = {b[j].x - q.x, b[j].y - q.y};
            const double den = r.x * s.y - r.y * s.x;
            if (std::fabs(den) < 1e-9) continue;
            const double t = ((q.x - p.x) * s.y - (q.y - p.y) * s.x) / den;
            const double u = ((q.x - p.x) * r.y - (q.y - p.y) * r.x) / den;
            if (t < 0 || t > 1 || u < 0 || u > 1) continue;
            at = {p.x + t * r.x, p.y + t * r.y};
            const double len = std::hypot(r.x, r.y);
            dir = {r.x / len, r.y / len};
            return true;
        }
    return false;
}

// Adds the first crossing of two lines to both as a shared point.
void InsertCrossing(Line& a, Line& b) {
    for (size_t i = 1; i < a.size(); ++i)
        for (size_t j = 1; j < b.size(); ++j) {
            const P p = a[i - 1], r = {a[i].x - p.x, a[i].y - p.y};
            const P q = b[j - 1], s = {b[j].x - q.x, b[j].y - q.y};
            const double den = r.x * s.y - r.y * s.x;
            if (std::fabs(den) < 1e-9) continue;
            const double t = ((q.x - p.x) * s.y - (q.y - p.y) * s.x) / den;
            const double u = ((q.x - p.x) * r.y - (q.y - p.y) * r.x) / den;
            if (t <= 0 || t >= 1 || u <= 0 || u >= 1) continue;
            const P x = {p.x + t * r.x, p.y + t * r.y};
            a.insert(a.begin() + long(i), x);
            b.insert(b.begin() + long(j), x);
            return;
        }
}

// The point of a line nearest to c.
P NearestPoint(const Line& line, const P& c) {
    P best = line.front();
    for (const P& p : line)
        if (std::hypot(p.x - c.x, p.y - c.y) < std::hypot(best.x - c.x, best.y - c.y)) best = p;
    return best;
}

struct SheetBuilder {
    fixtures::F20SSheetSpec spec;
    int32_t next = 1;
    fixtures::F20SObjectSpec& Add(const char* code, char kind, const Line& pts, const std::string& sem = {}) {
        fixtures::F20SObjectSpec o;
        o.Number = next++;
        o.Code = code;
        o.Kind = kind;
        o.Points = Flat(pts);
        o.Sem = sem;
        o.LibraryKind = kind == '1' || kind == 'U' ? 1 : kind == '3' ? 3 : kind == '4' ? 0 : 2;
        o.PenWidth = kind == '4' ? 40 : 1;
        spec.Objects.push_back(o);
        return spec.Objects.back();
    }
};

const char* const kPlaceNames[] = {"Каменка", "Берёзовка", "Заречье",    "Дубровка", "Сосновка", "Ольховка",
                                   "Горки",   "Красное",   "Никольское", "Ивановка", "Лесная",   "Покровка"};

std::string Text(const char* utf8) {
    return Cp1251(utf8);
}

// The program's first workspace for the default user, as the program itself saves one:
// a single map window on the region, the region's main map without saved images (the
// program draws it when it restores the window) and with no view of its own (it opens
// on the whole region). A workspace the user has already is left as it is.
bool WriteFirstWorkspace(const std::string& base, DemoData& out) {
    // The program's folder lies in the base folder; only the base folder is known here.
    const QString ini = QDir::cleanPath(
        WorkspaceFile::WorkspacePath(QString::fromStdString(base + "/app"), QStringLiteral("UnName")));
    if (QFileInfo::exists(ini)) return true;
    const QString folder = QFileInfo(ini).absolutePath();
    const QString region = QString::fromStdString(out.regionPassport);
    WorkspaceFile save;
    // Its files recorded as the program records its own: the program's first save writes
    // them again in place.
    save.KeepFilesOfOthers(ini);
    save.SetHead(0, 1);
    WorkspaceChild c;
    c.index = 0;
    c.type = QStringLiteral("map");
    c.fileName = region;
    c.admin = save.MapListPath(folder, region, c.index);
    c.size = QSize(800, 600);
    c.windowState = Qt::WindowMaximized;
    c.transp = 255;
    c.activ = true;
    const QString prefix = save.ImagePrefix(folder, WorkspaceFile::BaseName(region), c.index, region);
    save.AddMapList(c.admin, WorkspaceFile::MapGroup(QStringLiteral("main_map"), region, prefix,
                                                     QString::fromLatin1(WorkspaceFile::kUnName)));
    save.SetChild(c);
    save.RecordOwnFiles();
    save.SetTail(WorkspaceDocks());
    if (save.Write(ini, 0) != 1) return false;
    out.workspace = ini.toStdString();
    return true;
}

}  // namespace

DemoData WriteDemoData(const std::string& baseFolder) {
    DemoData out;
    // The classifier's ini names its files by the paths written, and the program looks
    // for relative names beside itself: the paths are made absolute.
    const std::string base = QDir(QString::fromStdString(baseFolder)).absolutePath().toStdString();
    QDir().mkpath(QString::fromStdString(base));
    fixtures::ClassifierSetOptions options;
    options.iniName = "tervanw.ini";
    // "Высот рельефа" starts the matrix builder built beside the program.
    options.formMtr = "formmtr";
    // The map set with the classes of real 1:100 000 sheets.
    options.objectTypes = DemoObjectTypes();
    options.signLibrary = DemoSignLibrary();
    options.lineLibrary = DemoLineLibrary();
    options.brushLibrary = DemoBrushLibrary();
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(base, options);
    if (!set.ok) return out;
    out.classifierIni = set.iniPath;

    const std::string folder = base + "/Demo";
    QDir().mkpath(QString::fromStdString(folder));

    // The whole region in plane coordinates.
    const P sw = Plane(kSouthDeg, kWestDeg);
    const P ne = Plane(kSouthDeg + 2 * kSheetLatDeg, kWestDeg + 2 * kSheetLonDeg);
    const P nw = Plane(kSouthDeg + 2 * kSheetLatDeg, kWestDeg);
    const P se = Plane(kSouthDeg, kWestDeg + 2 * kSheetLonDeg);
    const double X1 = std::min(sw.x, nw.x), X2 = std::max(ne.x, se.x);
    const double Y1 = std::min(sw.y, se.y), Y2 = std::max(nw.y, ne.y);
    const double W = X2 - X1, H = Y2 - Y1;
    auto at = [&](double fx, double fy) { return P{X1 + fx * W, Y1 + fy * H}; };

    Random rnd{20261214u};
    Terrain terrain;
    terrain.river =
        Wavy({at(-0.02, 0.78), at(0.3, 0.62), at(0.55, 0.48), at(0.8, 0.3), at(1.02, 0.18)}, 900, 5000, 200);
    for (size_t i = 0; i < terrain.river.size(); i += 10) terrain.valley.push_back(terrain.river[i]);
    terrain.valley.push_back(terrain.river.back());
    for (int i = 0; i < 28; ++i) {
        // One draw a statement: the order in which a call's arguments are evaluated is
        // the compiler's (g++ took the second draw first, clang the first), and with it
        // went where every hill stood.
        const double fx = rnd.Range(0.05, 0.95);
        const double fy = rnd.Range(0.05, 0.95);
        const P c = at(fx, fy);
        if (terrain.Height(c.x, c.y) < 160) continue;
        terrain.hills.push_back({c, rnd.Range(40, 110), rnd.Range(2500, 5000)});
    }
    Line highway = Wavy({at(-0.02, 0.45), at(0.35, 0.5), at(0.7, 0.55), at(1.02, 0.6)}, 300, 9000, 250);
    Line road2 = Wavy({at(0.42, -0.02), at(0.45, 0.4), at(0.4, 0.8), at(0.48, 1.02)}, 250, 8000, 250);
    // The two roads meet at a junction: their crossing becomes a point of both lines.
    InsertCrossing(highway, road2);
    const Line railway = Wavy({at(-0.02, 0.15), at(0.5, 0.35), at(1.02, 0.85)}, 80, 20000, 300);
    const Line boundary = Wavy({at(0.75, -0.02), at(0.7, 0.5), at(0.78, 1.02)}, 600, 7000, 300);

    struct Place {
        P c;
        const char* name;
        double size;
    };
    std::vector<Place> places;
    for (int i = 0; i < 12; ++i) {
        // Settlements along the roads and the river.
        const Line& along = i % 3 == 0 ? highway : i % 3 == 1 ? road2 : terrain.river;
        const P p = along[size_t(rnd.Range(0.1, 0.9) * double(along.size() - 1))];
        places.push_back({{p.x + rnd.Range(-700, 700), p.y + rnd.Range(-700, 700)},
                          kPlaceNames[i],
                          i == 0 ? 1800.0 : rnd.Range(600, 1100)});
    }

    std::vector<fixtures::F20SSheetSpec> specs;
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            const double b0 = kSouthDeg + row * kSheetLatDeg, l0 = kWestDeg + col * kSheetLonDeg;
            const double b1 = b0 + kSheetLatDeg, l1 = l0 + kSheetLonDeg;
            char code[kSheetCodeSize] = {};
            char readable[kSheetCodeSize] = {};
            const double bc = (b0 + b1) / 2 * kDeg, lc = (l0 + l1) / 2 * kDeg;
            if (NomenclatureFromGeo(&bc, &lc, kScale, code) != 0) return out;
            NomenclatureFromCode(code, readable);
            // "0.N-36-041-0-0.A": hemisphere, then row, column and sheet; the sheet
            // files are named "N-36-041", the sheet printed "N-36-41".
            const std::string full = readable;
            const size_t from = full.find('.') + 1;
            size_t to = from;
            for (int dashes = 0; to < full.size(); ++to)
                if (full[to] == '-' && ++dashes == 3) break;
            const std::string fileBase = full.substr(from, to - from);
            std::string name = fileBase.substr(0, fileBase.rfind('-') + 1) +
                               std::to_string(std::stoi(fileBase.substr(fileBase.rfind('-') + 1)));

            SheetBuilder s;
            s.spec.Folder = folder;
            s.spec.BaseName = fileBase;
            s.spec.SheetName = code;
            s.spec.Title = Text("Смоленская область");
            s.spec.Scale = kScale;
            s.spec.AxialMeridian = kAxialDeg * kDeg;
            const double corners[8] = {b0, l0, b1, l0, b1, l1, b0, l1};
            for (int i = 0; i < 8; ++i) s.spec.GeoCornersDeg[i] = corners[i];
            const Line frame = {Plane(b0, l0), Plane(b1, l0), Plane(b1, l1), Plane(b0, l1), Plane(b0, l0)};
            s.Add("14000000", '2', frame, fixtures::CornerItem(corners));
            double x1 = 1e18, y1 = 1e18, x2 = -1e18, y2 = -1e18;
            for (const P& p : frame) {
                x1 = std::min(x1, p.x), x2 = std::max(x2, p.x), y1 = std::min(y1, p.y),
                y2 = std::max(y2, p.y);
            }
            // Inside the frame's narrower extent, so that nothing sticks out of the trapezoid.
            const double ix1 = std::max(frame[0].x, frame[1].x) + 50,
                         ix2 = std::min(frame[2].x, frame[3].x) - 50;
            const double iy1 = std::max(frame[0].y, frame[3].y) + 50,
                         iy2 = std::min(frame[1].y, frame[2].y) - 50;
            auto inside = [&](const P& p) { return Inside(p, ix1, iy1, ix2, iy2); };
            auto lines = [&](const Line& l, const char* code2, char kind) {
                for (const Line& run : Clip(l, ix1, iy1, ix2, iy2)) s.Add(code2, kind, run);
            };

            // Vegetation and water first, then relief, roads, settlements and captions.
            Random local{uint32_t(1000 + row * 10 + col)};
            for (int i = 0; i < 9; ++i) {
                const P c = {local.Range(ix1 + 3000, ix2 - 3000), local.Range(iy1 + 3000, iy2 - 3000)};
                const Line forest = Blob(c, local.Range(1500, 3200), local);
                if (std::all_of(forest.begin(), forest.end(), inside)) s.Add("71100000", '3', forest);
            }
            {
                const P c = {local.Range(ix1 + 3000, ix2 - 3000), local.Range(iy1 + 3000, iy2 - 3000)};
                s.Add("72100000", '3', Blob(c, 1200, local));
            }
            for (const Line& run : Clip(terrain.river, ix1, iy1, ix2, iy2)) {
                s.Add("31140000", '2', run);
                const P mid = run[run.size() / 2];
                const Line lake = Blob({mid.x + 1800, mid.y - 1500}, 700, local, 10);
                if (std::all_of(lake.begin(), lake.end(), inside)) s.Add("31120000", '3', lake);
            }
            for (const Hill& k : terrain.hills) {
                if (!inside(k.c)) continue;
                const double top = terrain.Height(k.c.x, k.c.y);
                for (double level = std::ceil((top - k.height * 0.9) / 10) * 10; level < top; level += 10) {
                    const double frac = (level - (top - k.height)) / k.height;
                    if (frac <= 0.02 || frac >= 1) continue;
                    const double r = k.radius * std::sqrt(-std::log(frac));
                    Line ring;
                    for (int i = 0; i <= 48; ++i) {
                        const double a = 6.2831853 * i / 48;
                        ring.push_back({k.c.x + r * std::cos(a) * (1 + 0.08 * std::sin(2 * a)),
                                        k.c.y + r * std::sin(a) * (1 + 0.08 * std::cos(3 * a))});
                    }
                    if (!std::all_of(ring.begin(), ring.end(), inside)) continue;
                    s.Add(int(level) % 50 == 0 ? "22200000" : "22100000", '2', ring);
                }
                const std::string h = std::to_string(int(std::lround(top)));
                s.Add("21300000", '1', {k.c}, "4:" + h + "/");
                s.Add("91200000", '4', {{k.c.x + 250, k.c.y + 150}, {k.c.x + 900, k.c.y + 150}},
                      "9:" + h + "/");
            }
            if (!terrain.hills.empty() && inside(terrain.hills[0].c))
                s.Add("21100000", '1', {{terrain.hills[0].c.x - 400, terrain.hills[0].c.y - 300}});
            lines(railway, "62100000", '2');
            // Roads and bridges carry codes the road-graph tables admit, so that the
            // route dialog builds its graph from them.
            // Roads are cut on the frame itself, so the graph joins them across sheets.
            for (const Line* road : {&highway, &road2})
                for (const Line& run : ClipConvex(*road, frame)) s.Add("61230000", '2', run);
            lines(boundary, "81100000", '2');
            for (const Line* road : {&highway, &road2}) {
                P cross{}, dir{};
                if (Crossing(*road, terrain.river, cross, dir) && inside(cross))
                    s.Add("62311000", 'U',
                          {{cross.x - dir.x * 180, cross.y - dir.y * 180},
                           {cross.x + dir.x * 180, cross.y + dir.y * 180}});
            }
            for (const Place& pl : places) {
                if (!inside(pl.c)) continue;
                const Line block = Blob(pl.c, pl.size, local, 10);
                if (std::all_of(block.begin(), block.end(), inside)) s.Add("41100000", '3', block);
                s.Add("41200000", '1', {pl.c});
                s.Add("91100000", '4',
                      {{pl.c.x - 600, pl.c.y + pl.size + 200}, {pl.c.x + 900, pl.c.y + pl.size + 200}},
                      "9:" + Text(pl.name) + "/");
                // The local road leaves from the nearest point of a main road within 8 km, so
                // the settlement is reachable by road.
                const P h = NearestPoint(highway, pl.c), r = NearestPoint(road2, pl.c);
                const P join =
                    std::hypot(h.x - pl.c.x, h.y - pl.c.y) < std::hypot(r.x - pl.c.x, r.y - pl.c.y) ? h : r;
                Line local = std::hypot(join.x - pl.c.x, join.y - pl.c.y) < 8000 ? Line{join} : Line{};
                for (const P& p : Wavy({pl.c, {pl.c.x + 2500, pl.c.y - 1800}}, 150, 1500, 100))
                    local.push_back(p);
                for (const Line& run : ClipConvex(local, frame)) s.Add("61200000", '2', run);
                s.Add("44100000", '1', {{pl.c.x + 200, pl.c.y - 150}});
                s.Add("31420000", '1', {{pl.c.x - 250, pl.c.y + 100}});
            }
            out.objects += int(s.spec.Objects.size());
            if (specs.empty()) {
                // The first sheet also as a scanned raster map at 20 m a pixel, placed by its
                // world file (zone 6 of the axial meridian 33 degrees).
                out.raster = folder + "/" + fileBase + "_scan.tif";
                if (!WriteSheetRaster(s.spec, x1, y1, x2, y2, 20.0, 6, out.raster)) return out;
            }
            const fixtures::F20SSheetFiles files = fixtures::WriteF20SSheet(s.spec);
            out.sheets.push_back(files.Passport);
            out.nomenclature.push_back(name);
            specs.push_back(s.spec);
        }
    }
    out.regionPassport = folder + "/region.rag";
    fixtures::WriteRegionPassport(out.regionPassport, specs);

    // The relief matrix over the region, 100 m cells.
    MatrixFixture m;
    m.Ellipsoid = 1;
    m.Projection = 1;
    m.AxialMeridian = kAxialDeg * kDeg;
    const uint16_t columns = uint16_t(W / 100) + 1, rows = uint16_t(H / 100) + 1;
    m.SetGrid(rows, columns, 100, std::floor(X1), std::ceil(Y2));
    m.Fill([&](int r, int c) { return terrain.Height(m.X1 + c * 100.0, m.Y2 - r * 100.0); });
    out.matrix = folder + "/relief.mvr";
    if (!WriteMatrixFile(out.matrix, m)) return out;

    // The Shapefile import's tables, their ini key and a small layer to import.
    const ShapeDemo shape = WriteShapeDemo(base, set.iniPath);
    if (!shape.ok) return out;
    // The SXF import's code tables and their ini key.
    if (!WriteSxfDemo(base, set.iniPath)) return out;

    // The default user's settings remember the region: the open dialog starts at it.
    QDir().mkpath(QString::fromStdString(base + "/UnName"));
    QSettings settings(QString::fromStdString(base + "/UnName/SetParam.ini"), QSettings::IniFormat);
    if (!settings.contains("NameMap"))
        settings.setValue("NameMap", QString::fromStdString(out.regionPassport));
    if (!settings.contains("NameDirShape"))
        settings.setValue("NameDirShape", QFileInfo(QString::fromStdString(shape.layer)).absolutePath());
    settings.sync();
    if (settings.status() != QSettings::NoError) return out;
    // Every path above names this base folder. The program keeps this record of it
    // ("tervan_base.ini", key Base/Folder) and, started from a copy of the folder, moves
    // the paths into the copy before it reads any of them.
    QSettings record(QString::fromStdString(base + "/tervan_base.ini"), QSettings::IniFormat);
    record.setValue("Base/Folder", QString::fromStdString(base));
    record.sync();
    if (record.status() != QSettings::NoError) return out;
    out.ok = WriteFirstWorkspace(base, out);
    return out;
}
