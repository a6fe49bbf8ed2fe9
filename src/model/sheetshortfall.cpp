/*
 * Counts the objects of a sheet that its files cannot give whole. CheckSheetFiles goes from the
 * size of the records file to its header, then to the records present, and last to the metric and
 * semantics blocks those records claim. A step that fails returns what was found so far, and File
 * closes what was opened on every way out.
 */
#include "model/sheetshortfall.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "model/f20sfiles.h"
#include "model/regularfile.h"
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
    out.records = FindCompanion(path, 's');
    out.metric = FindCompanion(path, 'm');
    out.semantics = FindCompanion(path, 'h');
    File records(OpenMapFile(path, "s", "ro"));
    if (!records.f) return out;
    out.recordsSize = FileSizeOf(records.f);
    if (out.recordsSize < 0) return out;
    TF20SHeader header;
    if (out.recordsSize < kF20SRecordSize || header.Read(records.f) < 0) {
        out.headerCut = true;
        return out;
    }
    const long size = out.recordsSize;
    out.declared = std::max<int32_t>(0, header.LastNumber);
    // The header takes the place of the first record. At 120 bytes a record, a file of 1300 bytes
    // holds 1300 / 120 - 1 = 9 whole objects; with 12 declared, 3 are missing.
    const long inFile = std::max(0L, size / kF20SRecordSize - 1);
    const int present = int(std::min<long>(out.declared, inFile));
    out.recordsMissing = out.declared - present;
    out.unread = out.recordsMissing;

    TOpenRefusal metricRefusal, semanticsRefusal;
    File metric(OpenMapFile(path, "m", "ro", &metricRefusal));
    File semantics(OpenMapFile(path, "h", "ro", &semanticsRefusal));
    const long metricSize = metric.f ? FileSizeOf(metric.f) : -1;
    const long semSize = semantics.f ? FileSizeOf(semantics.f) : -1;
    // A member at whose name lies something that is no file (a folder, a pipe) is not a
    // file cut short: the reader tells what it is.
    const bool metricSized = metric.f || !metricRefusal.notAFile;
    const bool semSized = semantics.f || !semanticsRefusal.notAFile;
    std::vector<unsigned char> bytes(std::size_t(present) * kF20SRecordSize);
    // A failed read leaves checked false, though the missing records are already counted.
    if (present > 0 && !ReadFileAt(records.f, kF20SRecordSize, bytes.data(), bytes.size())) return out;
    for (int i = 0; i < present; ++i) {
        TF20SObjRec rec;
        rec.FromBytes(bytes.data() + std::size_t(i) * kF20SRecordSize);
        // A record without a positive number is no live object, so its offsets are not judged.
        if (rec.Number <= 0) continue;
        const bool metricCut = metricSized && !F20SBlockFits(rec.MetricOffset, rec.MetricLength, metricSize);
        const bool semCut = semSized && !F20SBlockFits(rec.SemOffset, rec.SemLength, semSize);
        // A record cut in both files counts under metric alone, and once in unread.
        if (metricCut) ++out.metricBeyond;
        else if (semCut) ++out.semanticsBeyond;
        if (metricCut || semCut) ++out.unread;
    }
    out.checked = true;
    return out;
}
