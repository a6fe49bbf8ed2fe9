#include "model/sheetshortfall.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "model/f20sfiles.h"
#include "model/tf20sheader.h"
#include "model/tf20sobjrec.h"

namespace {

struct File {
    explicit File(FILE* f) : f(f) {}
    ~File() {
        if (f) std::fclose(f);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    FILE* f;
};

}  // namespace

TSheetShortfall CheckSheetFiles(const std::string& path) {
    TSheetShortfall out;
    File records(OpenMapFile(path, "s", "r"));
    if (!records.f) return out;
    TF20SHeader header;
    if (header.Read(records.f) < 0) return out;
    const long size = FileSizeOf(records.f);
    if (size < 0) return out;
    out.declared = std::max<int32_t>(0, header.LastNumber);
    const long inFile = std::max(0L, size / kF20SRecordSize - 1);
    const int present = int(std::min<long>(out.declared, inFile));
    out.unread = out.declared - present;

    File metric(OpenMapFile(path, "m", "r"));
    File semantics(OpenMapFile(path, "h", "r"));
    const long metricSize = metric.f ? FileSizeOf(metric.f) : -1;
    const long semSize = semantics.f ? FileSizeOf(semantics.f) : -1;
    std::vector<unsigned char> bytes(std::size_t(present) * kF20SRecordSize);
    if (present > 0 && !ReadFileAt(records.f, kF20SRecordSize, bytes.data(), bytes.size())) return out;
    for (int i = 0; i < present; ++i) {
        TF20SObjRec rec;
        rec.FromBytes(bytes.data() + std::size_t(i) * kF20SRecordSize);
        if (rec.Number <= 0) continue;
        const bool metricCut = uint64_t(rec.MetricOffset) + rec.MetricLength > uint64_t(std::max(0L, metricSize));
        const bool semCut = uint64_t(rec.SemOffset) + rec.SemLength > uint64_t(std::max(0L, semSize));
        if (metricCut || semCut) ++out.unread;
    }
    out.checked = true;
    return out;
}
