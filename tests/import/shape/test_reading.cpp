// The converter's own Shapefile and dBASE reader against layers that ogr2ogr and
// shapelib write, and against hostile bytes patched into them.

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QFileInfo>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

#include "import/shape/shp_f20s.h"
#include "model/bytecodec.h"
#include "shapetestsupport.h"
#include "support/scriptedprompter.h"

namespace test_reading_cases {

using shapetest::OgrLayer;
using shapetest::ReadFile;
using shapetest::WriteFile;

namespace {

const QString kReadError = QString::fromUtf8(" Ошибка чтения файла ");
const QString kOpenError = QString::fromUtf8(" Ошибка открытия файла ");

QString Feature(const QString& props, const QString& geometry) {
    return "{\"type\":\"Feature\",\"properties\":{" + props + "},\"geometry\":" + geometry + "}";
}

QString Collection(const QStringList& features) {
    return "{\"type\":\"FeatureCollection\",\"features\":[" + features.join(",\n") + "]}";
}

// Points, multi-part lines with a repeated vertex, polygons with holes, a multipolygon,
// Null geometries and Cyrillic, padded and empty values.
struct Layers {
    QTemporaryDir dir;
    QString points, lines, polygons;

    Layers() {
        const QString props1 = QString::fromUtf8("\"name\":\"Лесная\",\"h\":12.5,\"n\":3");
        const QString props2 = QString::fromUtf8("\"name\":\"  две   улицы \",\"h\":null,\"n\":-4");
        const QString props3 = "\"name\":\"\",\"h\":0.125,\"n\":7";
        points = OgrLayer(dir.path(), "points",
                          Collection({Feature(props1, "{\"type\":\"Point\",\"coordinates\":[37.6173,55.755826]}"),
                                      Feature(props2, "null"),
                                      Feature(props3, "{\"type\":\"Point\",\"coordinates\":[-0.000001,1e-7]}")}));
        lines = OgrLayer(
            dir.path(), "lines",
            Collection({Feature(props1, "{\"type\":\"MultiLineString\",\"coordinates\":[[[37.1,55.2],[37.2,55.3],"
                                        "[37.2,55.3],[37.3,55.1]],[[38,56],[38.5,56.5]],[[39,57],[39,57]]]}"),
                        Feature(props2, "null"),
                        Feature(props3, "{\"type\":\"LineString\",\"coordinates\":[[1.234567890123,2.5],[3,4]]}")}));
        polygons = OgrLayer(
            dir.path(), "polygons",
            Collection({Feature(props1, "{\"type\":\"Polygon\",\"coordinates\":[[[0,0],[10,0],[10,10],[0,10],[0,0]],"
                                        "[[1,1],[2,1],[2,2],[1,1]],[[5,5],[6,5],[6,6],[5,5]]]}"),
                        Feature(props2, "{\"type\":\"MultiPolygon\",\"coordinates\":[[[[20,20],[30,20],[30,30],"
                                        "[20,20]]],[[[40,40],[50,40],[50,50],[40,40]],[[41,41],[42,41],[42,42],"
                                        "[41,41]]]]}"),
                        Feature(props3, "null")}));
    }
};

Layers& SharedLayers() {
    static Layers* layers = new Layers;
    return *layers;
}

int TypeCode(const QString& name) {
    if (name == "Point") return 1;
    if (name == "Arc") return 3;
    if (name == "Polygon") return 5;
    if (name == "NullShape") return 0;
    return -1;
}

// A value as GDAL reads it, from the raw text dbfdump prints: a number of '*' (dBASE's
// empty number, as GDAL writes a null) is null.
QString AsGdalReads(const TDbfField& field, const QString& raw) {
    const QString v = raw.simplified();
    const bool number = field.type[0] == 'N' || field.type[0] == 'F';
    return number && v.startsWith('*') ? QString() : v;
}

QString Pt(double x, double y) { return "(" + QString::number(x, 'g', 15) + "," + QString::number(y, 'g', 15) + ")"; }

// Reads every record of an open layer as the record loop will.
std::vector<TShpShape> ReadAll(shp_f20s& conv, std::vector<QStringList>* values = nullptr) {
    std::vector<TShpShape> shapes;
    conv.shpPos = 100;
    conv.dbfPos = conv.dbfDataStart + 1;
    while (conv.shpPos < conv.shpFile->size()) {
        TShpShape s;
        if (conv.ReadShapeRecord(s) != 0) break;
        shapes.push_back(s);
        if (values != nullptr) {
            QStringList v;
            if (conv.ReadDbfRecord(v) != 0) break;
            values->push_back(v);
        }
    }
    return shapes;
}

}  // namespace

TEST(ShapeReader, ReadsGeneratedLayersAsShpdumpAndDbfdump) {
    for (const QString& shp : {SharedLayers().points, SharedLayers().lines, SharedLayers().polygons}) {
        SCOPED_TRACE(shp.toStdString());
        TScriptedPrompter prompter;
        shp_f20s conv(&prompter);
        ASSERT_EQ(conv.OpenShapeFiles(shp), 0);
        std::vector<QStringList> values;
        const std::vector<TShpShape> shapes = ReadAll(conv, &values);
        EXPECT_TRUE(prompter.shown.empty());

        const auto dumped = shapetest::ShpDump(shp);
        ASSERT_EQ(shapes.size(), dumped.size());
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(shapes[i].type, TypeCode(dumped[i].type));
            QStringList points;
            for (int k = 0; k < shapes[i].PointCount(); ++k) points << Pt(shapes[i].xy[2 * k], shapes[i].xy[2 * k + 1]);
            EXPECT_EQ(points, dumped[i].points);
            std::vector<int> starts;
            for (int k = 0; k < shapes[i].PartCount(); ++k) starts.push_back(shapes[i].parts[std::size_t(k)]);
            if (shapes[i].type != 1) {
                EXPECT_EQ(starts, dumped[i].partStarts);
            }
        }

        const auto records = shapetest::DbfDump(conv.dbfName);
        ASSERT_EQ(values.size(), records.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            ASSERT_EQ(values[i].size(), records[i].size());
            for (int k = 0; k < values[i].size(); ++k)
                EXPECT_EQ(values[i][k], AsGdalReads(conv.dbfFields[std::size_t(k)], records[i][k]));
        }
    }
}

