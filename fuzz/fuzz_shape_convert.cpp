// Fuzzes the whole Shapefile import of one layer: Convert with the code tables, a new
// settings file answered for the layer, the input coordinate system and the output
// ellipsoid chosen by the input, the output set written into a scratch folder. The
// run ends with its result and its boxes; no crash, hang, leak or sanitizer report,
// and no file of the run left outside the output set.
//
// Input: one control byte (input system, output ellipsoid, attributes on or off), then
// the shape file, the dBASE table, the projection text and the code page file as
// fuzzsupport::Split takes them apart. Initial inputs: point, line and polygon layers
// written here, some with a code page file (of code pages of one and several bytes, and
// names of none), some with records marked deleted.

#include <QDir>
#include <QFile>
#include <QSettings>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "import/shape/shp_dialogs.h"
#include "import/shape/shp_f20s.h"
#include "silentprompter.h"

namespace {

// Chooses the layer and the output set; nothing else.
class RunPrompter : public TSilentPrompter {
public:
    QStringList files;
    QString out;
    QStringList OpenFileNames(const QString&, const QString&, const QString&) override { return files; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return out; }
};

// A new settings file; the layer answered with a code of its kind and every field
// given a characteristic.
class RunDialogs : public TShpDialogs {
public:
    QString ini;
    int combo = 0;
    bool wgs = false;
    bool withoutAttributes = false;
    bool InputData(shp_f20s& c, const QStringList& files) override {
        QStringList items;
        const bool offered = c.ClassifyInputFiles(files, items);
        if (c.settingsMode != 2) {
            c.settingsMode = 1;
            c.settingsPath = ini;
        }
        c.ApplyInputChoice(withoutAttributes, offered, combo, QStringLiteral("37"),
                           wgs ? QStringLiteral("WGS-84") : QStringLiteral("CK-42"));
        return true;
    }
    int LayerSettings(shp_f20s& c, const QString& path) override {
        QStringList codes;
        QString kind;
        const int r = c.PrepareLayerSettings(path, codes, kind);
        if (r != 0) return r;
        c.TakeCodeItem(codes.value(0, QStringLiteral("311200002: x")));
        static const uint16_t kCodes[] = {9, 4, 900, 17, 91};
        for (int i = 0; i < c.dbfFieldCount; ++i) c.dbfFields[size_t(i)].code = kCodes[i % 5];
        c.maxHeight = QStringLiteral("30");
        return 1;
    }
    void ErrorMessage(const QString&) override {}
};

void PutLe32(std::string& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
}
void PutBe32(std::string& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((uint32_t(v) >> (8 * (3 - i))) & 0xFF);
}
void PutF64(std::string& b, size_t at, double v) {
    uint64_t u = 0;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) b[at + size_t(i)] = char((u >> (8 * i)) & 0xFF);
}

// A shape file of one type whose records are lists of parts of x, y points.
std::string ShapeFile(int type, const std::vector<std::vector<std::vector<double>>>& records) {
    std::string b(100, '\0');
    PutBe32(b, 0, 9994);
    PutLe32(b, 28, 1000);
    PutLe32(b, 32, type);
    int number = 0;
    for (const auto& parts : records) {
        std::string r;
        if (type == 1) {
            r.assign(20, '\0');
            PutLe32(r, 0, 1);
            PutF64(r, 4, parts[0][0]);
            PutF64(r, 12, parts[0][1]);
        } else {
            int points = 0;
            for (const auto& p : parts) points += int(p.size() / 2);
            r.assign(44 + 4 * parts.size() + 16 * size_t(points), '\0');
            PutLe32(r, 0, type);
            PutLe32(r, 36, int32_t(parts.size()));
            PutLe32(r, 40, points);
            size_t at = 44 + 4 * parts.size();
            int start = 0;
            for (size_t k = 0; k < parts.size(); ++k) {
                PutLe32(r, 44 + 4 * k, start);
                for (double v : parts[k]) PutF64(r, (at += 8) - 8, v);
                start += int(parts[k].size() / 2);
            }
        }
        std::string head(8, '\0');
        PutBe32(head, 0, ++number);
        PutBe32(head, 4, int32_t(r.size() / 2));
        b += head + r;
    }
    PutBe32(b, 24, int32_t(b.size() / 2));
    return b;
}

// A dBASE table of a character field NAME (10) and a numeric field H (5), one record a
// row; the records of `deleted` marked deleted.
std::string Table(const std::vector<std::pair<std::string, std::string>>& rows,
                  const std::vector<int>& deleted = {}) {
    std::string b(32 + 64 + 1, '\0');
    b[0] = 3;
    PutLe32(b, 4, int32_t(rows.size()));
    b[8] = char(97), b[9] = 0;    // header length
    b[10] = char(16), b[11] = 0;  // record length
    std::memcpy(&b[32], "NAME", 4);
    b[43] = 'C';
    b[48] = 10;
    std::memcpy(&b[64], "H", 1);
    b[75] = 'N';
    b[80] = 5;
    b[96] = 0x0d;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto& [name, h] = rows[k];
        const bool gone = std::find(deleted.begin(), deleted.end(), int(k)) != deleted.end();
        std::string r = (gone ? "*" : " ") + name.substr(0, 10);
        r.resize(11, ' ');
        std::string hv = h.substr(0, 5);
        r += std::string(5 - hv.size(), ' ') + hv;
        b += r;
    }
    return b + "\x1a";
}

