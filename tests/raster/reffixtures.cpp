/*
 * Makes reference-point blocks from short point lists and turns whole sets of file sections into
 * bytes. Tests fill an ItcParts by hand, or from what a QCoor_Pr has read, and BuildItc joins the
 * sections in file order: block, triangles, fit points, bands with their lists, cubic trailer.
 * Nothing is checked on the way, so the counts inside the block must be set to agree with the
 * vectors when a sound file is wanted.
 */
#include "reffixtures.h"

#include <QFile>
#include <stdexcept>

#include "raster/qcoor_pr.h"

TRepPointBlock MakeBlock(char imageKind, char geoFlag, int32_t degree, const std::vector<RefPoint>& points,
                         int16_t framePoints) {
    TRepPointBlock b{};
    for (size_t i = 0; i < points.size() && i < static_cast<size_t>(kRefMaxPoints); ++i) {
        b.SrcX[i] = points[i].sx;
        b.SrcY[i] = points[i].sy;
        b.DstX[i] = points[i].dx;
        b.DstY[i] = points[i].dy;
    }
    b.PointCount = static_cast<int32_t>(points.size());
    b.Degree = degree;
    // The block holds the meridian in radians.
    b.AxialMeridian = 27.0 / kRefDegPerRad;
    b.Resolution = imageKind == 'R' ? 70.0 : 30.0;
    b.Direction = '1';
    b.GeoFlag = geoFlag;
    b.OuterField = '1';
    b.ImageKind = imageKind;
    // Only an 'R' block separates frame corners from control points; for other kinds every point
    // counts as frame.
    b.FramePointCount = imageKind == 'R' ? framePoints : static_cast<int16_t>(points.size());
    return b;
}

TRepPointBlock RasterExampleBlock() {
    return MakeBlock('R', '1', 1,
                     {
                         {0, 0, 27.0, 54.166666667},
                         {1000, 0, 27.25, 54.166666667},
                         {1000, 800, 27.25, 54.0},
                         {0, 800, 27.0, 54.0},
                         {250, 200, 27.062512345, 54.125003210},
                         {700, 550, 27.174987654, 54.052079876},
                     },
                     4);
}

std::vector<unsigned char> ReadBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened looks the same as an empty one.
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = f.readAll();
    return {all.begin(), all.end()};
}

void WriteBytes(const QString& path, const std::vector<unsigned char>& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write fixture");
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

namespace {

void AppendInt32(std::vector<unsigned char>& out, int32_t v) {
    unsigned char b[4];
    PutInt32LE(b, v);
    out.insert(out.end(), b, b + 4);
}

void AppendDouble(std::vector<unsigned char>& out, double v) {
    unsigned char b[8];
    PutDoubleLE(b, v);
    out.insert(out.end(), b, b + 8);
}

}  // namespace

std::vector<unsigned char> BuildItc(const ItcParts& p) {
    std::vector<unsigned char> out(kRefBlockSize);
    EncodeRepPointBlock(p.block, out.data());
    for (int32_t v : p.triangles) AppendInt32(out, v);
    for (double v : p.fitPoints) AppendDouble(out, v);
    for (size_t j = 0; j < p.bands.size(); ++j) {
        unsigned char b[kRefBandSize];
        EncodeRefBand(p.bands[j], b);
        out.insert(out.end(), b, b + kRefBandSize);
        // Each list follows its own band directly; a test may pass fewer lists than bands, and the
        // missing ones are left out.
        if (j < p.lists.size()) {
            for (int32_t v : p.lists[j]) AppendInt32(out, v);
        }
    }
    for (double v : p.cubic) AppendDouble(out, v);
    return out;
}

ItcParts SmallValidParts() {
    ItcParts p;
    p.block = MakeBlock('S', '0', 1, {{0, 0, 0, 0}, {10, 0, 10, 0}, {0, 10, 0, 10}});
    p.block.Scale[0] = p.block.Scale[1] = p.block.Scale[2] = p.block.Scale[3] = 1.0;
    // X = u, Y = v: t1 is v, t2 is u.
    p.block.CoefLin[2] = 1.0;
    // Terms run 1, v, u, with X in entries 0 to 2 and Y in 3 to 5; centre 0 and scale 1 then map
    // (3, 7) to (3, 7).
    p.block.CoefLin[4] = 1.0;
    p.block.TriangleCount = 1;
    p.block.BandCount = 1;
    p.triangles = {0, 2, 1};
    p.fitPoints = {0, 0, 10, 0, 0, 10};
    p.bands = {TRefBand{0.0, 10.0, 1}};
    p.lists = {{0}};
    p.cubic.assign(kRefCubicCount, 0.0);
    return p;
}

std::vector<unsigned char> SerializeRead(const QCoor_Pr& coor) {
    ItcParts p;
    p.block = *coor.Block();
    p.triangles = coor.Triangles();
    p.fitPoints = coor.FitPoints();
    p.bands = coor.Bands();
    p.lists = coor.BandLists();
    // Without cubic coefficients the vector stays empty and BuildItc writes no trailer.
    if (coor.Cubic() != nullptr) p.cubic.assign(coor.Cubic(), coor.Cubic() + kRefCubicCount);
    return BuildItc(p);
}
