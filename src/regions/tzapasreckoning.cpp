/*
 * Turns a drawn outline into the map sheets that cover it and the copies to be stocked, and writes
 * the result as an HTML table. FinishReg drives one region: it completes the shape, converts it to
 * geodetic coordinates, draws it when there is a virtual map, and passes it on to be counted.
 * Sheet needs, the region count and the grand totals carry over from region to region, so the
 * order of regions affects the counts. The report text only grows: heading before the first
 * region, one block per region, and a closing part for a negative part number.
 */
#include "regions/tzapasreckoning.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

#include "geodesy/formatnomenclature.h"
#include "mapbound/tsheetcover.h"
#include "editengine/polyline.h"
#include "model/cp1251.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "model/tviewtransform.h"

namespace {

// Texts are looked up under the context "QEnterReg"; under another context name the existing
// translations would no longer be found.
QString tr(const char* text) { return QCoreApplication::translate("QEnterReg", text); }

constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegPerRadDirection = 57.295780490442965;

}  // namespace

TZapasReckoning::TZapasReckoning() {
    // Copies of each sheet a stock at 100 % holds, by row (1:50 000 to 1:1 000 000, then
    // the coordinate catalogues): the large scales are worn out fastest.
    NormZapas = {10.0, 8.0, 6.0, 4.0, 2.0, 2.0};
    RowTitles = {tr("1:50 000"), tr("1:100 000"), tr("1:200 000"), tr("1:500 000"), tr("1:1 000 000")};
}

// Scales the norms by the factor and shows the results in the table: 0.5 gives needs of 5, 4, 3,
// 2, 1 and 1. The percent is stored and shown as given, not derived from the factor.
void TZapasReckoning::Preset(int percent, double factor, int color) {
    for (int r = 0; r < kRows; ++r) {
        Percent[r] = percent;
        Need[r] = NormZapas[r] * factor;
        Table[r][0] = QString::number(Need[r]);
        Table[r][1] = QString::number(percent);
    }
    ColorReg = color;
}

// Finds the partner of an edited cell by proportion to the stored need and percent. With 10 copies
// at 100 %, typing 5 in column 0 gives 50, and typing 50 in column 1 gives 5. The stored pair is
// left alone, so it stays the basis for the next edit.
bool TZapasReckoning::ChangeText(int row, int column, const QString& text, QString& other) const {
    if (row < 0 || row >= kRows) return false;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Without a proportion (a zero anywhere) the other cell keeps its text.
    if (!ok || value == 0.0 || Need[row] == 0.0 || Percent[row] == 0.0) return false;
    if (column == 0)
        other = QString::number(Percent[row] / (Need[row] / value));
    else if (column == 1)
        other = QString::number(Need[row] / (Percent[row] / value));
    else
        return false;
    return true;
}

// Angle of a vector in degrees, growing from the x axis towards the y axis. atan covers only half
// a turn, so the signs pick the quadrant: (-1, -1) gives 45 + 180 = 225 and (1, -1) gives -45 +
// 360 = 315. A zero vector answers -1.
double TZapasReckoning::Direction(double dx, double dy) {
    if (dx != 0.0) {
        double a = std::atan(dy / dx) * kDegPerRadDirection;
        if (dx < 0)
            a += 180.0;
        else if (dy < 0)
            a += 360.0;
        return a;
    }
    if (dy > 0) return 90.0;
    if (dy < 0) return 270.0;
    return -1.0;
}

// Angle at v between the two legs, brought into 0 to 360. For (0,0), (1,0), (1,1) the directions
// are 0 and 90, giving 90; with (1,-1) as the last point they are 0 and 270, and -90 becomes 270.
double TZapasReckoning::TurnAngle(const Point& a, const Point& v, const Point& b) {
    const double a1 = Direction(v.first - a.first, v.second - a.second);
    const double a2 = Direction(b.first - v.first, b.second - v.second);
    double t = 180.0 - (a2 - a1);
    if (t < 0) t += 360.0;
    if (t > 360) t -= 360.0;
    return t;
}