std::vector<std::string> InitialInputs() {
    const std::string gk =
        "PROJCS[\"Pulkovo_1942_GK_Zone_7N\",GEOGCS[\"GCS_Pulkovo_1942\",DATUM[\"D_Pulkovo_1942\","
        "SPHEROID[\"Krassowsky_1940\",6378245.0,298.3]]]]";
    const std::string wgs =
        "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137,298.257]]]";
    const std::string table = Table({{"Лес", "12"}, {"", ""}, {"Ока", "3.5"}});
    std::vector<std::string> out;
    const auto add = [&](char control, const std::string& shp, const std::string& prj,
                         const std::string& cpg = std::string(), const std::string& dbf = std::string()) {
        out.push_back(std::string(1, control) +
                      fuzzsupport::Join({shp, dbf.empty() ? table : dbf, prj, cpg}));
    };
    add(0, ShapeFile(1, {{{37.6, 55.75}}, {{37.61, 55.76}}, {{37.62, 55.77}}}), wgs);
    // The table's names are UTF-8 bytes: read as UTF-8, and as DOS 866.
    add(0, ShapeFile(1, {{{37.6, 55.75}}, {{37.61, 55.76}}}), wgs, "UTF-8\n");
    add(0, ShapeFile(3, {{{37.6, 55.75, 37.62, 55.76}, {37.7, 55.8, 37.71, 55.81}}}), wgs, "OEM 866");
    add(0, ShapeFile(3, {{{37.6, 55.75, 37.62, 55.76, 37.62, 55.76}, {37.7, 55.8, 37.71, 55.81}}}), wgs);
    // Code pages the codecs know by other names, of one and of several bytes, and names
    // of none.
    const std::string points = ShapeFile(1, {{{37.6, 55.75}}, {{37.61, 55.76}}, {{37.62, 55.77}}});
    for (const char* cpg :
         {"KOI8-R", "88595", "1252", "Big5", "Shift_JIS", "GB18030", "UTF-9", "UTF-16", " "})
        add(0, points, wgs, cpg);
    // Records marked deleted: the first, and one whose point lies beyond the sphere.
    add(0, points, wgs, std::string(), Table({{"Лес", "12"}, {"", ""}, {"Ока", "3.5"}}, {0}));
    add(0, ShapeFile(1, {{{37.6, 55.75}}, {{1e300, 55.76}}, {{37.62, 55.77}}}), wgs, "UTF-8",
        Table({{"Лес", "12"}, {"x", "1"}, {"Ока", "3.5"}}, {1}));
    add(2,
        ShapeFile(5, {{{37.6, 55.75, 37.6, 55.8, 37.7, 55.8, 37.6, 55.75},
                       {37.62, 55.76, 37.65, 55.76, 37.62, 55.78, 37.62, 55.76}},
                      {{38.0, 56.0, 38.0, 56.1, 38.1, 56.1, 38.0, 56.0},
                       {37.0, 55.0, 37.0, 55.1, 37.1, 55.0, 37.0, 55.0}}}),
        wgs);
    add(0, ShapeFile(3, {{{7512000.5, 6180000, 7513000, 6181000}}}), gk);
    add(3, ShapeFile(1, {{{7512000.5, 6180000}}}), "");
    add(1 | 4, ShapeFile(1, {{{412000.5, 6180000}}}), "");
    // A geographic layer without a projection file, a vertex at longitude -1.67e35.
    add(0, ShapeFile(1, {{{-1.67e35, 55.75}}, {{37.6, 55.7}}}), "");
    return out;
}

QString WriteTables(const QString& dir) {
    QDir().mkpath(dir);
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir + QLatin1Char('/') + QLatin1String(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    };
    write("KL_KODI.TXT", "511300001: a\n#311200002: b\n#711110003: c\n");
    write("ATRIBUTI_F20S.TXT", "9:name/");
    write("SHP_F20S(height).TXT", "31120000*24:150#71111000*34:2");
    write("NAME_SLOI.TXT", "rivers=31410000/x*\n");
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, InitialInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 2 << 20) return 0;
    const QString scratch = QString::fromStdString(fuzzsupport::ScratchFolder());
    static const QString tables = WriteTables(scratch + QStringLiteral("/tables"));
    const QString folder = scratch + QStringLiteral("/layer");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const std::vector<std::string> parts = fuzzsupport::Split(data + 1, size - 1, 4);
    const QString base = folder + QStringLiteral("/roads.");
    fuzzsupport::WriteFile((base + QStringLiteral("shp")).toStdString(), parts[0]);
    fuzzsupport::WriteFile((base + QStringLiteral("shx")).toStdString(), std::string());
    fuzzsupport::WriteFile((base + QStringLiteral("dbf")).toStdString(), parts[1]);
    if (!parts[2].empty()) fuzzsupport::WriteFile((base + QStringLiteral("prj")).toStdString(), parts[2]);
    if (!parts[3].empty()) fuzzsupport::WriteFile((base + QStringLiteral("cpg")).toStdString(), parts[3]);

    RunPrompter prompter;
    prompter.files = {base + QStringLiteral("shp")};
    prompter.out = folder + QStringLiteral("/out.s16");
    RunDialogs dialogs;
    dialogs.ini = folder + QStringLiteral("/layers.ini");
    dialogs.combo = data[0] & 3;
    dialogs.wgs = (data[0] & 4) != 0;
    dialogs.withoutAttributes = (data[0] & 8) != 0;
    shp_f20s conv(&prompter);
    conv.Convert(folder, tables, dialogs, TShpProgress{});

    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (name.startsWith(QLatin1String("roads.")) || name.startsWith(QLatin1String("layers.ini")) ||
            name == QLatin1String("Report_Shape_file_F20S.txt"))
            continue;
        if (name != QLatin1String("out.s16") && name != QLatin1String("out.m16") &&
            name != QLatin1String("out.h16") && name != QLatin1String("out.p16"))
            __builtin_trap();
    }
    return 0;
}
