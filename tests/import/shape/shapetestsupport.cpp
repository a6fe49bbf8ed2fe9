/*
 * Makes shape layers and dBASE tables with external programs and Python scripts, changes table
 * bytes in place and reads the results back as text. RunTool starts the programs for the makers
 * and the dump readers, while ReadFile and WriteFile carry the direct byte access. Failures are
 * reported through gtest, and a reader may then still return an empty or partial result. The
 * byte-editing functions rely on the dBASE header, with its record count at byte 4, header length
 * at byte 8 and record length at byte 10, low byte first.
 */
#include "shapetestsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

#include "model/cp1251.h"

namespace shapetest {

QByteArray RunTool(const QString& program, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(program);
    EXPECT_FALSE(exe.isEmpty()) << program.toStdString() << " is not installed (scripts/deps.sh installs it)";
    // EXPECT only records the failure and goes on, so the return is needed to keep an empty path
    // from being started.
    if (exe.isEmpty()) return {};
    QProcess p;
    p.start(exe, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(' ').toStdString() << "\n"
                               << p.readAllStandardError().toStdString();
    return out;
}

QString OgrLayer(const QString& folder, const QString& name, const QString& geojson,
                 const QStringList& extra) {
    const QString json = folder + "/" + name + ".geojson";
    WriteFile(json, geojson.toUtf8());
    // ogr2ogr runs once per text and options in a test program; the same layer asked
    // for again is a copy of its files (their bytes do not depend on the layer's name).
    static QTemporaryDir cache;
    static QHash<QString, QString> made;  // text and options -> the cached layer's stem
    // The zero character keeps the parts apart: the options "a", "b" and the single option "ab"
    // get different keys.
    const QString key = geojson + QChar(0) + extra.join(QChar(0));
    QString stem = made.value(key);
    if (stem.isEmpty()) {
        // The number of layers made so far names the folder, 0 for the first and 1 for the next,
        // so no two stems meet.
        stem = cache.path() + "/" + QString::number(made.size()) + "/layer";
        QDir().mkpath(QFileInfo(stem).absolutePath());
        QStringList args = {"-q", "-f", "ESRI Shapefile"};
        if (!extra.join(' ').contains("ENCODING="))
            args << "-lco"
                 << "ENCODING=CP1251";
        // ogr2ogr takes the destination before the source.
        args << extra << stem + ".shp" << json;
        RunTool("ogr2ogr", args);
        made.insert(key, stem);
    }
    for (const char* suffix : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) {
        const QString to = folder + "/" + name + suffix;
        // QFile::copy does not overwrite. Removing first also drops an old .cpg or .prj when the
        // cached layer has none.
        QFile::remove(to);
        if (QFile::exists(stem + suffix)) EXPECT_TRUE(QFile::copy(stem + suffix, to)) << to.toStdString();
    }
    return folder + "/" + name + ".shp";
}

namespace {

// The casts to uchar stop a byte above 0x7F from turning negative where char is signed: A1 00 must
// give 161.
int U16At(const QByteArray& b, int at) {
    return int(uchar(b[at])) | int(uchar(b[at + 1])) << 8;
}
void PutU16At(QByteArray& b, int at, int value) {
    b[at] = char(value & 0xFF);
    b[at + 1] = char((value >> 8) & 0xFF);
}

}  // namespace

// The records move back by `n` bytes, and the header length must grow with them or readers would
// take the spare bytes for the first record. With a header of 65 and `n` 10, records begin at 75.
// The sum must fit in 16 bits.
void SpareBehindTheDescriptors(QByteArray& table, int n) {
    const int header = U16At(table, 8);
    table.insert(header, QByteArray(n, '\0'));
    PutU16At(table, 8, header + n);
}

// Rebuilds the table in a second array, since the old record length is needed to cut each record
// out. With records of 21 bytes and `n` 3, each takes 24, and 24 goes into the header.
void SpareBehindTheFields(QByteArray& table, int n, char fill) {
    const int header = U16At(table, 8), record = U16At(table, 10);
    const int records = U16At(table, 4) | U16At(table, 6) << 16;
    QByteArray out = table.left(header);
    for (int i = 0; i < records; ++i) out += table.mid(header + i * record, record) + QByteArray(n, fill);
    // Keeps what follows the last record, such as an end-of-file mark.
    out += table.mid(header + records * record);
    PutU16At(out, 10, record + n);
    table = out;
}

void MarkDeleted(const QString& dbf, const std::vector<int>& records) {
    QByteArray bytes = ReadFile(dbf);
    // Ensures that the header fields at bytes 8 and 10 can be read.
    ASSERT_GE(bytes.size(), 32);
    const int headerLength = U16At(bytes, 8), recordLength = U16At(bytes, 10);
    for (const int k : records) {
        const qint64 at = headerLength + qint64(k) * recordLength;
        // A record outside the table ends the function before WriteFile, so the file on disk stays
        // as it was. With a header of 65 and records of 21 bytes, record 2 is marked at byte 107.
        ASSERT_LT(at, bytes.size()) << "record " << k;
        bytes[at] = '*';
    }
    WriteFile(dbf, bytes);
}

std::vector<DumpedShape> ShpDump(const QString& shp) {
    const QString text = QString::fromUtf8(RunTool("shpdump", {shp}));
    std::vector<DumpedShape> shapes;
    static const QRegularExpression shapeLine(QStringLiteral("^Shape:(\\d+) \\((\\w+)\\)"));
    // Captures x, y and the word, if one follows, behind the closing bracket; the other numbers in
    // the brackets are skipped. "+ (20,30,0,0) Ring" gives 20, 30 and "Ring".
    static const QRegularExpression vertexLine(
        QStringLiteral("^\\s*\\+?\\s*\\(([^,]+),([^,]+),[^)]*\\)\\s*(\\S*)"));
    for (const QString& line : text.split('\n')) {
        const auto s = shapeLine.match(line);
        if (s.hasMatch()) {
            shapes.push_back({s.captured(2), {}, {}});
            continue;
        }
        // Until the first shape line there is no shape to add points to, and shapes.back() would
        // be undefined.
        if (shapes.empty() || line.trimmed().startsWith("Bounds") || line.trimmed().startsWith("to"))
            continue;
        const auto v = vertexLine.match(line);
        if (!v.hasMatch()) continue;
        DumpedShape& cur = shapes.back();
        // A word behind the vertex marks the start of a part. The size is taken before the point
        // is added, so it is that point's own index.
        if (!v.captured(3).isEmpty()) cur.partStarts.push_back(int(cur.points.size()));
        cur.points << "(" + v.captured(1).trimmed() + "," + v.captured(2).trimmed() + ")";
    }
    return shapes;
}

std::vector<QStringList> DbfDump(const QString& dbf) {
    const QByteArray out = RunTool("dbfdump", {"-m", "-r", dbf});
    std::vector<QStringList> records;
    for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith("Record: ")) {
            records.emplace_back();
            continue;
        }
        // Splits at the first ": " only, so the line "NAME: a: b" keeps the value "a: b".
        const int colon = line.indexOf(": ");
        if (records.empty() || colon < 0) continue;
        const QByteArray raw = line.mid(colon + 2);
        records.back() << FromCp1251(raw.constData(), int(raw.size()));
    }
    return records;
}

