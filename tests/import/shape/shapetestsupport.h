#pragma once
// Layers for the Shapefile converter's tests, made at test time by the real tools:
// ogr2ogr from small GeoJSON texts, shapelib's shpcreate/shpadd/dbfcreate/dbfadd for
// the odd cases; shpdump and dbfdump read them back as the reference.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

#include "fixtures/filesizelimit.h"

namespace shapetest {

// Runs a tool found on the PATH; its standard output. Fails the test when the tool
// is missing or ends with an error.
QByteArray RunTool(const QString& program, const QStringList& args);

// Writes a GeoJSON text and converts it with ogr2ogr into <folder>/<name>.shp with
// Windows-1251 attributes (another encoding when `extra` holds "-lco ENCODING=..."); the
// path of the .shp file.
QString OgrLayer(const QString& folder, const QString& name, const QString& geojson,
                 const QStringList& extra = {});

// One shape as shpdump prints it: type name, points as "(x,y)" with %.15g, and the
// indices of the vertices that begin a part.
struct DumpedShape {
    QString type;
    QStringList points;
    std::vector<int> partStarts;
};
std::vector<DumpedShape> ShpDump(const QString& shp);

// Records as "dbfdump -m -r" prints them: per record the raw value of every field.
std::vector<QStringList> DbfDump(const QString& dbf);

// Records of a dBASE table as GDAL reads them (ogr2ogr to CSV): per record the text of
// every field, decoded in the code page the table's .cpg or language driver byte names.
std::vector<QStringList> GdalRecords(const QString& dbf);

// Writes a dBASE table with python3-dbf (the distribution's python3-dbf module), as a
// program using it does: `type` "db3", or "vfp" for Visual FoxPro (version byte 0x30 and
// a 263-byte backlink behind the field descriptors); the fields in the module's notation
// ("NAME C(20); N N(6,0)", "F I NULL" for a field that may hold null), each record a
// Python tuple ("('Лесная', 3)", with Decimal(...), date(...) and datetime(...) for
// currencies, dates and date-times, and Null for a null); the text in
// Windows-1251, named by the language driver byte.
void PythonDbfTable(const QString& dbf, const QString& type, const QString& fields,
                    const QStringList& records);

// The records of a dBASE table as python3-dbf reads them: per record the value of every
// field but the system ones, as the converter writes values: a null (and an empty date)
// empty, a logical "T" or "F", a date "yyyyMMdd", a date-time "yyyyMMdd hh:mm:ss", a
// currency as its exact decimal without trailing zeros, a double as its shortest text,
// a text simplified; a memo as its text from the memo file.
std::vector<QStringList> PythonDbfValues(const QString& dbf);

// Writes a point layer with pyshp (the distribution's python3-pyshp module), as a program
// using it does: <shp> with its index and table, text in Windows-1251; the fields a
// Python list of pyshp's field arguments ("[('NAME', 'C', 20), ('', 'C', 10)]"), each
// record a Python pair of the point and the values ("((32.1, 54.8), ('Лесная', 'a'))"),
// the point None for a Null shape.
void PyshpPointLayer(const QString& shp, const QString& fields, const QStringList& records);

// The bytes of a dBASE table as other writers leave them: `n` spare bytes (zero) behind
// the 0x0D that ends the field descriptors, the header length grown by as many; or every
// record grown by `n` spare bytes (`fill`) behind its last field, the record length grown
// by as many.
void SpareBehindTheDescriptors(QByteArray& table, int n);
void SpareBehindTheFields(QByteArray& table, int n, char fill);

// Marks records of a dBASE table deleted ('*' in their first byte), as a dBASE program
// deletes them: in place, the records counted from 0.
void MarkDeleted(const QString& dbf, const std::vector<int>& records);

// The disk full for every file this process writes while it lives.
using FileSizeLimit = fixtures::FileSizeLimit;

// Every file under a folder (hidden ones included), by its path relative to the folder,
// with its bytes.
std::map<QString, QByteArray> FolderFiles(const QString& folder);

// Raw file access.
QByteArray ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);

}  // namespace shapetest
