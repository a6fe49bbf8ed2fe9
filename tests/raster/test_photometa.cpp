// The photo metadata readers: ".Meta" tie points and resolution, DIMAP frame vertices with
// their datum, over text held in memory and over files.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geodesy/geodetic.h"
#include "raster/photometa.h"
#include "raster/trepointblock.h"

namespace test_photometa_cases {

namespace {

// The state a reader starts from. The resolution of 30 is a marker: finding it afterwards means
// that the reader left the field alone.
TPhotoMetaState StateWithCurrent(double x, double y, double lat, double lon) {
    TPhotoMetaState s;
    s.current = {x, y, lat, lon};
    s.resolution = 30.0;
    return s;
}

// Runs the .Meta reader over text in memory. The state is passed by value, so the caller's copy
// stays as the starting point.
TPhotoMetaState ReadMeta(const std::string& text, TPhotoMetaState s = StateWithCurrent(1, 2, 3, 4)) {
    QByteArray bytes(text.data(), qsizetype(text.size()));
    // QBuffer keeps a pointer to the byte array and does not own it, so `bytes` must outlive the
    // buffer.
    QBuffer buffer(&bytes);
    // Opened without the Text flag, so a "\r\n" in a case reaches the reader unchanged, and the
    // reader has to cope with the carriage return.
    buffer.open(QIODevice::ReadOnly);
    ReadMetaText(buffer, s);
    return s;
}

// Takes x, y, latitude, longitude, the field order of TPhotoMetaRow. DIMAP vertices list longitude
// first and row before column, so callers have to reorder them.
void ExpectRow(const TPhotoMetaRow& r, double x, double y, double lat, double lon) {
    EXPECT_DOUBLE_EQ(r.x, x);
    EXPECT_DOUBLE_EQ(r.y, y);
    EXPECT_DOUBLE_EQ(r.lat, lat);
    EXPECT_DOUBLE_EQ(r.lon, lon);
}

// The lines a case needs before its tie points. Nothing counts until T_DATA_TARGET has been met,
// and the code 7 is a decoy: the reader must report 1 regardless.
const char* const kMetaHead = "Product_Name scene\nEllipsoid_Code 7\nT_DATA_TARGET\n";

}  // namespace

TEST(MetaReader, TablesOfTiePointsAndResolution) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<TPhotoMetaRow> rows;
        double resolution;
    };
    const std::string head = kMetaHead;
    // Four rows come out whatever the text holds. A good TiePoint line replaces the current point,
    // and a row without one repeats it: with just TiePoint_2 good, row 1 is the starting {1, 2, 3,
    // 4} and rows 2 to 4 are {3, 4, 51, 31}. TiePoint_10 also counts as point 1, the later line
    // winning. A line with fewer tokens than needed is passed over: five for a tie point, four for
    // the resolution.
    const std::vector<Case> cases = {
        {"first tie point", head + "TiePoint_1 100 200 55.75 37.62\n",
         {{100, 200, 55.75, 37.62}, {100, 200, 55.75, 37.62}, {100, 200, 55.75, 37.62}, {100, 200, 55.75, 37.62}},
         30.0},
        {"all four", head + "TiePoint_1 1 2 50 30\r\nTiePoint_2\t3 4 51 31\nTiePoint_3 5 6 52 32\nTiePoint_4 7 8 53 33\n",
         {{1, 2, 50, 30}, {3, 4, 51, 31}, {5, 6, 52, 32}, {7, 8, 53, 33}},
         30.0},
        {"tie points before the target", "TiePoint_1 1 2 50 30\nTiePoint_2 3 4 51 31\nT_DATA_TARGET\n",
         {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
         30.0},
        {"no target at all", "TiePoint_1 1 2 50 30\nGround_Resolution 2.5 m x\n",
         {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
         30.0},
        {"later tenth tie point replaces the first", head + "TiePoint_1 1 2 50 30\nTiePoint_10 9 9 59 39\n",
         {{9, 9, 59, 39}, {9, 9, 59, 39}, {9, 9, 59, 39}, {9, 9, 59, 39}},
         30.0},
        {"missing and short lines repeat the current point",
         head + "TiePoint_2 3 4 51 31\nTiePoint_3 5 6 52\n",
         {{1, 2, 3, 4}, {3, 4, 51, 31}, {3, 4, 51, 31}, {3, 4, 51, 31}},
         30.0},
        {"resolution of four tokens", head + "Ground_Resolution 2.5 2.5 m\n",
         {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
         2.5},
        {"short resolution keeps it", head + "Ground_Resolution 2.5 m\n",
         {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
         30.0},
        {"text and non-finite numbers read as 0", head + "TiePoint_1 abc nan inf 37\nGround_Resolution x 1 2\n",
         {{0, 0, 0, 37}, {0, 0, 0, 37}, {0, 0, 0, 37}, {0, 0, 0, 37}},
         0.0},
        {"empty file", "", {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}}, 30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPhotoMetaState start = StateWithCurrent(1, 2, 3, 4);
        // Leftovers of an earlier read: code 9 must turn into 1 and the seven rows into four, so a
        // reader that appended or kept old values would fail.
        start.ellipsoidCode = 9;
        start.rows.resize(7);
        const TPhotoMetaState s = ReadMeta(c.text, start);
        // Fatal, because the loop below indexes both lists by the expected size.
        ASSERT_EQ(s.rows.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i)
            ExpectRow(s.rows[i], c.rows[i].x, c.rows[i].y, c.rows[i].lat, c.rows[i].lon);
        EXPECT_DOUBLE_EQ(s.resolution, c.resolution);
        EXPECT_EQ(s.ellipsoidCode, 1);
        // The current point is the last row's.
        ExpectRow(s.current, c.rows.back().x, c.rows.back().y, c.rows.back().lat, c.rows.back().lon);
    }
}

namespace {

// One vertex block for the document builder. The two flags spoil it: withRow = false leaves out
// its FRAME_ROW and rowTwice writes it a second time. Both have defaults, so four numbers are
// enough for a sound vertex.
struct DimapVertex {
    double lon, lat, row, col;
    bool withRow = true;
    bool rowTwice = false;
};

// A DIMAP document as delivered: every tag on its own line, indented by `indent` blanks a level
// (0 gives the flush-left form).
std::string Dimap(const char* systemName, const std::vector<DimapVertex>& vertices, const DimapVertex* centre,
                  int indent, bool withFrame = true) {
    std::string out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    // Appends to `out` by reference, so the order of the calls is the order of the lines. At level
    // 3 with an indent of 2 a tag starts after 6 blanks.
    auto line = [&](int level, const std::string& text) { out += std::string(size_t(level * indent), ' ') + text + "\n"; };
    auto value = [&](int level, const char* tag, double v) {
        char buf[64];
        // Nine fixed decimals turn 1 into 1.000000000. ValuesAreReadFromTheTagsLine searches for
        // that exact text, so a change of format has to be made there too.
        std::snprintf(buf, sizeof buf, "%.9f", v);
        line(level, std::string("<") + tag + ">" + buf + "</" + tag + ">");
    };
    line(0, "<Dimap_Document name=\"scene.DIM\">");
    line(1, "<Coordinate_Reference_System>");
    line(2, "<GEO_TABLES version=\"1.0\">EPSG</GEO_TABLES>");
    line(2, "<Horizontal_CS>");
    line(3, "<HORIZONTAL_CS_TYPE>GEOGRAPHIC</HORIZONTAL_CS_TYPE>");
    // The reader picks the datum from this name. It stands before the frame, so it is known by the
    // time the first vertex is read.
    line(3, std::string("<HORIZONTAL_CS_NAME>") + systemName + "</HORIZONTAL_CS_NAME>");
    line(2, "</Horizontal_CS>");
    line(1, "</Coordinate_Reference_System>");
    if (withFrame) {
        line(1, "<Dataset_Frame>");
        auto block = [&](const char* tag, const DimapVertex& v) {
            line(2, std::string("<") + tag + ">");
            value(3, "FRAME_LON", v.lon);
            value(3, "FRAME_LAT", v.lat);
            if (v.withRow) value(3, "FRAME_ROW", v.row);
            if (v.rowTwice) value(3, "FRAME_ROW", v.row);
            value(3, "FRAME_COL", v.col);
            line(2, std::string("</") + tag + ">");
        };
        for (const DimapVertex& v : vertices) block("Vertex", v);
        // The centre follows the vertices and so becomes the last row, which is also the point
        // left as current. A null pointer leaves it out.
        if (centre) block("Scene_Center", *centre);
        line(1, "</Dataset_Frame>");
    }
    line(0, "</Dimap_Document>");
    return out;
}

// The DIMAP counterpart of ReadMeta, with a fixed starting state: current point {1, 2, 3, 4},
// resolution 30.
TPhotoMetaState ReadDimap(const std::string& text) {
    QByteArray bytes(text.data(), qsizetype(text.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TPhotoMetaState s = StateWithCurrent(1, 2, 3, 4);
    ReadDimapText(buffer, s);
    return s;
}

// Longitude, latitude, row, column, clockwise from the north-west corner of a 6000 x 6000 scene
// counted from 1. Row and column differ in the second and fourth corners, so swapping them would
// be noticed.
const std::vector<DimapVertex> kCorners = {
    {37.50, 55.80, 1, 1}, {37.70, 55.80, 1, 6000}, {37.70, 55.70, 6000, 6000}, {37.50, 55.70, 6000, 1}};
// Pixels are counted from 1 to 6000, so the middle is (1 + 6000) / 2 = 3000.5.
const DimapVertex kCentre = {37.60, 55.75, 3000.5, 3000.5};

}  // namespace

TEST(DimapReader, VerticesAndCentreGiveRowsInFileOrder) {
    const TPhotoMetaState s = ReadDimap(Dimap("Pulkovo 1942", kCorners, &kCentre, 0));
    // A name without "WGS 84" gives code 1 and coordinates exactly as written, which is why the
    // rows can be compared with the input directly.
    EXPECT_EQ(s.ellipsoidCode, 1);
    ASSERT_EQ(s.rows.size(), 5u);
    for (size_t i = 0; i < 4; ++i)
        ExpectRow(s.rows[i], kCorners[i].col, kCorners[i].row, kCorners[i].lat, kCorners[i].lon);
    ExpectRow(s.rows[4], kCentre.col, kCentre.row, kCentre.lat, kCentre.lon);
    ExpectRow(s.current, kCentre.col, kCentre.row, kCentre.lat, kCentre.lon);
}

TEST(DimapReader, Wgs84RowsAreShiftedToSk42) {
    const TPhotoMetaState s = ReadDimap(Dimap("WGS 84", kCorners, &kCentre, 0));
    EXPECT_EQ(s.ellipsoidCode, 9);
    ASSERT_EQ(s.rows.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const DimapVertex& v = i < 4 ? kCorners[i] : kCentre;
        // The expected position is worked out separately with DatumShift, in radians and at height
        // 0, then turned back to degrees. The lower bound of 1e-4 degrees, 0.36 of an arc second,
        // further down makes sure that the shift really moved the point.
        double b = v.lat / kRefDegPerRad, l = v.lon / kRefDegPerRad, h = 0;
        DatumShift(b, l, 298.0, b, l, h, kShiftWgs84ToSk42);
        EXPECT_NEAR(s.rows[i].lat, b * kRefDegPerRad, 1e-12);
        EXPECT_NEAR(s.rows[i].lon, l * kRefDegPerRad, 1e-12);
        // Near Moscow the two datums differ by a few arc seconds.
        EXPECT_GT(std::hypot(s.rows[i].lat - v.lat, s.rows[i].lon - v.lon), 1e-4);
        // The shift concerns the ground position alone; the pixel coordinates pass through
        // unchanged.
        EXPECT_DOUBLE_EQ(s.rows[i].x, v.col);
        EXPECT_DOUBLE_EQ(s.rows[i].y, v.row);
    }
    // Another name containing no "WGS 84" is left as read.
    const TPhotoMetaState other = ReadDimap(Dimap("WGS 72", kCorners, nullptr, 0));
    EXPECT_EQ(other.ellipsoidCode, 1);
    ASSERT_EQ(other.rows.size(), 4u);
    EXPECT_DOUBLE_EQ(other.rows[0].lat, kCorners[0].lat);
}

TEST(DimapReader, IncompleteBlocksAndMissingFrames) {
    std::vector<DimapVertex> vertices = kCorners;
    // Two ways to spoil a block, a row left out and a row given twice. Both vertices are dropped
    // whole, so of five blocks three remain: corners 0 and 3 and the centre.
    vertices[1].withRow = false;
    vertices[2].rowTwice = true;
    const TPhotoMetaState s = ReadDimap(Dimap("Pulkovo 1942", vertices, &kCentre, 0));
    ASSERT_EQ(s.rows.size(), 3u);
    ExpectRow(s.rows[0], kCorners[0].col, kCorners[0].row, kCorners[0].lat, kCorners[0].lon);
    ExpectRow(s.rows[1], kCorners[3].col, kCorners[3].row, kCorners[3].lat, kCorners[3].lon);

    // Without a frame there is nothing to shift, yet the code is still 9, as the system's name is
    // read independently of the vertices.
    const TPhotoMetaState none = ReadDimap(Dimap("WGS 84", kCorners, &kCentre, 0, false));
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.ellipsoidCode, 9);

    // No frame at all, or a file cut short: the rows before the cut stay.
    EXPECT_TRUE(ReadDimap("<FRAME_LON>1</FRAME_LON>\n<<<").rows.empty());
    const std::string whole = Dimap("Pulkovo 1942", kCorners, &kCentre, 0);
    // Cuts three characters into the second "<Vertex>", leaving "<Ve". The first vertex is closed
    // by then and counts; the second has not begun.
    const std::string cut = whole.substr(0, whole.find("<Vertex>", whole.find("<Vertex>") + 1) + 3);
    EXPECT_EQ(ReadDimap(cut).rows.size(), 1u);
}

TEST(DimapReader, IndentedFileReadsLikeTheFlushLeftOne) {
    const TPhotoMetaState flat = ReadDimap(Dimap("WGS 84", kCorners, &kCentre, 0));
    for (int indent : {1, 2, 4}) {
        SCOPED_TRACE(indent);
        const TPhotoMetaState indented = ReadDimap(Dimap("WGS 84", kCorners, &kCentre, indent));
        EXPECT_EQ(indented.ellipsoidCode, 9);
        // The flush-left result is the reference here, so the sizes must agree before the rows are
        // compared by index.
        ASSERT_EQ(indented.rows.size(), flat.rows.size());
        for (size_t i = 0; i < flat.rows.size(); ++i)
            ExpectRow(indented.rows[i], flat.rows[i].x, flat.rows[i].y, flat.rows[i].lat, flat.rows[i].lon);
    }
}

// The file is read line by line, each tag at the start of its line with its value between the
// tags of that line: a value on a line of its own is no value, and a document on one line gives
// nothing. Tabs before a tag are passed over like blanks.
TEST(DimapReader, ValuesAreReadFromTheTagsLine) {
    const std::string flat = Dimap("WGS 84", kCorners, &kCentre, 0);
    // Changes the first occurrence only, so an edit to FRAME_ROW touches just the first vertex. If
    // `from` is not in the text, std::string::replace throws for the position npos, so a stale
    // pattern cannot pass unnoticed.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = flat;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    std::string oneLine = flat;
    oneLine.erase(std::remove(oneLine.begin(), oneLine.end(), '\n'), oneLine.end());
    std::string tabbed;
    // Puts tabs and a blank before every line. It relies on the text ending in a newline:
    // otherwise find would return npos, `from` would wrap round to 0 and the loop would not end.
    for (size_t from = 0; from < flat.size();) {
        const size_t end = flat.find('\n', from);
        tabbed += "\t \t" + flat.substr(from, end - from + 1);
        from = end + 1;
    }
    // The last two cases show how far a broken line reaches. A split system name costs the datum,
    // leaving five unshifted rows and code 1; a split FRAME_ROW costs its own vertex, leaving four
    // rows and code 9.
    struct Case {
        const char* name;
        std::string text;
        size_t rows;
        int ellipsoidCode;
    } cases[] = {
        {"flush left", flat, 5, 9},
        {"tabs and blanks before the tags", tabbed, 5, 9},
        {"the whole document on one line", oneLine, 0, 1},
        {"the system's name on a line of its own",
         replaced("<HORIZONTAL_CS_NAME>WGS 84</HORIZONTAL_CS_NAME>",
                  "<HORIZONTAL_CS_NAME>\nWGS 84\n</HORIZONTAL_CS_NAME>"),
         5, 1},
        {"the first vertex's row on a line of its own",
         replaced("<FRAME_ROW>1.000000000</FRAME_ROW>", "<FRAME_ROW>\n1.000000000\n</FRAME_ROW>"), 4, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPhotoMetaState s = ReadDimap(c.text);
        EXPECT_EQ(s.rows.size(), c.rows);
        EXPECT_EQ(s.ellipsoidCode, c.ellipsoidCode);
    }
}

TEST(DimapReader, AtMostOneBlockOfRows) {
    // The count has to stay above kPhotoMetaMaxRows for the limit to be reached. The surplus is
    // dropped without losing the rows already read.
    std::vector<DimapVertex> many(300, kCentre);
    EXPECT_EQ(ReadDimap(Dimap("x", many, nullptr, 2)).rows.size(), size_t(kPhotoMetaMaxRows));
}

TEST(PhotoMetaFiles, MissingFileLeavesTheStateAndOthersRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TPhotoMetaState s = StateWithCurrent(1, 2, 3, 4);
    // Two rows put in beforehand show that a failed open, reported as -1, returns before the state
    // is cleared.
    s.rows.resize(2);
    EXPECT_EQ(ReadMetaFileInto(dir.filePath("none.Meta"), s), -1);
    EXPECT_EQ(ReadDimapFileInto(dir.filePath("none.DIM"), s), -1);
    EXPECT_EQ(s.rows.size(), 2u);

    QFile meta(dir.filePath("scene.Meta"));
    ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
    meta.write(QByteArray(kMetaHead) + "TiePoint_1 100 200 55.75 37.62\r\n");
    // Closing flushes the written bytes; the reader opens the file by name on its own, so it would
    // otherwise risk finding it incomplete.
    meta.close();
    EXPECT_EQ(ReadMetaFileInto(meta.fileName(), s), 0);
    // The two earlier rows are replaced, not added to. TiePoint_1 is the one point given, so it
    // fills the four rows.
    ASSERT_EQ(s.rows.size(), 4u);
    ExpectRow(s.rows[0], 100, 200, 55.75, 37.62);

    QFile dim(dir.filePath("scene.DIM"));
    ASSERT_TRUE(dim.open(QIODevice::WriteOnly));
    dim.write(QByteArray::fromStdString(Dimap("Pulkovo 1942", kCorners, &kCentre, 2)));
    dim.close();
    EXPECT_EQ(ReadDimapFileInto(dim.fileName(), s), 0);
    // The same state again, now holding the four .Meta rows: five, not nine, shows that the DIMAP
    // reader also starts its list afresh.
    EXPECT_EQ(s.rows.size(), 5u);
}

}  // namespace test_photometa_cases