// Modes 1 and 2 build a closed circle or sector around the first point, with the second point
// setting the radius. Too few points give an empty outline, which FinishReg refuses; other modes
// return the points unchanged.
std::vector<TZapasReckoning::Point> TZapasReckoning::BuildShapeOutline(const std::vector<Point>& points, int mode) {
    if (mode == 1 && points.size() < 2) return {};
    if (mode == 2 && points.size() < 3) return {};
    if (mode != 1 && mode != 2) return points;
    const Point p0 = points[0], p1 = points[1];
    const double r = std::hypot(p1.first - p0.first, p1.second - p0.second);
    std::vector<Point> out;
    auto arcPoint = [&](double deg) {
        return Point(p0.first + r * std::cos(deg * kTwoPi / 360.0), p0.second + r * std::sin(deg * kTwoPi / 360.0));
    };
    if (mode == 1) {
        for (int i = 359; i >= 0; --i) out.push_back(arcPoint(i));
    } else {
        const double a = Direction(p1.first - p0.first, p1.second - p0.second);
        // The arc runs towards falling angles from the second point to the direction of the third,
        // whose distance is not used. With directions 90 and 0, d is 90 and the arc covers a
        // quarter; with 0 and 90, d is 270 and it goes the long way round.
        const double d = TurnAngle(p1, p0, points[2]);
        out.push_back(p0);
        out.push_back(p1);
        const int from = int(a) - 1;
        const int to = int(a - d + 0.5);
        for (int i = from; i >= to; --i) out.push_back(arcPoint(i));
        out.push_back(arcPoint(a - d));
    }
    out.push_back(out.front());
    return out;
}

bool TZapasReckoning::FinishReg(const std::vector<Point>& scenePoints, const TParamMap& mainMap) {
    std::vector<Point> points = ModeReg > 0 ? BuildShapeOutline(scenePoints, ModeReg) : scenePoints;
    // A closed triangle has four points, its first one repeated. Stopping here leaves the map, the
    // counts and the report untouched.
    if (points.size() <= 3) return false;
    const TViewTransform transform(mainMap);
    std::vector<Point> geo;
    geo.reserve(points.size());
    for (const Point& p : points) {
        double b = 0, l = 0;
        transform.ScreenToGeo(p.first, p.second, &b, &l);
        geo.emplace_back(b, l);
    }
    // The object gets the scene points, not the geodetic ones, because it converts them with the
    // virtual map's own parameters. Without that map the sheets are still counted.
    if (MapVirt) CreateRegionObject(points);
    CalcZapasTK(geo);
    return true;
}

TVObj* TZapasReckoning::CreateRegionObject(std::vector<Point> points) {
    if (!MapVirt || !MapVirt->Param || points.empty()) return nullptr;
    TPlane* plane = MapVirt->FindPlaneByCode("9T000000");
    if (!plane) plane = MapVirt->GetOrAddPlane("9T000000", ToCp1251(tr("Районы накопления")), false);
    if (!plane) return nullptr;
    const TViewTransform transform(*MapVirt->Param, MapVirt->Frame);
    std::vector<double> xy;
    xy.reserve(points.size() * 2);
    for (const Point& p : points) {
        double x = 0, y = 0;
        transform.ScreenToMap(p.first, p.second, &x, &y);
        xy.push_back(x);
        xy.push_back(y);
    }
    auto* obj = static_cast<TVObj*>(plane->Insert(new TVObj(), -1));
    if (!obj) return nullptr;
    obj->Code = "94400000";
    obj->Kind = kKindArea;
    obj->FontName = ToCp1251(tr("Район накопления"));
    // Two doubles per point: a circle of 361 points takes 5776 bytes.
    const int bytes = int(xy.size() * sizeof(double));
    obj->MetricLength = uint32_t(bytes);
    obj->SetSignStyle(uint8_t(ColorReg), 10, 0, 2);
    obj->Style.LibraryKind = 2;  // drawn as a line
    // The bounds must be set before the plane is extended by them below.
    SetObjBoundsFromPoints(xy.data(), int(xy.size()), obj);
    if (plane->MaxMetric < bytes) plane->MaxMetric = bytes;
    obj->Visible = 1;
    obj->WriteNew(xy.data(), bytes, std::string(), 0);
    plane->ExtendBounds(obj->Bounds, true);
    return obj;
}

