// The test SXF writer checked against GDAL's read-only SXF driver: every well-formed
// fixture opens in `ogrinfo`, with one feature per record and the coordinates as
// written. Also the malformed variants the importer's tests use.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <map>
#include <set>

#include "model/bytecodec.h"
#include "support/sxfwriter.h"

namespace test_sxfwriter_cases {

namespace {

using namespace sxfw;

Record Rec(uint32_t code, int32_t own, int loc, char el, std::vector<Point> pts) {
    Record r;
    r.code = code;
    r.ownNumber = own;
    r.localisation = loc;
    r.element = el;
    r.points = std::move(pts);
    return r;
}

// Every record kind the importer meets, in real or device coordinates. Coordinates are
// whole numbers, exact in every element type.
File Fixture(int version, bool device, uint8_t textEncoding = 0) {
    File f;
    f.passport = device ? DeviceSheet100k() : RealSheet100k();
    f.passport.version = version;
    f.passport.textEncoding = textEncoding;  // 0: label texts in code page 866
    const double o1 = device ? 1000 : 4840000, o2 = device ? 1000 : 7510000;
    auto P = [&](double a, double b, double h = 0) { return Point{o1 + a, o2 + b, h}; };
    int32_t n = 1;
    for (char el : {'s', 'l', 'f', 'd'}) {
        if (!device && el == 's') continue;  // plane coordinates do not fit 16 bits
        f.records.push_back(Rec(31120000, n++, 0, el, {P(10, 20), P(30, 40), P(50, 20)}));
        Record r3 = Rec(31120000, n++, 0, el, {P(10, 20, 5), P(30, 40, 6)});
        r3.is3d = true;
        f.records.push_back(r3);
        Record ri = Rec(31120000, n++, 0, el, {P(100, 100), P(105, 105), P(110, 100)});
        ri.increments = true;
        f.records.push_back(ri);
    }
    // An area with two holes.
    Record area = Rec(31410000, n++, 1, 'd', {P(0, 0), P(0, 100), P(100, 100), P(100, 0), P(0, 0)});
    area.subobjects = {Subobject{{P(10, 10), P(10, 20), P(20, 20), P(10, 10)}, ""},
                       Subobject{{P(50, 50), P(50, 60), P(60, 60), P(50, 50)}, ""}};
    f.records.push_back(area);
    // An object linking two labels by 218; the labels link back.
    const int32_t owner = n++;
    Record linked = Rec(31410000, owner, 2, 'd', {P(150, 150)});
    linked.semantics = SemBlock().Int(218, 4, owner + 1).Int(218, 4, owner + 2).Bytes();
    f.records.push_back(linked);
    // A two-part label with its texts in the metric (code page 866), and one in
    // Windows-1251 text in characteristic 9.
    Record label = Rec(91000001, n++, 3, 'd', {P(200, 200), P(200, 260)});
    label.textInMetric = true;
    label.text = textEncoding == 0 ? "\x8f\xe0\xa8" : "\xcf\xf0\xe8";  // При
    label.subobjects = {Subobject{{P(220, 200), P(220, 260)}, "ab"}};
    label.semantics = SemBlock().Int(218, 4, owner).Bytes();
    f.records.push_back(label);
    Record label2 = Rec(91000001, n++, 3, 'l', {P(240, 200)});
    label2.semantics = SemBlock().TextRaw(9, 126, "\xcf\xf0\xe8").Int(218, 4, owner).Bytes();
    f.records.push_back(label2);
    // A point with every characteristic type GDAL reads.
    Record sem = Rec(31410000, n++, 2, 'f', {P(300, 300)});
    sem.semantics = SemBlock()
                        .Text866(9, "\x8f\xe0\xa8")
                        .TextRaw(10, 126, "\xcf\xf0\xe8")
                        .TextRaw(11, 127, "xyz")
                        .Int(1, 1, 5)
                        .Int(2, 2, 1234, -2)
                        .Int(4, 4, 100000)
                        .Double(5, 12.5)
                        .Bytes();
    f.records.push_back(sem);
    // The sheet frame record and a vector.
    f.records.push_back(Rec(uint32_t(f.passport.frameCode), n++, 0, 'd',
                            {P(0, 0), P(1000, 0), P(1000, 1000), P(0, 1000), P(0, 0)}));
    f.records.push_back(Rec(31410000, n++, 4, 'd', {P(400, 400), P(410, 410)}));
    return f;
}

struct GdalFeature {
    std::vector<double> values;  // x y z triples in order
};

// ogrinfo's features by record index (GDAL's feature id is the record's index).
std::map<int, GdalFeature> ReadWithGdal(const QString& ogrinfo, const QString& path, QString* log,
                                        QString* output = nullptr) {
    QProcess p;
    p.start(ogrinfo, {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), path});
    p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    *log = QString::fromUtf8(p.readAllStandardError());
    if (output) *output = out;
    std::map<int, GdalFeature> features;
    static const QRegularExpression head(QStringLiteral("^OGRFeature\\([^)]*\\):(\\d+)$"));
    static const QRegularExpression geometry(
        QStringLiteral("^  (MULTI)?(POINT|LINESTRING|POLYGON) Z \\((.*)\\)$"));
    static const QRegularExpression number(QStringLiteral("[-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?"));
    int current = -1;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const auto h = head.match(line);
        if (h.hasMatch()) {
            current = h.captured(1).toInt();
            features[current];
            continue;
        }
        const auto g = geometry.match(line);
        if (g.hasMatch() && current >= 0) {
            auto it = number.globalMatch(g.captured(3));
            while (it.hasNext()) features[current].values.push_back(it.next().captured(0).toDouble());
        }
    }
    return features;
}

