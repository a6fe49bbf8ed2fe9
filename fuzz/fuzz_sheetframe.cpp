// Fuzz target of the region passports' sheet-frame reader: the records, metric and
// semantics files of one sheet as ReadSheetFrame searches them for the frame object.
//
// Input: two little-endian 16-bit lengths (records bytes, metric bytes), then the
// records file, the metric file and, with the rest, the semantics file. An empty corpus
// folder gets three sample sheets first.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "model/bytecodec.h"
#include "model/tpasportreg1.h"
#include "regions/tcreatpasportreg.h"

namespace {

// A read-only stream over the bytes; an empty one as a temporary file, since not every
// C library opens a memory stream of size 0.
FILE* OpenBytes(const uint8_t* data, size_t size) {
    if (size == 0) return std::tmpfile();
    return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    size_t recordsSize = size_t(data[0]) | (size_t(data[1]) << 8);
    size_t metricSize = size_t(data[2]) | (size_t(data[3]) << 8);
    data += 4;
    size -= 4;
    recordsSize = recordsSize < size ? recordsSize : size;
    metricSize = metricSize < size - recordsSize ? metricSize : size - recordsSize;
    const uint8_t* records = data;
    const uint8_t* metric = records + recordsSize;
    const uint8_t* semantics = metric + metricSize;
    const size_t semSize = size - recordsSize - metricSize;

    FILE* files[3] = {OpenBytes(records, recordsSize), OpenBytes(metric, metricSize), OpenBytes(semantics, semSize)};
    if (files[0] && files[1] && files[2]) {
        TCreatPasportReg worker(QString(), nullptr, nullptr);
        TPasportReg1 record;
        bool corners = false;
        // The object count as the header gives it, when there is a header.
        const int count = recordsSize >= 40 ? bytecodec::GetI32(records + 36) : 1 << 20;
        worker.ReadSheetFrame(files[0], files[1], files[2], nullptr, count, 0.68, record, &corners);
    }
    for (FILE* f : files)
        if (f) std::fclose(f);
    return 0;
}

// A sheet of `frameAt` records whose last is the frame: five points and a "19:" item.
static std::vector<uint8_t> SampleInput(int frameAt, bool corners) {
    std::vector<uint8_t> records(size_t(frameAt + 1) * 120, 0), metric, sem;
    bytecodec::PutI32(records.data() + 36, frameAt);
    records[30] = '0';
    records[31] = '6';
    const double pts[10] = {0, 0, 0, 10000, 10000, 10000, 10000, 0, 0, 0};
    for (double v : pts) {
        uint8_t b[8];
        bytecodec::PutF64(b, v);
        metric.insert(metric.end(), b, b + 8);
    }
    // Degrees, minutes, seconds and milliseconds with the letters the semantics use.
    auto dms = [](int d, int m) {
        return std::to_string(d) + '\xC3' + (m < 10 ? "0" : "") + std::to_string(m) + '\xCC' + "00" + '\xD1' + "0";
    };
    const std::string text = corners ? "19:" + dms(55, 0) + " " + dms(37, 0) + "," + dms(55, 5) + " " + dms(37, 0) +
                                           "," + dms(55, 5) + " " + dms(37, 7) + "," + dms(55, 0) + " " + dms(37, 7) +
                                           "/"
                                     : std::string("9:frame/");
    sem.assign(text.begin(), text.end());
    while (sem.size() % 4) sem.push_back(' ');
    for (int n = 1; n <= frameAt; ++n) {
        uint8_t* r = records.data() + size_t(n) * 120;
        bytecodec::PutI32(r, n);
        bytecodec::PutU32(r + 4, n == frameAt ? 14000000u : 31120000u);
    }
    uint8_t* f = records.data() + size_t(frameAt) * 120;
    bytecodec::PutF64(f + 48, 10000.0);
    bytecodec::PutF64(f + 56, 10000.0);
    bytecodec::PutU32(f + 68, uint32_t(metric.size()));
    bytecodec::PutU32(f + 76, uint32_t(sem.size()));
    std::vector<uint8_t> out = {uint8_t(records.size() & 0xff), uint8_t(records.size() >> 8),
                                uint8_t(metric.size() & 0xff), uint8_t(metric.size() >> 8)};
    out.insert(out.end(), records.begin(), records.end());
    out.insert(out.end(), metric.begin(), metric.end());
    out.insert(out.end(), sem.begin(), sem.end());
    return out;
}

static std::vector<std::string> SampleInputs() {
    std::vector<std::string> out;
    for (const std::vector<uint8_t>& bytes : {SampleInput(1, true), SampleInput(40, true), SampleInput(3, false)})
        out.emplace_back(bytes.begin(), bytes.end());
    return out;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}
