// Fuzzes the SXF head and passport reading (both editions) and, for an accepted head,
// the passport checks and the record walk of the conversion pass; a file must end with
// a result code, never a crash or a hang. Initial
// inputs (well-formed 4.0 and 3.0 files from the test writer) go into an empty corpus
// folder first.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "import/sxf/qkonvsxf_f20m.h"
#include "support/sxfwriter.h"

namespace {

std::vector<std::string> InitialInputs() {
    std::vector<std::string> out;
    sxfw::Record line;
    line.code = 31120000;
    line.ownNumber = 1;
    line.points = {{6000000.0, 7400000.0}, {6001000.0, 7401000.0}};
    for (int version : {4, 3}) {
        sxfw::File f;
        f.passport = sxfw::RealSheet100k();
        f.passport.version = version;
        f.records = {line};
        out.push_back(sxfw::Encode(f));
        f.passport = sxfw::DeviceSheet100k();
        f.passport.version = version;
        out.push_back(sxfw::Encode(f));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, InitialInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const std::string path = fuzzsupport::WriteInput("head.sxf", data, size);
    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    k.fileSxf = std::make_unique<QFile>(QString::fromStdString(path));
    if (!k.fileSxf->open(QIODevice::ReadWrite)) return 0;
    k.sizeSxf = k.fileSxf->size();
    const int format = k.CheckHead();
    if (format < 0) return 0;
    k.SetFormatConstants(format);
    if (k.ReadPasport(format) != 0) return 0;
    k.CheckPasport();
    // The record walk into an output set in the scratch folder, without code tables.
    k.pathSxf = QString::fromStdString(path);
    if (k.OpenOutputFiles(QString::fromStdString(fuzzsupport::ScratchFolder() + "/out.p06")) != 0) return 0;
    k.pathOut = QString::fromStdString(fuzzsupport::ScratchFolder() + "/out.p06");
    k.WriteProtocolHead();
    k.ConvertFile(0);
    k.CloseWorkFiles();
    return 0;
}