// The stored values of a record, as GDAL gives them: increments stay differences.
std::vector<Point> StoredPoints(const Record& r) {
    std::vector<Point> out;
    auto add = [&](const std::vector<Point>& pts) {
        for (size_t i = 0; i < pts.size(); ++i) {
            Point p = pts[i];
            if (r.increments && i > 0) {
                p.a -= pts[i - 1].a;
                p.b -= pts[i - 1].b;
                p.h -= pts[i - 1].h;
            }
            out.push_back(p);
        }
    };
    add(r.points);
    for (const Subobject& sub : r.subobjects) add(sub.points);
    return out;
}

void CheckAgainstGdal(const File& file, const QString& name, QString* output = nullptr) {
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    if (ogrinfo.isEmpty()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    ASSERT_TRUE(Save(path.toStdString(), file));
    QString log;
    const auto features = ReadWithGdal(ogrinfo, path, &log, output);
    ASSERT_EQ(features.size(), file.records.size()) << name.toStdString() << "\n" << log.toStdString();

    const Passport& p = file.passport;
    const bool device = (p.flags & 0x18) == 0;
    const double k = double(p.scale) / double(p.resolution);
    for (size_t i = 0; i < file.records.size(); ++i) {
        const Record& r = file.records[i];
        const auto it = features.find(int(i));
        ASSERT_NE(it, features.end()) << "record " << i;
        std::vector<Point> pts = StoredPoints(r);
        // GDAL gives a 4.0 vector as its first point with an angle, and a 3.0 label as
        // its main contour only.
        if (r.localisation == 4 && p.version == 4) pts.resize(1);
        if (r.localisation == 3 && p.version == 3) pts.resize(r.points.size());
        const std::vector<double>& v = it->second.values;
        ASSERT_EQ(v.size(), 3 * pts.size()) << name.toStdString() << " record " << i;
        for (size_t j = 0; j < pts.size(); ++j) {
            // GDAL answers east, north; device units go linearly onto the sheet's corners.
            double east = pts[j].b, north = pts[j].a;
            if (device) {
                east = p.rect[1] + (pts[j].b - p.device[1]) * k;
                north = p.rect[0] + (pts[j].a - p.device[0]) * k;
            }
            EXPECT_NEAR(v[3 * j], east, 1e-3) << name.toStdString() << " record " << i << " point " << j;
            EXPECT_NEAR(v[3 * j + 1], north, 1e-3) << name.toStdString() << " record " << i << " point " << j;
            if (r.is3d && !r.increments) {
                EXPECT_NEAR(v[3 * j + 2], pts[j].h, 1e-6) << "record " << i;
            }
        }
    }
}

}  // namespace

TEST(SxfWriterGdal, Sxf40RealCoordinates) {
    CheckAgainstGdal(Fixture(4, false), QStringLiteral("real40.sxf"));
}
TEST(SxfWriterGdal, Sxf40DeviceCoordinates) {
    CheckAgainstGdal(Fixture(4, true), QStringLiteral("device40.sxf"));
}
TEST(SxfWriterGdal, Sxf30RealCoordinates) {
    CheckAgainstGdal(Fixture(3, false), QStringLiteral("real30.sxf"));
}
TEST(SxfWriterGdal, Sxf30DeviceCoordinates) {
    CheckAgainstGdal(Fixture(3, true), QStringLiteral("device30.sxf"));
}
TEST(SxfWriterGdal, Sxf40DeviceCoordinatesAtResolution40000) {
    File f = Fixture(4, true);
    f.passport = DeviceSheet100k(40000);
    f.passport.textEncoding = 0;
    CheckAgainstGdal(f, QStringLiteral("device40k.sxf"));
}