std::vector<QStringList> GdalRecords(const QString& dbf) {
    const QString text = QString::fromUtf8(RunTool("ogr2ogr", {"-f", "CSV", "/vsistdout/", dbf}));
    // The rows of the CSV text: fields between commas, a quoted field's "" a quote.
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    // Inside quotes, commas and line ends belong to the value. The row "a ""b""",5 gives the
    // fields a "b" and 5.
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != '"')
                field += c;
            else if (i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',' || c == '\n') {
            row << field;
            field.clear();
            if (c == '\n') rows.push_back(std::exchange(row, {}));
        } else if (c != '\r') {
            field += c;
        }
    }
    // A last line without a line end is still held in `row` and `field`.
    if (!row.isEmpty() || !field.isEmpty()) rows.push_back(row << field);
    // The first row names the fields.
    if (!rows.empty()) rows.erase(rows.begin());
    return rows;
}

namespace {

// The distribution's python3, for which its python modules are installed (a python3 of
// another origin may come first on the PATH).
QString DistributionPython() {
    // Searches /usr/bin alone. The fallback is a bare name, which RunTool then looks up on the
    // PATH.
    const QString python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    return python.isEmpty() ? QStringLiteral("python3") : python;
}

}  // namespace

void PyshpPointLayer(const QString& shp, const QString& fields, const QStringList& records) {
    // With -c, sys.argv[0] is "-c", so the path and the fields are arguments 1 and 2 and the
    // records start at 3. A null shape still gets its table record, which keeps shapes and records
    // in step.
    const char* const script = R"(import ast, sys, shapefile
path, fields = sys.argv[1:3]
w = shapefile.Writer(path, shapeType=shapefile.POINT, encoding='cp1251')
for field in ast.literal_eval(fields):
    w.field(*field)
for record in sys.argv[3:]:
    point, values = ast.literal_eval(record)
    if point is None:
        w.null()
    else:
        w.point(*point)
    w.record(*values)
w.close()
)";
    RunTool(DistributionPython(), QStringList{"-c", QString::fromUtf8(script), shp, fields} + records);
    EXPECT_TRUE(QFileInfo::exists(shp)) << shp.toStdString();
}

