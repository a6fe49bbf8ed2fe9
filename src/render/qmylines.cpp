/*
 * Turns a numeric line code into a drawing category and subtype, then walks the points and hands
 * them to the routine of that category. SetLineType stores its answer in the object's fields, and
 * Draw reads them straight afterwards, so the two share state rather than passing a result. That
 * state, like lastAngle, outlives the call. The frame helpers at the end place a shape's local
 * axes on a segment, starting from the transform held in base_.
 */
#include "render/qmylines.h"

#include "render/specialdrawing.h"

#include <QPainter>

using namespace speciallines;

namespace {

struct Rgb {
    int r, g, b;
};

// Shading colours by the shading index of an object's style; entry 0 means no shading.
constexpr Rgb kShadeColors[QMyLines::kShadeColorCount] = {
    {0, 0, 0},     {0, 0, 160},     {0, 200, 0},   {0, 255, 255},
    {158, 0, 0},   {128, 0, 128},   {128, 64, 0},  {192, 192, 192},
    {128, 128, 128}, {0, 0, 250},   {0, 255, 0},   {255, 120, 0},
    {255, 0, 0},   {255, 0, 255},   {255, 255, 0}, {255, 255, 255},
};

// Subtypes count separately for each subtype field: 0 is one shape for code 270 and another for
// 640.
struct CodeRow {
    int code;
    int subtype;
};

constexpr CodeRow kPolylineRows[] = {{270, 0}, {271, 1}, {280, 2}, {281, 3},  {290, 4}, {291, 5},
                                     {300, 6}, {301, 7}, {310, 8}, {311, 10}, {320, 9}};

// Codes of the first-segment category among 330 to 350.
constexpr CodeRow kFirstSegmentRows[] = {{330, 0}, {341, 2}, {342, 3}, {344, 5}, {345, 6}, {350, 7}};
// Shares one numbering with the first-segment rows, because both categories end in
// DrawSegmentShape; 340 gives 1 here and 341 gives 2 there.
constexpr CodeRow kSegmentRows[] = {{340, 1},  {343, 4},  {370, 13}, {371, 14},
                                    {381, 15}, {382, 16}, {383, 17}, {500, 42}};

constexpr CodeRow kFigureRows[] = {{640, 0},  {650, 1},  {660, 2},  {690, 16}, {691, 17},
                                   {692, 19}, {695, 18}, {701, 25}, {702, 26}, {703, 27},
                                   {711, 20}, {712, 21}, {713, 22}, {720, 23}, {721, 24}};

constexpr CodeRow kChainRows[] = {{770, 0}, {780, 1}, {781, 2}, {782, 3}};

// On a miss subtype is left untouched, so the caller's field keeps its earlier value, kNoSubtype
// on a fresh object.
template <size_t N>
bool FindRow(const CodeRow (&rows)[N], int code, int& subtype) {
    for (const CodeRow& row : rows) {
        if (row.code == code) {
            subtype = row.subtype;
            return true;
        }
    }
    return false;
}

}  // namespace

QMyLines::QMyLines() : QObject(nullptr) {}

QMyLines::~QMyLines() = default;

QColor QMyLines::ShadeColor(int index, int alpha) {
    const Rgb& c = (index >= 0 && index < kShadeColorCount) ? kShadeColors[index] : kShadeColors[0];
    return QColor(c.r, c.g, c.b, alpha);
}

bool QMyLines::SetLineType(int code) {
    if (code >= 270 && code <= 329) {
        category = 0;
        FindRow(kPolylineRows, code, polylineSubtype);
        return true;
    }
    if (code >= 360 && code <= 364) {
        category = 1;
        segmentSubtype = 8 + (code - 360);
        return true;
    }
    if ((code >= 330 && code <= 350) || (code >= 370 && code <= 630)) {
        // The first-segment table is tried first, and a hit there settles category 2. Otherwise
        // the single rows are tried, then the consecutive runs: 412 has no row and gives 32 + 2 =
        // 34.
        category = FindRow(kFirstSegmentRows, code, segmentSubtype) ? 2 : 1;
        if (category == 1 && !FindRow(kSegmentRows, code, segmentSubtype)) {
            if (code >= 390 && code <= 399)
                segmentSubtype = 18 + (code - 390);
            else if (code >= 400 && code <= 403)
                segmentSubtype = 28 + (code - 400);
            else if (code >= 410 && code <= 419)
                segmentSubtype = 32 + (code - 410);
        }
        return true;
    }
    if (code >= 640 && code <= 740) {
        category = 3;
        if (code >= 670 && code <= 676) {
            figureSubtype = 3 + (code - 670);
        } else if (code >= 680 && code <= 685) {
            figureSubtype = 10 + (code - 680);
        } else {
            FindRow(kFigureRows, code, figureSubtype);
        }
        return true;
    }
    if (code >= 750 && code <= 860) {
        category = 4;
        FindRow(kChainRows, code, chainSubtype);
        return true;
    }
    return false;
}