TEST(ShapeReader, FieldTableAndValues) {
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    ASSERT_EQ(conv.OpenShapeFiles(SharedLayers().points), 0);
    EXPECT_EQ(conv.shapeType, 1);
    ASSERT_EQ(conv.dbfFieldCount, 3);
    EXPECT_STREQ(conv.dbfFields[0].name, "name");
    EXPECT_STREQ(conv.dbfFields[0].type, "C");
    EXPECT_EQ(conv.dbfFields[0].length, 80);
    EXPECT_STREQ(conv.dbfFields[1].type, "N");
    EXPECT_EQ(conv.dbfFields[1].decimals, 15);
    EXPECT_EQ(conv.dbfFields[0].code, 0);
    EXPECT_EQ(conv.dbfDataStart, 32u + 3 * 32 + 1);
    // The field name keeps its zero bytes up to the table's own terminator.
    EXPECT_EQ(std::memcmp(conv.dbfFields[0].name, "name\0\0\0\0\0\0\0\0", 12), 0);

    std::vector<QStringList> values;
    ReadAll(conv, &values);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0][0], QString::fromUtf8("Лесная"));
    EXPECT_EQ(values[1][0], QString::fromUtf8("две улицы"));
    EXPECT_EQ(values[2][0], QString());
    EXPECT_EQ(values[0][2], "3");
}

TEST(ShapeReader, NullRecordAdvancesTwelveBytes) {
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    ASSERT_EQ(conv.OpenShapeFiles(SharedLayers().points), 0);
    conv.shpPos = 100;
    TShpShape s;
    ASSERT_EQ(conv.ReadShapeRecord(s), 0);
    EXPECT_EQ(conv.shpPos, 100u + 8 + 4 + 16);
    const uint32_t before = conv.shpPos;
    ASSERT_EQ(conv.ReadShapeRecord(s), 0);
    EXPECT_EQ(s.type, 0);
    EXPECT_EQ(conv.shpPos, before + 12);
    EXPECT_EQ(s.PointCount(), 0);
}

TEST(ShapeReader, CompanionsFoundIgnoringCase) {
    QTemporaryDir dir;
    const QString src = SharedLayers().points;
    const QString base = src.left(src.size() - 4);
    ASSERT_TRUE(QFile::copy(src, dir.path() + "/ROADS.SHP"));
    ASSERT_TRUE(QFile::copy(base + ".shx", dir.path() + "/roads.shx"));
    ASSERT_TRUE(QFile::copy(base + ".dbf", dir.path() + "/Roads.Dbf"));
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    ASSERT_EQ(conv.OpenShapeFiles(dir.path() + "/ROADS.SHP"), 0);
    EXPECT_EQ(conv.shxName, dir.path() + "/roads.shx");
    EXPECT_EQ(conv.dbfName, dir.path() + "/Roads.Dbf");
    EXPECT_EQ(conv.dbfFieldCount, 3);
}

// Copies the points layer into a folder under a new name, for patching.
QString CopyLayer(const QTemporaryDir& dir, const QString& name, bool shx = true, bool dbf = true) {
    const QString src = SharedLayers().points;
    const QString base = src.left(src.size() - 4);
    const QString to = dir.path() + "/" + name;
    EXPECT_TRUE(QFile::copy(src, to + ".shp"));
    if (shx) {
        EXPECT_TRUE(QFile::copy(base + ".shx", to + ".shx"));
    }
    if (dbf) {
        EXPECT_TRUE(QFile::copy(base + ".dbf", to + ".dbf"));
    }
    return to + ".shp";
}

