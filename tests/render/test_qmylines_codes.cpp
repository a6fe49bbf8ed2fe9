// Code table, defaults and shading colours of the special line painter.

#include "render/qmylines.h"
#include "test_qmylines_recorder.h"

#include <gtest/gtest.h>

namespace test_qmylines_codes_cases {

using namespace qmylinestest;

namespace {

int SubtypeOf(const QMyLines& lines) {
    switch (lines.category) {
    case 0: return lines.polylineSubtype;
    case 1:
    case 2: return lines.segmentSubtype;
    case 3: return lines.figureSubtype;
    case 4: return lines.chainSubtype;
    default: return QMyLines::kNoSubtype;
    }
}

struct CodeCase {
    int code;
    int category;
    int subtype;
};

const CodeCase kCodeCases[] = {
    // Band lines; 311 and 320 are out of code order.
    {270, 0, 0}, {271, 0, 1}, {280, 0, 2}, {281, 0, 3}, {290, 0, 4}, {291, 0, 5},
    {300, 0, 6}, {301, 0, 7}, {310, 0, 8}, {311, 0, 10}, {320, 0, 9},
    // First-segment codes among the segment codes 330 to 350.
    {330, 2, 0}, {340, 1, 1}, {341, 2, 2}, {342, 2, 3}, {343, 1, 4}, {344, 2, 5},
    {345, 2, 6}, {350, 2, 7},
    // 360 to 364 are every-segment codes.
    {360, 1, 8}, {361, 1, 9}, {362, 1, 10}, {363, 1, 11}, {364, 1, 12},
    {370, 1, 13}, {371, 1, 14}, {381, 1, 15}, {382, 1, 16}, {383, 1, 17},
    {390, 1, 18}, {391, 1, 19}, {395, 1, 23}, {399, 1, 27},
    {400, 1, 28}, {403, 1, 31}, {410, 1, 32}, {415, 1, 37}, {419, 1, 41}, {500, 1, 42},
    // Figures; 692 and 695 swap their subtypes.
    {640, 3, 0}, {650, 3, 1}, {660, 3, 2}, {670, 3, 3}, {673, 3, 6}, {676, 3, 9},
    {680, 3, 10}, {685, 3, 15}, {690, 3, 16}, {691, 3, 17}, {692, 3, 19}, {695, 3, 18},
    {701, 3, 25}, {702, 3, 26}, {703, 3, 27}, {711, 3, 20}, {712, 3, 21}, {713, 3, 22},
    {720, 3, 23}, {721, 3, 24},
    // Point chains.
    {770, 4, 0}, {780, 4, 1}, {781, 4, 2}, {782, 4, 3},
};

TEST(QMyLinesCodes, CodesMapToCategoryAndSubtype) {
    QMyLines lines;
    for (const CodeCase& c : kCodeCases) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(lines.SetLineType(c.code));
        EXPECT_EQ(lines.category, c.category);
        EXPECT_EQ(SubtypeOf(lines), c.subtype);
    }
}

TEST(QMyLinesCodes, CodesOutsideTheRangesAreRefusedAndChangeNothing) {
    const int refused[] = {-1, 0, 269, 351, 355, 359, 365, 369, 631, 639, 741, 749, 861, 100000};
    QMyLines lines;
    ASSERT_TRUE(lines.SetLineType(713));
    lines.polylineSubtype = 4;
    lines.segmentSubtype = 14;
    lines.chainSubtype = 2;
    for (int code : refused) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(lines.SetLineType(code));
        EXPECT_EQ(lines.category, 3);
        EXPECT_EQ(lines.figureSubtype, 22);
        EXPECT_EQ(lines.polylineSubtype, 4);
        EXPECT_EQ(lines.segmentSubtype, 14);
        EXPECT_EQ(lines.chainSubtype, 2);
    }
}

TEST(QMyLinesCodes, CodesWithoutARowSetOnlyTheCategory) {
    struct Case {
        int first;     // a code with a row of its own
        int rowless;   // a code of the same kind without one
        int category;  // category of the rowless code
        int subtype;   // kept from the first code
    };
    const Case cases[] = {
        {290, 329, 0, 4}, {340, 331, 1, 1}, {500, 630, 1, 42}, {371, 600, 1, 14},
        {701, 740, 3, 25}, {640, 741 - 1, 3, 0}, {781, 750, 4, 2}, {782, 860, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowless);
        QMyLines lines;
        ASSERT_TRUE(lines.SetLineType(c.first));
        EXPECT_TRUE(lines.SetLineType(c.rowless));
        EXPECT_EQ(lines.category, c.category);
        EXPECT_EQ(SubtypeOf(lines), c.subtype);
    }
}

