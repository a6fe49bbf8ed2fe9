// Fuzzes the whole SXF import of one file: ConvertFiles with code tables for every map
// kind and common scale, the output set written into a scratch folder. Whatever the
// file holds, the run ends with its result and every box shown; no crash, hang, leak
// or sanitizer report, and never a file of the run left outside the output set.
//
// Initial inputs: cuts of the real sheet ../shared/data/sxf/K37007.SXF beside the
// checkout (its head and its first records, the record count set to match), and
// sheets of the test writer in both editions with labels, templates and holes.

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "import/sxf/qkonvsxf_f20m.h"
#include "silentprompter.h"
#include "support/sxfwriter.h"

#ifndef TERVAN_SHARED_SXF
#define TERVAN_SHARED_SXF ""
#endif

namespace {

// Answers the map type with a digital map and the save dialog with the scratch set.
class RunPrompter : public TSilentPrompter {
public:
    QString out;
    QString SaveFileName(const QString&, const QString&, const QString&) override { return out; }
    bool ChooseItem(const QString&, const QString&, const QStringList& items, int current,
                    QString& choice) override {
        choice = items.value(current);
        return true;
    }
};

uint32_t Le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + size_t(i)])) << (8 * i);
    return v;
}

// The head of a 4.0 sheet and its first `records` records, the descriptor's count set
// to them.
std::string FirstRecords(const std::string& sheet, int records) {
    const size_t head = 400 + 52;
    if (sheet.size() < head) return {};
    size_t pos = head;
    int n = 0;
    while (n < records && pos + 32 <= sheet.size()) {
        const uint32_t length = Le32(sheet, pos + 4);
        if (length < 32 || pos + length > sheet.size()) break;
        pos += length;
        ++n;
    }
    std::string out = sheet.substr(0, pos);
    for (int i = 0; i < 4; ++i) out[400 + 40 + size_t(i)] = char((uint32_t(n) >> (8 * i)) & 0xFF);
    return out;
}

std::vector<std::string> InitialInputs() {
    std::vector<std::string> out;
    const std::string sheet = fuzzsupport::ReadFile(TERVAN_SHARED_SXF);
    if (!sheet.empty()) {
        for (int records : {1, 4, 16, 64, 256, 1024}) out.push_back(FirstRecords(sheet, records));
        out.push_back(sheet);
    }
    sxfw::Record line;
    line.code = 31120000;
    line.ownNumber = 1;
    line.points = {{6000000.0, 7400000.0}, {6001000.0, 7401000.0}};
    sxfw::Record area;
    area.code = 31410000;
    area.ownNumber = 2;
    area.localisation = 1;
    area.points = {{6000000, 7400000}, {6010000, 7400000}, {6010000, 7410000}, {6000000, 7400000}};
    area.subobjects = {{{{6001000, 7401000}, {6002000, 7401000}, {6001000, 7401000}}, {}}};
    sxfw::SemBlock link;
    link.Int(218, 4, 4);
    area.semantics = link.Bytes();
    sxfw::Record label;
    label.code = 91000000;
    label.ownNumber = 4;
    label.localisation = 3;
    label.textInMetric = true;
    label.text = "label";
    label.points = {{6000500, 7400500}, {6000500, 7400900}};
    sxfw::SemBlock back;
    back.Text866(9, "name").Int(218, 4, 2);
    label.semantics = back.Bytes();
    sxfw::Record templ = label;
    templ.ownNumber = 5;
    templ.localisation = 5;
    templ.text = "10-12";
    templ.semantics.clear();
    for (int version : {4, 3}) {
        for (bool device : {false, true}) {
            sxfw::File f;
            f.passport = device ? sxfw::DeviceSheet100k() : sxfw::RealSheet100k();
            f.passport.version = version;
            f.records = {line, area, label, templ};
            out.push_back(sxfw::Encode(f));
        }
    }
    return out;
}

// The code tables of every map kind at the common scales, in the scratch folder.
QString WriteTables() {
    const QString dir = QString::fromStdString(fuzzsupport::ScratchFolder()) + QStringLiteral("/kti");
    QDir().mkpath(dir);
    const QByteArray objects =
        "31120000*0=31120000*2\n31410000*1=31410000*3\n91000000*3=91000000*4\n91000000*5=91000000*7\n"
        "51200000*2=51200000*1\n71111110*1=71111110*3\n44100000*2\n61100000*0=61230000*2:4=7\n";
    const QByteArray characteristics = "@9=9\n*=*\n@4=4\n1=2\n*=*\n@218=18\n*=*\n@220=220\n*=*\n@31=31\n2=\n";
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir + QLatin1Char('/') + name);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    };
    for (const char* kind : {"imp_tk_", "imp_ogk_", "imp_pg_", "imp_tp_", "imp_ank_"})
        for (int scale : {2000, 5000, 10000, 25000, 50000, 100000, 200000, 500000, 1000000})
            write(QString::fromLatin1(kind) + QString::number(scale) + QStringLiteral(".txt"), objects);
    write(QStringLiteral("imp_oto_all.txt"), objects);
    write(QStringLiteral("imp_khar.txt"), characteristics);
    write(QStringLiteral("imp_oto_khar.txt"), characteristics);
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, InitialInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2 << 20) return 0;
    static const QString tables = WriteTables();
    const QString scratch = QString::fromStdString(fuzzsupport::ScratchFolder());
    const QString out = scratch + QStringLiteral("/out");
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    const QString source = QString::fromStdString(fuzzsupport::WriteInput("in.sxf", data, size));

    RunPrompter prompter;
    prompter.out = out + QStringLiteral("/sheet.p06");
    QKonvSXF_F20M k({source}, tables, nullptr, &prompter);
    k.ConvertFiles();

    // The run leaves its set and protocol, or its protocol, or nothing: no temporary, no
    // partial file.
    for (const QString& name : QDir(out).entryList(QDir::Files | QDir::Hidden)) {
        if (name != QLatin1String("sheet.s06") && name != QLatin1String("sheet.h06") &&
            name != QLatin1String("sheet.m06") && name != QLatin1String("sheet.p06") &&
            name != QLatin1String("sheet.txt"))
            __builtin_trap();
    }
    return 0;
}