// A layer whose points carry a text and a whole number only: values GDAL gives as the
// table holds them (it writes figures of its own for numbers with decimals).
QString PlainLayer() {
    static QTemporaryDir* dir = new QTemporaryDir;
    static const QString layer = OgrLayer(
        dir->path(), "plain",
        Collection({Feature(QString::fromUtf8("\"name\":\"Лесная\",\"n\":3"),
                            "{\"type\":\"Point\",\"coordinates\":[37.6,55.7]}"),
                    Feature(QString::fromUtf8("\"name\":\"  две   улицы \",\"n\":-4"),
                            "{\"type\":\"Point\",\"coordinates\":[37.7,55.8]}"),
                    Feature("\"name\":\"\",\"n\":7", "{\"type\":\"Point\",\"coordinates\":[37.8,55.9]}")}));
    return layer;
}

// A layer of three points whose table has `fields` text fields F0, F1, ...
QString WideLayer(int fields) {
    static QTemporaryDir* dir = new QTemporaryDir;
    QStringList features;
    for (int k = 0; k < 3; ++k) {
        QStringList props;
        for (int i = 0; i < fields; ++i) props << QString("\"F%1\":\"v%2\"").arg(i).arg(i * 3 + k);
        features << Feature(props.join(','), "{\"type\":\"Point\",\"coordinates\":[37.6,55.7]}");
    }
    return OgrLayer(dir->path(), "wide" + QString::number(fields), Collection(features));
}

// A copy of a layer's files in a folder under the name "t"; its shape file.
QString CopyFiles(const QString& shp, const QString& folder) {
    const QString from = shp.left(shp.size() - 4), to = folder + "/t";
    for (const char* suffix : {".shp", ".shx", ".dbf", ".cpg"}) {
        QFile::remove(to + suffix);
        if (QFileInfo::exists(from + suffix)) {
            EXPECT_TRUE(QFile::copy(from + suffix, to + suffix));
        }
    }
    return to + ".shp";
}

// The header length and record length of a table's bytes, and a change of them.
int U16At(const QByteArray& b, int at) {
    return bytecodec::GetU16(reinterpret_cast<const unsigned char*>(b.constData()) + at);
}
void PutU16At(QByteArray& b, int at, int value) {
    bytecodec::PutU16(reinterpret_cast<unsigned char*>(b.data()) + at, uint16_t(value));
}