void TZapasReckoning::CalcZapasTK(const std::vector<Point>& geo) {
    // The sheet list and the counts belong to one region and start afresh; SheetNeed is kept so
    // that later regions see what earlier ones asked for.
    SheetsByScale.clear();
    std::vector<TCoverPoint> outline;
    outline.reserve(geo.size());
    for (const Point& p : geo) {
        TCoverPoint c;
        // Outline points go to the cover in arc seconds: latitude is capped at 84 degrees
        // (302400), and longitude above 360 degrees (1296000) is brought back, so 370 becomes 10.
        c.Lat = std::min(p.first * 57.29577951308238 * 3600.0, 302400.0);
        c.Lon = p.second * 57.29577951308238 * 3600.0;
        while (c.Lon > 1296000.0) c.Lon -= 1296000.0;
        outline.push_back(c);
    }
    CountNom.fill(0);
    TSheetCover cover;
    for (int row = 0; row < kScaleRows; ++row) {
        const int key = KeyOfRow(row);
        const int scale = kScales[row];
        cover.Codes.clear();
        cover.CoverRegion(outline, scale);
        // The need is read from the table's text and rounded: "7.6" gives 8, and a text that is no
        // number gives 0.
        const int h = int(Table[row][0].toFloat() + 0.5f);
        int counted = 0;
        for (const std::string& code : cover.Codes) {
            const QString name = FormatNomenclature(scale, QString::fromLatin1(code.data(), int(code.size())));
            // A sheet already recorded counts again only if more copies are asked now. With 10
            // recorded, a need of 8 skips it, while 12 raises the record to 12 and counts it.
            const auto known = SheetNeed.find(name);
            if (known == SheetNeed.end()) {
                SheetNeed[name] = h;
            } else if (known->second < h) {
                Need[row] = h - known->second;
                known->second = h;
            } else {
                continue;
            }
            SheetsByScale.emplace(key, name);
            ++counted;
        }
        CountNom[row] = counted;
    }
    // The heading must precede the first region's block, and the count is raised before the block
    // is written so that regions are numbered from 1.
    if (RegionCount == 0) WriteZapasReport(0);
    ++RegionCount;
    for (int row = 0; row < kScaleRows; ++row) {
        TotalReg[row] = int(Need[row]) * CountNom[row];
        TotalAll[row] += TotalReg[row];
    }
    // The catalogues have no sheet count to multiply by, so their need is the total itself.
    TotalReg[5] = int(Need[5]);
    TotalAll[5] += TotalReg[5];
    WriteZapasReport(RegionCount);
}

void TZapasReckoning::WriteZapasReport(int part) {
    QString& out = ReportText;
    auto line = [&out](const QString& text) { out += text + '\n'; };
    auto cell = [&](const QString& text) {
        line("<td>");
        line(text);
        line("</td>");
    };
    if (part == 0) {
        for (const char* t : {"<html>", "<body>", "<header>", "<h1 align=center style=color:Black>"}) line(t);
        line(tr("Расчет запаса топографических карт"));
        for (const char* t : {"</h1>", "</header>", "<table border=1 width=100% cellpadding=5>", "<tr>", "<td rowspan=2>"})
            line(t);
        line(tr("Расчетные показатели"));
        line("</td>");
        line("<th colspan=5>");
        line(tr("Карты масштабов"));
        line("</th>");
        line("<td rowspan=2>");
        line(tr("Каталоги координат"));
        line("</td>");
        line("</tr>");
        line("<tr>");
        for (int row = 0; row < kScaleRows; ++row) cell(RowTitles[row]);
        line("</tr>");
        return;
    }
    if (part < 0) {
        line("<tr>");
        cell(tr("ИТОГО( тыс. экз.)"));
        for (int c = 0; c < kRows; ++c) cell(QString::number(TotalAll[c]));
        for (const char* t : {"</tr>", "</table>", "</body>", "</html>"}) line(t);
        return;
    }
    line("<tr>");
    // Seven columns: the row label, five scales and the catalogues.
    line("<th colspan=7>");
    line(tr("Район № ") + QString::number(part) + " (" + QString::number(int(Percent[0])) + "%)");
    line("</th>");
    line("</tr>");
    line("<tr>");
    cell(tr("Потребность( экз.)"));
    for (int row = 0; row < kScaleRows; ++row) cell(QString::number(Need[row]));
    cell(Table[5][0]);
    line("</tr>");
    line("<tr>");
    cell(tr("Количество номенклатур"));
    for (int row = 0; row < kScaleRows; ++row) cell(QString::number(CountNom[row]));
    cell("0");
    line("</tr>");
    // The 1:50 000 count sets the rows: a first row, then one more per further sheet of
    // that scale (the finest scale has the most sheets wherever every scale asks alike).
    const int rows = CountNom[0];
    // Names are taken out of a copy, so the region's own list survives the report.
    std::multimap<int, QString> left = SheetsByScale;
    auto takeLast = [&left](int key) {
        auto range = left.equal_range(key);
        if (range.first == range.second) return QString();
        // Equal keys keep their insertion order, so the names come out last added first; a scale
        // that has run out gives empty cells.
        auto last = std::prev(range.second);
        QString name = last->second;
        left.erase(last);
        return name;
    };
    for (int r = 0; r < std::max(rows, 1); ++r) {
        line("<tr>");
        if (r == 0) {
            line("<td rowspan=" + QString::number(rows) + ">");
            line(tr("Номенклатуры"));
            line("</td>");
        }
        for (int key = 5; key >= 1; --key) cell(takeLast(key));
        // The catalogues have no sheet names; the empty cell keeps the row at full width.
        cell(QString());
        line("</tr>");
    }
    line("<tr>");
    cell(tr("Всего( тыс. экз.)"));
    for (int c = 0; c < kRows; ++c) cell(QString::number(TotalReg[c]));
    line("</tr>");
}