TEST(QMyLinesCodes, FreshObjectHasDefaultsAndNoSubtypes) {
    const QMyLines lines;
    EXPECT_EQ(lines.Radius1, 8);
    EXPECT_EQ(lines.ArrowLenght, 10);
    EXPECT_EQ(lines.ArrowWidth, 8);
    EXPECT_EQ(lines.LineThicknDop, 2);
    EXPECT_EQ(lines.ThicknPodtush, 5);
    EXPECT_EQ(lines.HShtrix1, 5);
    // The renderer's dash values differ from the preview's option defaults (5, 3, 3).
    EXPECT_EQ(lines.DShtrix1, 3);
    EXPECT_EQ(lines.HShtrix2, 8);
    EXPECT_EQ(lines.DShtrix2, 5);
    EXPECT_EQ(lines.CountPunct, 3);
    EXPECT_EQ(lines.lastAngle, 0);
    EXPECT_EQ(lines.category, QMyLines::kNoCategory);
    EXPECT_EQ(lines.polylineSubtype, QMyLines::kNoSubtype);
    EXPECT_EQ(lines.segmentSubtype, QMyLines::kNoSubtype);
    EXPECT_EQ(lines.figureSubtype, QMyLines::kNoSubtype);
    EXPECT_EQ(lines.chainSubtype, QMyLines::kNoSubtype);
    EXPECT_EQ(lines.parent(), nullptr);
}

// A rowless code on a fresh object has no subtype to fall back on: it draws nothing,
// while after a coded line it draws that line's shape.
TEST(QMyLinesCodes, RowlessCodeDrawsNothingFreshAndThePreviousShapeAfterwards) {
    const QVector<QPointF> points = {{10, 10}, {60, 10}, {60, 60}};
    for (int code : {329, 630, 740, 860}) {
        SCOPED_TRACE(code);
        QMyLines fresh;
        bool drawn = false;
        auto device = Record(fresh, {points, code}, &drawn);
        EXPECT_TRUE(drawn);
        EXPECT_TRUE(device->Calls().empty());
    }
    struct Pair {
        int first, rowless;
    };
    for (const Pair& pair : {Pair{270, 329}, Pair{371, 630}, Pair{711, 740}, Pair{780, 860}}) {
        SCOPED_TRACE(pair.rowless);
        QMyLines reference, lines;
        const size_t expected = Record(reference, {points, pair.first})->Calls().size();
        Record(lines, {points, pair.first});
        EXPECT_GT(expected, 0u);
        EXPECT_EQ(Record(lines, {points, pair.rowless})->Calls().size(), expected);
    }
}

TEST(QMyLinesCodes, RefusedCodeAndMissingPainterDrawNothing) {
    QMyLines lines;
    bool drawn = true;
    auto device = Record(lines, {{{0, 0}, {50, 0}}, 355}, &drawn);
    EXPECT_FALSE(drawn);
    EXPECT_TRUE(device->Calls().empty());
    EXPECT_FALSE(lines.Draw(nullptr, {{0, 0}, {50, 0}}, 371, Qt::red, 0, 1, 1));
}

TEST(QMyLinesCodes, ShadeColorTable) {
    const QRgb table[16] = {qRgb(0, 0, 0),       qRgb(0, 0, 160),   qRgb(0, 200, 0),
                            qRgb(0, 255, 255),   qRgb(158, 0, 0),   qRgb(128, 0, 128),
                            qRgb(128, 64, 0),    qRgb(192, 192, 192), qRgb(128, 128, 128),
                            qRgb(0, 0, 250),     qRgb(0, 255, 0),   qRgb(255, 120, 0),
                            qRgb(255, 0, 0),     qRgb(255, 0, 255), qRgb(255, 255, 0),
                            qRgb(255, 255, 255)};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QMyLines::ShadeColor(i).rgb(), table[i]);
        EXPECT_EQ(QMyLines::ShadeColor(i, 155).alpha(), 155);
    }
}

// The shading index comes from a whole style byte: indices past the 16 entries give a
// defined colour instead of reading beyond the table.
TEST(QMyLinesCodes, ShadeIndexOutsideTheTableGivesBlack) {
    for (int index : {16, 17, 100, 255, 256, -1, -1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(QMyLines::ShadeColor(index, 200), QColor(0, 0, 0, 200));
    }
    // Drawn: a wide line shaded with index 200 strokes its shading in black.
    QMyLines lines;
    auto device = Record(lines, {{{10, 10}, {90, 10}}, 410, Qt::blue, 200});
    bool sawShading = false;
    for (const PaintCall& call : device->OfKind(PaintCall::IntLine))
        if (call.pen.color() == QColor(0, 0, 0, 155)) sawShading = true;
    EXPECT_TRUE(sawShading);
}

}  // namespace

}  // namespace test_qmylines_codes_cases