// Tables that GDAL reads, as other writers make them: the reader takes each and reads
// every value GDAL reads (ogr2ogr to CSV), record by record.
TEST(ShapeReader, TablesGdalReadsAreReadAsGdalReadsThem) {
    struct Case {
        const char* name;
        // Writes the layer "t" into the folder: its shape file.
        std::function<QString(const QString& folder)> layer;
        int headerLength;  // the table's, as written
        int fields;
    };
    // The plain layer's table patched.
    const auto patched = [](std::function<void(QByteArray&)> patch) {
        return [patch](const QString& folder) {
            const QString shp = CopyFiles(PlainLayer(), folder);
            QByteArray bytes = ReadFile(folder + "/t.dbf");
            patch(bytes);
            WriteFile(folder + "/t.dbf", bytes);
            return shp;
        };
    };
    // The plain layer's values in a table python3-dbf writes.
    const auto python = [](const char* type) {
        return [type](const QString& folder) {
            const QString shp = CopyFiles(PlainLayer(), folder);
            QFile::remove(folder + "/t.dbf");
            QFile::remove(folder + "/t.cpg");
            shapetest::PythonDbfTable(
                folder + "/t.dbf", type, "NAME C(20); N N(6,0)",
                {QString::fromUtf8("('Лесная', 3)"), QString::fromUtf8("('  две   улицы ', -4)"), "('', 7)"});
            return shp;
        };
    };
    const auto wide = [](int fields) {
        return [fields](const QString& folder) { return CopyFiles(WideLayer(fields), folder); };
    };
    // The plain layer's table: a text field of 80 bytes and a number of 9, so a header of
    // 32 + 2 x 32 + 1 bytes and records of 90.
    const Case cases[] = {
        {"Visual FoxPro: a backlink of 263 bytes behind the descriptors", python("vfp"), 97 + 263, 2},
        {"dBASE III by python3-dbf", python("db3"), 97, 2},
        {"32 spare bytes behind the descriptors",
         patched([](QByteArray& b) { shapetest::SpareBehindTheDescriptors(b, 32); }), 97 + 32, 2},
        {"263 spare bytes behind the descriptors",
         patched([](QByteArray& b) { shapetest::SpareBehindTheDescriptors(b, 263); }), 97 + 263, 2},
        {"a record one byte longer than its fields",
         patched([](QByteArray& b) { shapetest::SpareBehindTheFields(b, 1, '#'); }), 97, 2},
        {"a record two bytes longer than its fields",
         patched([](QByteArray& b) { shapetest::SpareBehindTheFields(b, 2, '#'); }), 97, 2},
        {"a field of no bytes", patched([](QByteArray& b) { b[64 + 16] = 0; }), 97, 2},
        {"a number of '*', dBASE's empty one",
         patched([](QByteArray& b) { std::memset(b.data() + 97 + 90 + 1 + 80, '*', 9); }), 97, 2},
        {"150 fields", wide(150), 32 + 150 * 32 + 1, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString shp = c.layer(dir.path());
        const QByteArray table = ReadFile(dir.path() + "/t.dbf");
        ASSERT_EQ(U16At(table, 8), c.headerLength) << "the table as the case means it";
        const auto expected = shapetest::GdalRecords(dir.path() + "/t.dbf");
        ASSERT_EQ(expected.size(), 3u);
        TScriptedPrompter prompter;
        shp_f20s conv(&prompter);
        ASSERT_EQ(conv.OpenShapeFiles(shp), 0);
        EXPECT_EQ(conv.dbfFieldCount, c.fields);
        EXPECT_EQ(conv.dbfDataStart, uint32_t(c.headerLength));
        EXPECT_EQ(conv.DbfRecordLength(), U16At(table, 10));
        std::vector<QStringList> values;
        ReadAll(conv, &values);
        ASSERT_EQ(values.size(), expected.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            ASSERT_EQ(values[i].size(), expected[i].size()) << i;
            for (int k = 0; k < values[i].size(); ++k)
                EXPECT_EQ(values[i][k], expected[i][k].simplified()) << i << " " << k;
        }
        EXPECT_TRUE(prompter.shown.empty());
    }
}

// Visual FoxPro's binary fields as their values, from their bytes (little-endian): the
// integer, the currency in ten-thousandths, the double, and the date-time as a Julian
// day and the milliseconds since midnight, kept to the second.
TEST(ShapeReader, VisualFoxProBinaryValues) {
    const auto i32 = [](int32_t a, int32_t b = 0) {
        QByteArray bytes(8, '\0');
        bytecodec::PutI32(reinterpret_cast<unsigned char*>(bytes.data()), a);
        bytecodec::PutI32(reinterpret_cast<unsigned char*>(bytes.data()) + 4, b);
        return bytes;
    };
    const auto i64 = [](int64_t v) {
        QByteArray bytes(8, '\0');
        bytecodec::PutU64(reinterpret_cast<unsigned char*>(bytes.data()), uint64_t(v));
        return bytes;
    };
    const auto f64 = [](double v) {
        QByteArray bytes(8, '\0');
        bytecodec::PutF64(reinterpret_cast<unsigned char*>(bytes.data()), v);
        return bytes;
    };
    const int32_t day = 2460385;  // 15 March 2024
    const struct Case {
        const char* name;
        char type;
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {"integer", 'I', i32(-123456), "-123456"},
        {"smallest integer", 'I', i32(INT32_MIN), "-2147483648"},
        {"currency", 'Y', i64(12345678), "1234.5678"},
        {"whole currency", 'Y', i64(420000), "42"},
        {"negative currency below one", 'Y', i64(-5000), "-0.5"},
        {"smallest currency", 'Y', i64(INT64_MIN), "-922337203685477.5808"},
        {"double", 'B', f64(2.5), "2.5"},
        {"double of no exact binary", 'B', f64(0.1), "0.1"},
        {"large double", 'B', f64(-1.5e300), "-1.5e+300"},
        {"double that is no number", 'B', f64(std::nan("")), ""},
        {"date-time", 'T', i32(day, 49530000), "20240315 13:45:30"},
        {"date-time a millisecond short", 'T', i32(day, 49529999), "20240315 13:45:30"},
        {"date-time at midnight", 'T', i32(day, 0), "20240315 00:00:00"},
        {"date-time rounded to the next day", 'T', i32(day, 86399600), "20240316 00:00:00"},
        {"empty date-time", 'T', i32(0, 0), ""},
        {"date-time of blanks", 'T', QByteArray(8, ' '), ""},
        {"time beyond the day", 'T', i32(day, 86400000), ""},
        {"negative time", 'T', i32(day, -1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shp_f20s::BinaryValue(c.type, c.bytes.constData()), QString::fromLatin1(c.text));
    }
}

// How each kind of field is read: the text kinds as text, Visual FoxPro's binary kinds in
// their own lengths, the memo kinds (whose bytes are a block number of a memo file) and
// any kind not known not at all, and Visual FoxPro's system field never.
TEST(ShapeReader, FieldKinds) {
    using Kind = shp_f20s::FieldKind;
    const struct Case {
        char type;
        int length;
        int flags;
        Kind kind;
    } cases[] = {
        {'C', 20, 0, Kind::kText},    {'N', 10, 0, Kind::kText},    {'F', 19, 0, Kind::kText},
        {'D', 8, 0, Kind::kText},     {'L', 1, 0, Kind::kText},     {'V', 10, 0, Kind::kText},
        {'C', 20, 0x02, Kind::kText}, {'I', 4, 0, Kind::kBinary},   {'I', 3, 0, Kind::kUnread},
        {'Y', 8, 0, Kind::kBinary},   {'T', 8, 0, Kind::kBinary},   {'T', 4, 0, Kind::kUnread},
        {'B', 8, 0, Kind::kBinary},   {'B', 10, 0, Kind::kUnread},  {'M', 10, 0, Kind::kUnread},
        {'M', 4, 0, Kind::kUnread},   {'G', 4, 0, Kind::kUnread},   {'P', 4, 0, Kind::kUnread},
        {'W', 4, 0, Kind::kUnread},   {'Q', 10, 0, Kind::kUnread},  {'@', 8, 0, Kind::kUnread},
        {'0', 1, 0x05, Kind::kSystem}, {'0', 2, 0, Kind::kSystem}, {'C', 10, 0x01, Kind::kSystem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " " + std::to_string(c.length) + " " + std::to_string(c.flags));
        TDbfField field;
        field.type[0] = c.type;
        field.length = uint8_t(c.length);
        field.flags = uint8_t(c.flags);
        EXPECT_EQ(shp_f20s::KindOf(field), c.kind);
    }
}

// Tables python3-dbf writes with nulls (Visual FoxPro's "_NullFlags") and memo fields,
// over the plain layer's three points: every value is read as python3-dbf reads it back,
// a null as no value (a null integer or currency was "0", a null logical "?"), the
// system field "_NULLFLAGS" as no value (it was its raw byte) and a memo field as none
// (it was its block number, "1", or the number's bytes); the memo field coded is named
// as not read, the system field never.
TEST(ShapeReader, NullsAndMemosAsPythonDbfWroteThem) {
    const struct Case {
        const char* name;
        const char* type;  // python3-dbf's
        const char* fields;
        QStringList records;
        int nullable;  // fields that may hold null
    } cases[] = {
        {"Visual FoxPro", "vfp",
         "F_9 C(20) NULL; F_34 I NULL; F_35 Y NULL; F_36 B NULL; F_37 T NULL; F_38 N(8,2) NULL; "
         "F_39 D NULL; F_40 L NULL; F_41 M",
         {QString::fromUtf8("('Пункт 01', Null, Null, 2.5, Null, 12.25, date(2020, 1, 2), True, 'заметка')"),
          QString::fromUtf8("(Null, -7, Decimal('3.25'), Null, datetime(2024, 3, 15, 13, 45, 30), Null, Null, "
                            "Null, 'вторая заметка')"),
          QString::fromUtf8("('  две   улицы ', 0, Decimal('0'), -0.001, None, 7.75, None, False, '')")},
         8},
        {"dBASE III", "db3", "F_9 C(20); F_41 M; F_38 N(8,0)",
         {QString::fromUtf8("('Лесная', 'заметка', 15)"), "('', 'x', None)", "('a', '', -3)"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString shp = CopyFiles(PlainLayer(), dir.path());
        QFile::remove(dir.path() + "/t.dbf");
        QFile::remove(dir.path() + "/t.cpg");
        shapetest::PythonDbfTable(dir.path() + "/t.dbf", c.type, c.fields, c.records);
        const std::vector<QStringList> written = shapetest::PythonDbfValues(dir.path() + "/t.dbf");
        ASSERT_EQ(written.size(), 3u);

        TScriptedPrompter prompter;
        shp_f20s conv(&prompter);
        ASSERT_EQ(conv.OpenShapeFiles(shp), 0);
        std::vector<QStringList> values;
        ReadAll(conv, &values);
        ASSERT_EQ(values.size(), written.size());
        int nullable = 0;
        for (int k = 0, user = 0; k < conv.dbfFieldCount; ++k) {
            TDbfField& field = conv.dbfFields[std::size_t(k)];
            SCOPED_TRACE(field.name);
            field.code = 100 + uint16_t(k);  // every field imported
            const shp_f20s::FieldKind kind = shp_f20s::KindOf(field);
            if (field.nullBit >= 0) ++nullable;
            for (std::size_t r = 0; r < values.size(); ++r) {
                if (kind == shp_f20s::FieldKind::kSystem) {
                    EXPECT_EQ(values[r][k], QString()) << r;
                } else if (field.type[0] == 'M') {
                    EXPECT_EQ(kind, shp_f20s::FieldKind::kUnread);
                    EXPECT_EQ(values[r][k], QString()) << r;
                } else {
                    EXPECT_EQ(values[r][k], written[r].value(user)) << r;
                }
            }
            if (kind != shp_f20s::FieldKind::kSystem) ++user;
        }
        EXPECT_EQ(nullable, c.nullable);
        EXPECT_EQ(conv.UnreadFieldsLine(),
                  QString::fromUtf8(" Слой %1: значения полей файла dBASE %2 не читаются и не записаны: "
                                    "\"F_41\" (тип M, длина %3)")
                      .arg(shp, dir.path() + "/t.dbf")
                      .arg(QString(c.type) == "vfp" ? 4 : 10));
        EXPECT_TRUE(prompter.shown.empty());
    }
}

// The bits of Visual FoxPro's "_NullFlags" go in field order: first one to a Varchar
// (set when its value is shorter than the field, the length then in its last byte), then
// one to each field that may hold null; a field that may not takes none. A table of
// three fields, the first two nullable, as python3-dbf writes it with one record, its
// flags byte and the first field's kind patched.
TEST(ShapeReader, NullFlagBitsGoInFieldOrder) {
    QTemporaryDir dir;
    const QString shp = CopyFiles(PlainLayer(), dir.path());
    QFile::remove(dir.path() + "/t.dbf");
    QFile::remove(dir.path() + "/t.cpg");
    shapetest::PythonDbfTable(dir.path() + "/t.dbf", "vfp", "F_1 C(6) NULL; F_2 I NULL; F_3 C(4)",
                              {"('abc', 5, 'xy')", "('d', 6, 'z')", "('e', 7, 'w')"});
    const QByteArray table = ReadFile(dir.path() + "/t.dbf");
    // The descriptors: F_1, F_2, F_3, then "_NULLFLAGS" of one byte; the first record
    // behind the header, its values behind the deletion flag.
    ASSERT_EQ(table.mid(32 + 3 * 32, 10), QByteArray("_NULLFLAGS"));
    const int record = U16At(table, 8), first = 32 + 11, flags = record + 1 + 6 + 4 + 4;
    const struct Case {
        const char* name;
        bool varchar;  // F_1 a Varchar
        int flags;     // the first record's "_NullFlags" byte
        int last;      // F_1's last byte; -1 as written
        QStringList values;
    } cases[] = {
        {"no flag set", false, 0, -1, {"abc", "5", "xy", ""}},
        {"F_1 null", false, 0x01, -1, {"", "5", "xy", ""}},
        {"F_2 null", false, 0x02, -1, {"abc", "", "xy", ""}},
        {"a bit of no field's", false, 0x04, -1, {"abc", "5", "xy", ""}},
        {"both null", false, 0x03, -1, {"", "", "xy", ""}},
        {"a Varchar as long as its field", true, 0, -1, {"abc", "5", "xy", ""}},
        {"a Varchar of two bytes", true, 0x01, 2, {"ab", "5", "xy", ""}},
        {"a Varchar's length beyond its field", true, 0x01, 200, {"abc", "5", "xy", ""}},
        {"a Varchar null", true, 0x02, -1, {"", "5", "xy", ""}},
        {"F_2 null behind a Varchar", true, 0x04, -1, {"abc", "", "xy", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = table;
        if (c.varchar) bytes[first] = 'V';
        bytes[flags] = char(c.flags);
        if (c.last >= 0) bytes[record + 1 + 5] = char(c.last);
        WriteFile(dir.path() + "/t.dbf", bytes);
        TScriptedPrompter prompter;
        shp_f20s conv(&prompter);
        ASSERT_EQ(conv.OpenShapeFiles(shp), 0);
        std::vector<QStringList> values;
        ReadAll(conv, &values);
        ASSERT_EQ(values.size(), 3u);
        EXPECT_EQ(values[0], c.values);
        EXPECT_EQ(values[1], (QStringList{"d", "6", "z", ""}));
    }
    // A table of another writer than Visual FoxPro (dBASE III's version byte): the
    // reserved byte 18 flags nothing, no value is null.
    QByteArray bytes = table;
    bytes[0] = 0x03;
    bytes[flags] = 0x03;
    WriteFile(dir.path() + "/t.dbf", bytes);
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    ASSERT_EQ(conv.OpenShapeFiles(shp), 0);
    std::vector<QStringList> values;
    ReadAll(conv, &values);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], (QStringList{"abc", "5", "xy", ""}));
}

TEST(ShapeReader, OpeningRefusals) {
    struct Case {
        const char* name;
        bool shx, dbf;
        // Patch of the dBASE file; empty: none.
        std::function<void(QByteArray&)> patch;
        QString message;  // the report's text before the path
        const char* reportedExt;
        // The refusal's reason, "%1" the table's path; empty: none beyond the read error.
        QString reason = QString();
    };
    const auto headerLength = [](int h) { return [h](QByteArray& b) { PutU16At(b, 8, h); }; };
    // The points layer's table: three fields, so a header of 129 bytes, the last of them
    // the 0x0D that ends the descriptors.
    const auto fieldLength = [](int field, int delta) {
        return [field, delta](QByteArray& b) {
            b[32 + 32 * field + 16] = char(uchar(b[32 + 32 * field + 16]) + delta);
        };
    };
    const auto byte = [](int at, char value) { return [at, value](QByteArray& b) { b[at] = value; }; };
    const auto recordLength = [](int delta) {
        return [delta](QByteArray& b) { PutU16At(b, 10, U16At(b, 10) + delta); };
    };
    const auto tableOf = [](const QString& shp) {
        return [shp](QByteArray& b) { b = ReadFile(shp.left(shp.size() - 4) + ".dbf"); };
    };
    const QString disagrees =
        QString::fromUtf8("заголовок файла dBASE %1 не согласуется с описаниями его полей");
    const Case cases[] = {
        {"missing_index", false, true, nullptr, kOpenError, ".shx"},
        {"missing_table", true, false, nullptr, kOpenError, ".dbf"},
        {"short_header", true, true, [](QByteArray& b) { b.truncate(20); }, kReadError, ".dbf"},
        {"header_beyond_the_file", true, true, headerLength(32 * 151 + 33), kReadError, ".dbf"},
        {"header_of_65535_bytes", true, true, headerLength(65535), kReadError, ".dbf"},
        {"descriptors_cut", true, true, [](QByteArray& b) { b.truncate(32 + 40); }, kReadError, ".dbf"},
        {"fields_151", true, true, tableOf(WideLayer(151)), kReadError, ".dbf",
         QString::fromUtf8("в файле dBASE %1 полей: 151, а читается не более 150")},
        {"header_of_no_bytes", true, true, headerLength(0), kReadError, ".dbf", disagrees},
        {"header_32_short", true, true, headerLength(129 - 32), kReadError, ".dbf", disagrees},
        {"header_below_its_descriptors", true, true, headerLength(32), kReadError, ".dbf", disagrees},
        {"descriptors_not_ended", true, true, byte(128, ' '), kReadError, ".dbf", disagrees},
        {"field_one_byte_longer", true, true, fieldLength(1, 1), kReadError, ".dbf", disagrees},
        {"record_one_byte_shorter", true, true, recordLength(-1), kReadError, ".dbf", disagrees},
        {"record_of_no_bytes", true, true, [](QByteArray& b) { PutU16At(b, 10, 0); }, kReadError, ".dbf",
         disagrees},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString shp = CopyLayer(dir, c.name, c.shx, c.dbf);
        const QString base = shp.left(shp.size() - 4);
        if (c.patch) {
            QByteArray bytes = ReadFile(base + ".dbf");
            c.patch(bytes);
            WriteFile(base + ".dbf", bytes);
        }
        TScriptedPrompter prompter;
        shp_f20s conv(&prompter);
        EXPECT_EQ(conv.OpenShapeFiles(shp), -1);
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].icon, TUserPrompter::Icon::Critical);
        EXPECT_EQ(prompter.shown[0].title, "shp_f20s");
        EXPECT_EQ(prompter.shown[0].text, c.message + base + c.reportedExt);
        EXPECT_EQ(conv.dbfRefusal, c.reason.isEmpty() ? QString() : c.reason.arg(base + ".dbf"));
        EXPECT_EQ(conv.shpFile, nullptr);
        EXPECT_EQ(conv.shxFile, nullptr);
        EXPECT_EQ(conv.dbfFile, nullptr);
    }
}

// The records start where the table's header says: behind the byte that ends the field
// descriptors, and behind any bytes a writer put after it. Each record's values are those
// dbfdump reads from the table as written.
TEST(ShapeReader, RecordsStartWhereTheHeaderSays) {
    struct Case {
        const char* name;
        int pad;  // bytes behind the descriptors' end
    };
    const Case cases[] = {{"as written", 0}, {"one byte behind the end", 1}, {"31 bytes behind the end", 31}};
    const QString src = SharedLayers().points;
    const QString base = src.left(src.size() - 4);
    const QByteArray table = ReadFile(base + ".dbf");
    ASSERT_EQ(uchar(table[128]), 0x0D);
    const auto expected = shapetest::DbfDump(base + ".dbf");
    ASSERT_EQ(expected.size(), 3u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString shp = CopyLayer(dir, "padded", true, false);
        QByteArray bytes = table;
        bytes.insert(129, QByteArray(c.pad, '\0'));
        bytecodec::PutI16(reinterpret_cast<unsigned char*>(bytes.data()) + 8, int16_t(129 + c.pad));
        WriteFile(dir.path() + "/padded.dbf", bytes);
        TScriptedPrompter prompter;
        shp_f20s conv(&prompter);
        ASSERT_EQ(conv.OpenShapeFiles(shp), 0);
        EXPECT_EQ(conv.dbfFieldCount, 3);
        std::vector<QStringList> values;
        ReadAll(conv, &values);
        ASSERT_EQ(values.size(), expected.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(values[i][k], AsGdalReads(conv.dbfFields[std::size_t(k)], expected[i][k]))
                    << i << " " << k;
        EXPECT_TRUE(prompter.shown.empty());
    }
}

TEST(ShapeReader, MissingShapeFileNamesItself) {
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    EXPECT_EQ(conv.OpenShapeFiles("/nonexistent/layer.shp"), -1);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, kOpenError + "/nonexistent/layer.shp");
}

TEST(ShapeReader, HeaderAloneAndTableWithoutFields) {
    // shapelib writes the odd layers: an empty shape file (its 100-byte header only)
    // and a table without fields.
    QTemporaryDir dir;
    const QString base = dir.path() + "/empty";
    shapetest::RunTool("shpcreate", {base, "arc"});
    shapetest::RunTool("dbfcreate", {base});
    ASSERT_EQ(QFileInfo(base + ".shp").size(), 100);
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    ASSERT_EQ(conv.OpenShapeFiles(base + ".shp"), 0);
    EXPECT_EQ(conv.shapeType, 3);
    EXPECT_EQ(conv.dbfFieldCount, 0);
    EXPECT_EQ(conv.dbfDataStart, 33u);
    EXPECT_EQ(conv.DbfRecordLength(), 1);
    EXPECT_TRUE(ReadAll(conv).empty());
    EXPECT_TRUE(prompter.shown.empty());
}

TEST(ShapeReader, PartWithoutPointsAsShapelibWritesIt) {
    QTemporaryDir dir;
    const QString base = dir.path() + "/odd";
    shapetest::RunTool("shpcreate", {base, "arc"});
    // Three parts, the second without points: part starts 0, 1 and 1 (shpdump itself
    // refuses such a record).
    shapetest::RunTool("shpadd", {base, "1", "2", "+", "+", "3", "4", "5", "6"});
    shapetest::RunTool("dbfcreate", {base, "-s", "name", "10"});
    shapetest::RunTool("dbfadd", {base, "x"});
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    ASSERT_EQ(conv.OpenShapeFiles(base + ".shp"), 0);
    std::vector<QStringList> values;
    const auto shapes = ReadAll(conv, &values);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].parts, (std::vector<int32_t>{0, 1, 1, 3}));
    EXPECT_EQ(shapes[0].xy, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], QStringList{"x"});
    EXPECT_TRUE(prompter.shown.empty());
}