void PythonDbfTable(const QString& dbf, const QString& type, const QString& fields,
                    const QStringList& records) {
    // The records go through eval, as literal_eval would refuse calls such as Decimal(...) or
    // date(...). Only the names in the dictionary can be used in them; a new kind of value needs
    // its name added there.
    const char* const script = R"(import datetime, decimal, sys, dbf
path, kind, fields = sys.argv[1:4]
table = dbf.Table(path, fields, dbf_type=kind, codepage='cp1251')
table.open(dbf.READ_WRITE)
names = {'__builtins__': {}, 'Decimal': decimal.Decimal, 'datetime': datetime.datetime, 'date': datetime.date,
         'None': None, 'Null': dbf.Null}
for record in sys.argv[4:]:
    table.append(eval(record, names))
table.close()
)";
    RunTool(DistributionPython(), QStringList{"-c", QString::fromUtf8(script), dbf, type, fields} + records);
    EXPECT_TRUE(QFileInfo::exists(dbf)) << dbf.toStdString();
}

std::vector<QStringList> PythonDbfValues(const QString& dbf) {
    // The order of the type tests matters: bool is a kind of int, and datetime a kind of date, so
    // each must come before the wider type. Format 'f' undoes the exponent that normalize may
    // leave: 100.00 becomes 1E+2, then "100". json.dumps escapes non-ASCII text, so the output
    // does not depend on the console's encoding.
    const char* const script = R"(import datetime, decimal, json, sys, dbf
table = dbf.Table(sys.argv[1])
table.open(dbf.READ_ONLY)
def text(v):
    if v is None or v is dbf.Null:
        return ''
    if isinstance(v, bool):
        return 'T' if v else 'F'
    if isinstance(v, datetime.datetime):
        return v.strftime('%Y%m%d %H:%M:%S')
    if isinstance(v, datetime.date):
        return v.strftime('%Y%m%d')
    if isinstance(v, decimal.Decimal):
        return format(v.normalize(), 'f')
    if isinstance(v, float):
        return repr(v)
    if isinstance(v, int):
        return str(v)
    return ' '.join(str(v).split())
print(json.dumps([[text(v) for v in record] for record in table]))
table.close()
)";
    const QByteArray out = RunTool(DistributionPython(), {"-c", QString::fromUtf8(script), dbf});
    std::vector<QStringList> rows;
    // Output that is not valid JSON parses to an empty document and so gives no rows.
    for (const QJsonValue& row : QJsonDocument::fromJson(out).array()) {
        QStringList values;
        for (const QJsonValue& v : row.toArray()) values << v.toString();
        rows.push_back(values);
    }
    return rows;
}

std::map<QString, QByteArray> FolderFiles(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Relative paths as keys let the contents of two folders be compared directly.
        files[QDir(folder).relativeFilePath(path)] = ReadFile(path);
    }
    return files;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    // ASSERT cannot be used in a function that returns a value. A file that does not open fails
    // the test and yields an empty array.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // ASSERT leaves only this function; the caller goes on after a failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

}  // namespace shapetest
