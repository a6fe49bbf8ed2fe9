/*
 * Prepares a Shapefile import: code tables in a folder agreed through an ini key, and a small road
 * layer built byte by byte. WriteShapeDemo settles the folder first, then writes the tables and
 * hands three lines with their names to WriteLayer. That makes the .shp, .shx, .dbf and .prj
 * files, which must agree with each other in record order and count.
 */
#include "shapedemo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/bytecodec.h"
#include "model/cp1251.h"
#include "model/tresfstore.h"

namespace {

using Line = std::vector<std::pair<double, double>>;  // longitude, latitude in degrees

// A short write counts as failure too, and an existing file is replaced whole.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The shape format mixes byte orders: file code, lengths, offsets and record numbers are
// big-endian, the rest little-endian. The shift is done on the unsigned value to keep it well
// defined for negative numbers.
void PutBE32(unsigned char* p, int32_t v) {
    p[0] = uchar(uint32_t(v) >> 24);
    p[1] = uchar(uint32_t(v) >> 16);
    p[2] = uchar(uint32_t(v) >> 8);
    p[3] = uchar(v);
}

// The 100-byte header of a .shp or .shx file: PolyLine, the file length and the bounds.
QByteArray ShapeHeader(int32_t fileBytes, const double box[4]) {
    QByteArray h(100, '\0');
    auto* p = reinterpret_cast<unsigned char*>(h.data());
    PutBE32(p, 9994);
    // Lengths in this format count 16-bit words, hence the halving: a 124-byte index file is
    // stored as 62.
    PutBE32(p + 24, fileBytes / 2);
    bytecodec::PutI32(p + 28, 1000);
    bytecodec::PutI32(p + 32, 3);
    for (int i = 0; i < 4; ++i) bytecodec::PutF64(p + 36 + 8 * i, box[i]);
    return h;
}

// Record i of the .dbf describes shape i, so names must have as many entries as lines, in the same
// order. Stops at the first file that can't be written, leaving the earlier ones in place.
bool WriteLayer(const QString& shp, const std::vector<Line>& lines, const std::vector<std::string>& names) {
    // Starts inside out, beyond any degree value, so the first point replaces all four bounds.
    double box[4] = {1e9, 1e9, -1e9, -1e9};
    for (const Line& l : lines)
        for (const auto& [x, y] : l) {
            box[0] = std::min(box[0], x);
            box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x);
            box[3] = std::max(box[3], y);
        }
    QByteArray records, index;
    // Byte position of the next record in the .shp, starting right after the 100-byte header.
    int32_t offset = 100;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        // 44 bytes of type, bounds and counts, 4 for the single part's start, 16 for each point.
        // Four points give 112 bytes; with the 8-byte record header the record takes 120, so the
        // next one starts at byte 220 and its index entry holds 110.
        const int content = 44 + 4 + 16 * int(l.size());
        QByteArray r(8 + content, '\0');
        auto* p = reinterpret_cast<unsigned char*>(r.data());
        // Record numbers in the format start at 1, not 0.
        PutBE32(p, int32_t(i + 1));
        PutBE32(p + 4, content / 2);
        bytecodec::PutI32(p + 8, 3);
        double b[4] = {1e9, 1e9, -1e9, -1e9};
        for (const auto& [x, y] : l) {
            b[0] = std::min(b[0], x);
            b[1] = std::min(b[1], y);
            b[2] = std::max(b[2], x);
            b[3] = std::max(b[3], y);
        }
        for (int k = 0; k < 4; ++k) bytecodec::PutF64(p + 12 + 8 * k, b[k]);
        // Each line is one part whose first point is number 0; the points then begin at byte 56 of
        // the record.
        bytecodec::PutI32(p + 44, 1);
        bytecodec::PutI32(p + 48, int32_t(l.size()));
        bytecodec::PutI32(p + 52, 0);
        for (std::size_t k = 0; k < l.size(); ++k) {
            bytecodec::PutF64(p + 56 + 16 * k, l[k].first);
            bytecodec::PutF64(p + 64 + 16 * k, l[k].second);
        }
        QByteArray x(8, '\0');
        PutBE32(reinterpret_cast<unsigned char*>(x.data()), offset / 2);
        PutBE32(reinterpret_cast<unsigned char*>(x.data()) + 4, content / 2);
        index += x;
        records += r;
        offset += r.size();
    }
    // Cuts four characters, so shp must end in ".shp" for the companion files to share its name.
    const QString stem = shp.left(shp.size() - 4);
    if (!Write(shp, ShapeHeader(100 + int32_t(records.size()), box) + records)) return false;
    if (!Write(stem + ".shx", ShapeHeader(100 + int32_t(index.size()), box) + index)) return false;

    // dBASE III table with one text field NAME of 30 characters, Windows-1251.
    const int width = 30;
    QByteArray dbf(32 + 32 + 1, '\0');
    auto* d = reinterpret_cast<unsigned char*>(dbf.data());
    d[0] = 3;
    // The table's date is fixed instead of taken from the clock, which keeps the bytes the same on
    // every run.
    d[1] = 116;
    d[2] = 5;
    d[3] = 3;
    bytecodec::PutU32(d + 4, uint32_t(names.size()));
    // Header size: 32 bytes, one 32-byte field description and the closing 0x0D. The record length
    // that follows is 31, the deletion flag plus the 30 characters.
    bytecodec::PutU16(d + 8, 65);
    bytecodec::PutU16(d + 10, uint16_t(1 + width));
    std::memcpy(d + 32, "NAME", 4);
    d[32 + 11] = 'C';
    d[32 + 16] = uchar(width);
    d[64] = 0x0D;
    for (const std::string& n : names) {
        // Filled with spaces: the first marks the record as not deleted, the others pad the name.
        QByteArray rec(1 + width, ' ');
        // Converted before it is cut, because in Windows-1251 a letter is one byte and the cut
        // can't split it. "Смоленская дорога" takes 17 bytes and leaves 13 spaces.
        const std::string text = Cp1251(n.c_str());
        rec.replace(1, int(std::min<std::size_t>(text.size(), width)), text.data(),
                    int(std::min<std::size_t>(text.size(), width)));
        dbf += rec;
    }
    dbf += char(0x1A);
    if (!Write(stem + ".dbf", dbf)) return false;
    return Write(
        stem + ".prj",
        "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
        "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]");
}

}  // namespace