bool QMyLines::Draw(QPainter* painter, QVector<QPointF> points, int code, QColor color, int shade,
                    double size, double scale) {
    // Both tests come before save(), so the early return leaves no unmatched save on the painter's
    // stack.
    if (painter == nullptr || !SetLineType(code)) return false;
    const int n = points.size();
    painter->save();
    switch (category) {
    case 0:
        DrawBandLine(painter, points, polylineSubtype, color, shade, size >= 3 ? 3 : 2, scale);
        break;
    case 1:
        if (n == 1) {
            lastAngle = 90;
        } else if (n >= 2) {
            // The start call and, for a single segment, an extra end call: the first
            // segment is drawn more than once on purpose (hooks and heads of the ends).
            DrawSegmentShape(painter, points[0], points[1], 0, segmentSubtype, color, shade, size,
                             1, scale);
            if (n == 2)
                DrawSegmentShape(painter, points[0], points[1], 0, segmentSubtype, color, shade,
                                 size, 2, scale);
            // The phase starts at 0 here because the results of the calls above are dropped. With
            // two points the one segment is drawn with flags 1, 2 and 2; with three points the
            // flags run 1, 0, 2.
            double phase = 0;
            for (int i = 1; i < n; ++i) {
                phase = DrawSegmentShape(painter, points[i - 1], points[i], phase, segmentSubtype,
                                         color, shade, size, i == n - 1 ? 2 : 0, scale);
            }
        }
        break;
    case 2:
        if (n == 1) {
            lastAngle = 90;
            // A lone point is passed as both ends, giving a segment of zero length.
            DrawSegmentShape(painter, points[0], points[0], 0, segmentSubtype, color, shade, size,
                             0, scale);
        } else if (n >= 2) {
            DrawSegmentShape(painter, points[0], points[1], 0, segmentSubtype, color, shade, size,
                             0, scale);
        }
        break;
    case 3:
        if (n >= 2) {
            const double u = size * scale;
            // Runs for three points as well, with n telling it how many there are; points after
            // the third are not used.
            DrawFigure2(painter, points[0], points[1], n, color, shade, u);
            if (n > 2) DrawFigure3(painter, points[0], points[1], points[2], color, shade, u);
        }
        break;
    case 4:
        for (int i = 1; i < n; ++i) DrawChainSegment(painter, points[i - 1], points[i], color, size);
        break;
    default:
        break;
    }
    painter->restore();
    return true;
}

// Replaces the transform instead of multiplying into it, so successive frames do not add up.
void QMyLines::ResetFrame(QPainter* p) const { p->setWorldTransform(base_); }

// For a segment running right, Direction is 0 and the turn is 90 degrees clockwise on screen,
// which points +y left, back to a.
void QMyLines::SegmentFrame(QPainter* p, QPointF a, QPointF b) const {
    ResetFrame(p);
    p->translate(b);
    p->rotate(90.0 - Direction(a, b));
}

// The angle is negated because Direction grows anticlockwise while rotate() turns clockwise with y
// pointing down.
void QMyLines::TravelFrame(QPainter* p, QPointF a, QPointF b) const {
    ResetFrame(p);
    p->translate(b);
    p->rotate(-Direction(a, b));
}

void QMyLines::ReverseFrame(QPainter* p, QPointF a, QPointF b) const {
    ResetFrame(p);
    p->translate(a);
    p->rotate(180.0 - Direction(a, b));
}