TEST(ShapeReader, HostileCountsAreReadErrors) {
    // The first record of the lines layer is a PolyLine of three parts and eight points.
    // Offsets within the file: record header at 100, type 108, box 112, NumParts 144,
    // NumPoints 148, part starts from 152.
    struct Case {
        const char* name;
        int offset;
        int32_t value;
    };
    const Case cases[] = {
        {"parts_negative", 144, -1},
        {"parts_3000", 144, 3000},
        {"parts_huge", 144, 0x7fffffff},
        {"points_negative", 148, -1},
        {"points_past_end", 148, 100000},
        {"points_huge", 148, 0x7fffffff},
        {"start_negative", 156, -5},
        {"starts_decrease", 160, 1},
        {"start_past_points", 160, 9},
    };
    const QByteArray original = ReadFile(SharedLayers().lines);
    ASSERT_EQ(bytecodec::GetI32(reinterpret_cast<const unsigned char*>(original.constData()) + 144), 3);
    ASSERT_EQ(bytecodec::GetI32(reinterpret_cast<const unsigned char*>(original.constData()) + 148), 8);
    const QString base = SharedLayers().lines.left(SharedLayers().lines.size() - 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString to = dir.path() + "/h";
        QByteArray bytes = original;
        bytecodec::PutI32(reinterpret_cast<unsigned char*>(bytes.data()) + c.offset, uint32_t(c.value));
        WriteFile(to + ".shp", bytes);
        ASSERT_TRUE(QFile::copy(base + ".shx", to + ".shx"));
        ASSERT_TRUE(QFile::copy(base + ".dbf", to + ".dbf"));
        TScriptedPrompter prompter;
        shp_f20s conv(&prompter);
        ASSERT_EQ(conv.OpenShapeFiles(to + ".shp"), 0);
        conv.shpPos = 100;
        TShpShape s;
        EXPECT_EQ(conv.ReadShapeRecord(s), -1);
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].text, kReadError + to + ".shp");
    }
}