ShapeDemo WriteShapeDemo(const std::string& base, const std::string& technologicalIni) {
    ShapeDemo out;
    // The tables go where the technological ini file says; an ini without the key gets
    // it, naming <base>/SHP, in its own section at the end.
    std::string named = TResFStore::ReadIniValue("KTI_SHP_F20S", "SHP_PRIZN_XA", "", technologicalIni);
    while (!named.empty() && (named.back() == '\r' || named.back() == ' ')) named.pop_back();
    bool ok = true;
    QString tables = QString::fromLocal8Bit(named.c_str());
    // Only a missing or blank key is added, so a second run finds it and doesn't append the
    // section again.
    if (tables.isEmpty()) {
        tables = QDir(QString::fromStdString(base)).absoluteFilePath("SHP");
        QFile ini(QString::fromStdString(technologicalIni));
        ok = ini.open(QIODevice::Append) &&
             ini.write("\r\n[KTI_SHP_F20S]\r\nSHP_PRIZN_XA=" + QFile::encodeName(tables) + "\r\n") > 0;
    }
    // The result isn't checked here: a folder that couldn't be made shows up as failed writes
    // below.
    QDir().mkpath(tables);
    const auto table = [&](const char* name, const char* utf8) {
        return Write(tables + "/" + name, QByteArray(utf8));
    };
    // The codes offered for point, line and area layers ('#' between the sections) are
    // classes the demo classifier draws in that kind, so an imported layer looks as its
    // class does.
    ok = table("KL_KODI.TXT",
               "314200001: Колодец\n412000001: Населённый пункт\n#612300002: Автомобильная дорога\n"
               "613200002: Грунтовая дорога\n311400002: Река\n#711000003: Лес\n311200003: Озеро\n") &&
         ok;
    // The call stands before "&& ok" so that each table is still attempted after an earlier one
    // failed.
    ok = table("ATRIBUTI_F20S.TXT", "9:Название/") && ok;
    ok = table("SHP_F20S(height).TXT", "") && ok;
    ok = table("NAME_SLOI.TXT", "wells=31420000/Колодцы*\n") && ok;

    const QString folder = QDir(QString::fromStdString(base)).absoluteFilePath("Demo/Shape");
    QDir().mkpath(folder);
    const std::vector<Line> lines = {{{32.05, 54.78}, {32.30, 54.80}, {32.55, 54.86}, {32.80, 54.90}},
                                     {{32.40, 54.70}, {32.42, 54.95}, {32.45, 55.20}},
                                     {{32.10, 55.10}, {32.50, 55.05}, {32.90, 55.15}}};
    const QString shp = folder + "/roads.shp";
    ok = WriteLayer(shp, lines, {"Смоленская дорога", "Рославльская дорога", "Духовщинская дорога"}) && ok;
    // The paths are filled in even on failure, so callers must look at ok first.
    out.tablesFolder = tables.toStdString();
    out.layer = shp.toStdString();
    out.ok = ok;
    return out;
}