// Label texts in the metric in Windows-1251 (GDAL reads metric texts in that code page
// whatever the passport says).
TEST(SxfWriterGdal, Sxf40Windows1251LabelTexts) {
    QString out;
    CheckAgainstGdal(Fixture(4, false, 1), QStringLiteral("cp1251.sxf"), &out);
    if (out.isEmpty()) return;  // skipped
    EXPECT_TRUE(out.contains(QStringLiteral("TEXT (String) = При ab"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("SC_9 (String) = При"))) << "type 0 in code page 866";
    EXPECT_TRUE(out.contains(QStringLiteral("SC_10 (String) = При"))) << "type 126 in Windows-1251";
}

// GDAL skips records without metric, label templates and long texts (it reads their
// length as a binary number); the importer still has to meet them, so the writer makes
// them as the layouts say.
TEST(SxfWriter, RecordsGdalDoesNotRead) {
    Record empty = Rec(31410000, 1, 2, 'd', {});
    empty.semantics = SemBlock().Int(4, 4, 1).Bytes();
    const std::string e = EncodeRecord(empty);
    ASSERT_EQ(e.size(), 32u + 8u);
    EXPECT_EQ(bytecodec::GetI32(reinterpret_cast<const unsigned char*>(e.data()) + 8), 0);   // metric length
    EXPECT_EQ(bytecodec::GetU16(reinterpret_cast<const unsigned char*>(e.data()) + 30), 0);  // points

    const std::string lt = SemBlock().LongText(6, "abc").Bytes();
    EXPECT_EQ(lt, std::string("\x06\x00\x80\xff"
                              "0003abc",
                              11));
    Record tmpl = Rec(92000000, 2, 5, 'd', {{1, 2}});
    EXPECT_EQ(EncodeRecord(tmpl)[20] & 0x0F, 5);
}

TEST(SxfWriter, MalformedVariants) {
    File base = Fixture(4, false);
    const size_t whole = Encode(base).size();
    struct Row {
        const char* name;
        File file;
        size_t size;
        size_t at;          // where the changed value lies
        std::string bytes;  // what lies there
    };
    auto with = [&](auto change) {
        File f = base;
        change(f);
        return f;
    };
    const Row rows[] = {
        {"cut short", with([](File& f) { f.cutAt = 500; }), 500, 0, "SXF"},
        {"under 12 bytes", with([](File& f) { f.cutAt = 11; }), 11, 0, "SXF"},
        {"wrong identifier", with([](File& f) { f.passport.identifier = 0x12345678; }), whole, 0,
         "\x78\x56\x34\x12"},
        {"wrong passport length", with([](File& f) { f.passport.length = 300; }), whole, 4,
         std::string("\x2c\x01\x00\x00", 4)},
        {"4.0 length with 3.0 edition", with([](File& f) { f.passport.edition = 0x00030000; }), whole, 8,
         std::string("\x00\x00\x03\x00", 4)},
        {"data state 2", with([](File& f) { f.dataState = 2; }), whole, 444, std::string("\x02\x00", 2)},
        {"bad record identifier", with([](File& f) { f.records[1].identifier = 0x01020304; }), whole,
         452 + EncodeRecord(base.records[0]).size(), "\x04\x03\x02\x01"},
        {"record length 0", with([](File& f) { f.records[0].recordLength = 0; }), whole, 456,
         std::string(4, '\0')},
        {"record length past the end", with([](File& f) { f.records.back().recordLength = 100000; }), whole,
         whole - EncodeRecord(base.records.back()).size() + 4, std::string("\xa0\x86\x01\x00", 4)},
        {"metric longer than the record", with([](File& f) { f.records[0].metricLength = 1000; }), whole, 460,
         std::string("\xe8\x03\x00\x00", 4)},
        {"points beyond the metric", with([](File& f) { f.records[0].pointCount = 500; }), whole, 482,
         std::string("\xf4\x01", 2)},
    };
    for (const Row& r : rows) {
        const std::string bytes = Encode(r.file);
        EXPECT_EQ(bytes.size(), r.size) << r.name;
        ASSERT_LE(r.at + r.bytes.size(), bytes.size()) << r.name;
        EXPECT_EQ(bytes.substr(r.at, r.bytes.size()), r.bytes) << r.name;
    }

    // A 3.0 passport with garbage above the low 16 bits of its edition word.
    File v3 = base;
    v3.passport.version = 3;
    v3.passport.edition = 0xABCD0300;
    const std::string b3 = Encode(v3);
    EXPECT_EQ(b3.substr(4, 8), std::string("\x00\x01\x00\x00\x00\x03\xcd\xab", 8));
    EXPECT_EQ(b3.substr(256, 8), std::string("DAT\0\x2c\x00\x00\x00", 8));

    // A frame record of 129 points.
    Record frame = Rec(91000000, 1, 0, 'd', std::vector<Point>(129, Point{1, 2}));
    EXPECT_EQ(EncodeRecord(frame).size(), 32u + 129u * 16u);
}

}  // namespace test_sxfwriter_cases