TEST(ShapeReader, TruncatedFilesAreReadErrors) {
    const QByteArray original = ReadFile(SharedLayers().polygons);
    const QString base = SharedLayers().polygons.left(SharedLayers().polygons.size() - 4);
    for (int cut : {104, 110, 130, 150, int(original.size()) - 1}) {
        SCOPED_TRACE(cut);
        QTemporaryDir dir;
        const QString to = dir.path() + "/t";
        WriteFile(to + ".shp", original.left(cut));
        ASSERT_TRUE(QFile::copy(base + ".shx", to + ".shx"));
        ASSERT_TRUE(QFile::copy(base + ".dbf", to + ".dbf"));
        TScriptedPrompter prompter;
        shp_f20s conv(&prompter);
        ASSERT_EQ(conv.OpenShapeFiles(to + ".shp"), 0);
        ReadAll(conv);
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].text, kReadError + to + ".shp");
    }
}

TEST(ShapeReader, TruncatedTableIsAReadError) {
    QTemporaryDir dir;
    const QString shp = CopyLayer(dir, "cut");
    const QString dbf = dir.path() + "/cut.dbf";
    const QByteArray bytes = ReadFile(dbf);
    WriteFile(dbf, bytes.left(int(bytes.size()) - 60));
    TScriptedPrompter prompter;
    shp_f20s conv(&prompter);
    ASSERT_EQ(conv.OpenShapeFiles(shp), 0);
    std::vector<QStringList> values;
    ReadAll(conv, &values);
    EXPECT_EQ(values.size(), 2u);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, kReadError + dbf);
}

}  // namespace test_reading_cases
