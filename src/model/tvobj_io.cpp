// Write-through of vector objects to their map's F20S files, and reading an object's
// metric and semantics on demand. A memory-only map keeps both in the object instead.
//
// Rules every writer here keeps:
// - Object n's record is record n, at n x 120. A new record is written at its number,
//   never simply appended, and never over a record that is already there; a gap
//   left by an earlier failed write is filled with blank (deleted) records.
// - A rewrite first reads the record at the object's number and goes on only when the
//   record is the object's own (its number, or 0 for a deleted one).
// - Every read or write that fails is answered with a negative code; the records file
//   is closed on every path after it was opened.

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/geometry.h"
#include "model/tf20map.h"
#include "model/tf20sheader.h"
#include "model/tf20sobjrec.h"
#include "model/tplane.h"
#include "model/tvobj.h"

namespace {

// Blocks shorter than this are read in one call; longer ones point by point.
constexpr uint32_t kWholeReadLimit = 3208;

// Opens the map's records file for one operation and closes it again when the
// operation ends, on every path. A records file somebody already holds open is used
// as it is and left open.
class RecordsFileScope {
public:
    explicit RecordsFileScope(TF20Map* map) : map_(map) {
        if (map_->RecFile == nullptr) {
            map_->RecFile = OpenMapFile(map_->FileName, "s", "r");
            owned_ = map_->RecFile != nullptr;
        }
    }
    ~RecordsFileScope() {
        if (owned_) map_->CloseFiles(true, false, false);
    }
    RecordsFileScope(const RecordsFileScope&) = delete;
    RecordsFileScope& operator=(const RecordsFileScope&) = delete;

    FILE* File() const { return map_->RecFile; }

private:
    TF20Map* map_;
    bool owned_ = false;
};

// The record at `number` belongs to the object: it carries that number, or it is a
// deleted record (number 0) of a real object, not a blank gap filler.
bool IsOwnRecord(const TF20SObjRec& rec, int number) {
    return rec.Number == number || (rec.Number == 0 && rec.Kind != '\0');
}

// Reads the object's own record: 1, or kErrReadFile.
int ReadOwnRecord(FILE* records, int number, TF20SObjRec& rec) {
    if (number < 1) return kErrReadFile;
    if (rec.ReadAt(records, number) != 1) return kErrReadFile;
    return IsOwnRecord(rec, number) ? 1 : kErrReadFile;
}

// A metric block in the layout of the metric file.
std::vector<unsigned char> EncodeMetric(const double* points, int bytes) {
    std::vector<unsigned char> block(static_cast<size_t>(bytes));
    for (int i = 0; i < bytes / 8; ++i) bytecodec::PutF64(block.data() + 8 * i, points[i]);
    return block;
}

// A point count in bytes that a metric block may have.
bool ValidMetricBytes(const double* points, int bytes) { return points != nullptr && bytes > 0 && bytes % 16 == 0; }

void FillRecordFromObject(const TVObj& obj, TF20SObjRec& rec) {
    rec.Number = obj.Number;
    rec.Code = TF20SObjRec::CodeToNumber(obj.Code);
    rec.SecondCode = TF20SObjRec::CodeToNumber(obj.Code2);
    rec.Kind = obj.Kind;
    rec.ColourIndex = obj.Style.ColourIndex;
    rec.LinkStatus = obj.LinkStatus;
    rec.LinkFlags = obj.LinkFlags;
    rec.ShadeIndex = obj.Style.ShadeIndex;
    rec.TextStyle = obj.Style.CaptionBox;
    rec.LinkNumber = obj.LinkNumber;
    rec.Extra = int16_t(obj.Extra);
    rec.Order = obj.Order;
    rec.AuxCode = uint8_t(obj.Style.AuxCode);
    rec.Bounds[0] = obj.Extent.x1;
    rec.Bounds[1] = obj.Extent.y1;
    rec.Bounds[2] = obj.Extent.x2;
    rec.Bounds[3] = obj.Extent.y2;
    rec.FirstPoint[0] = obj.FirstPnt.X;
    rec.FirstPoint[1] = obj.FirstPnt.Y;
    rec.LastPoint[0] = obj.LastPnt.X;
    rec.LastPoint[1] = obj.LastPnt.Y;
    rec.SignNumber = obj.Style.SignNumber;
    rec.LibraryKind = obj.Style.LibraryKind;
    rec.MinDetail = obj.Style.MinDetail;
    rec.PenWidth = obj.Style.PenWidth;
    rec.FontCode = obj.Style.FontCode;
    rec.StyleFlags = obj.Style.StyleFlags;
    rec.SetUserStyle(obj.Style.ChangeMark == kStyleChanged, obj.Style.SizeStep);
}

// The style and link fields a semantics or attribute rewrite takes from the object.
void SetStyleFields(const TVObj& obj, TF20SObjRec& rec) {
    rec.LinkStatus = obj.LinkStatus;
    rec.LinkFlags = obj.LinkFlags;
    rec.LibraryKind = obj.Style.LibraryKind;
    rec.ColourIndex = obj.Style.ColourIndex;
    rec.ShadeIndex = obj.Style.ShadeIndex;
    rec.TextStyle = obj.Style.CaptionBox;
    rec.AuxCode = uint8_t(obj.Style.AuxCode);
    rec.PenWidth = obj.Style.PenWidth;
    rec.SignNumber = obj.Style.SignNumber;
    rec.SetUserStyle(obj.Style.ChangeMark == kStyleChanged, obj.Style.SizeStep);
}

// Where a new record goes, and the blank records that must come before it: the
// records file must end exactly at the record's position once the gap is filled.
int PrepareRecordSlot(FILE* records, int position) {
    const long size = FileSizeOf(records);
    if (size < kF20SRecordSize || size % kF20SRecordSize != 0) return kErrOpenFile;
    const long at = long(position) * kF20SRecordSize;
    if (at < size) return kErrOpenFile;  // another object's record is there
    if (at > size) {
        std::vector<unsigned char> blank(size_t(at - size), 0);
        if (!WriteFileAt(records, size, blank.data(), blank.size())) return kErrOpenFile;
    }
    return 1;
}

// Appends a metric block to `metric`; when that is the map's own metric file, through
// the map, so that the size it keeps for reading follows the append.
bool AppendMetricBlock(TF20Map* map, FILE* metric, const std::vector<unsigned char>& block, uint32_t* offset,
                       uint32_t* end) {
    if (map != nullptr && metric != nullptr && metric == map->MetricFile)
        return map->AppendMetric(block.data(), block.size(), offset, end);
    return AppendToFile(metric, block.data(), block.size(), offset, end);
}

// The same for a semantics block.
bool AppendSemBlock(TF20Map* map, FILE* semantics, const std::string& block, std::size_t n, uint32_t* offset,
                    uint32_t* end) {
    if (map != nullptr && semantics != nullptr && semantics == map->SemFile)
        return map->AppendSem(block.data(), n, offset, end);
    return AppendToFile(semantics, block.data(), n, offset, end);
}

// Steps shared by WriteNew and WriteToFiles: the blocks, the record at `position`
// and the header. The object's offsets and lengths change only for blocks written.
int StoreNewObject(TVObj& obj, const double* points, int bytes, std::string& sem, int semLength, FILE* records,
                   FILE* metric, FILE* semantics, int position) {
    if (bytes < 0 || (bytes > 0 && !ValidMetricBytes(points, bytes))) return kErrOpenFile;
    if (position < 1) return kErrOpenFile;

    // Everything that can be checked is checked before the first byte is written.
    TF20SHeader header;
    if (header.Read(records) != 1) return kErrOpenFile;
    if (bytes > 0 && metric == nullptr) return kErrOpenFile;
    const int semBytes = sem.empty() ? 0 : PadSemText(sem, semLength > 0 ? semLength : int(sem.size()));
    if (semBytes > 0 && semantics == nullptr) return kErrOpenFile;
    {
        const long size = FileSizeOf(records);
        if (size < kF20SRecordSize || size % kF20SRecordSize != 0 || long(position) * kF20SRecordSize < size)
            return kErrOpenFile;
    }

    TF20SObjRec rec;
    uint32_t mEnd = 0, hEnd = 0;
    if (bytes > 0) {
        const std::vector<unsigned char> block = EncodeMetric(points, bytes);
        uint32_t offset = 0;
        if (!AppendMetricBlock(obj.OwnerMap(), metric, block, &offset, &mEnd)) return kErrWriteFile;
        obj.MetricOffset = offset;
        obj.MetricLength = uint32_t(bytes);
        rec.MetricOffset = offset;
        rec.MetricLength = uint32_t(bytes);
    }
    if (semBytes > 0) {
        uint32_t offset = 0;
        if (!AppendSemBlock(obj.OwnerMap(), semantics, sem, size_t(semBytes), &offset, &hEnd)) return kErrWriteFile;
        obj.SemOffset = offset;
        obj.SemLength = uint32_t(semBytes);
        rec.SemOffset = offset;
        rec.SemLength = uint32_t(semBytes);
    }

    const uint32_t metricOffset = rec.MetricOffset, metricLength = rec.MetricLength;
    const uint32_t semOffset = rec.SemOffset, semLengthOut = rec.SemLength;
    FillRecordFromObject(obj, rec);
    rec.Number = position;
    rec.MetricOffset = metricOffset;
    rec.MetricLength = metricLength;
    rec.SemOffset = semOffset;
    rec.SemLength = semLengthOut;

    if (PrepareRecordSlot(records, position) != 1) return kErrOpenFile;
    if (rec.WriteAt(records, position) != 1) return kErrOpenFile;

    header.RecordsSize = int32_t((long(position) + 1) * kF20SRecordSize);
    if (bytes > 0) header.MetricSize = int32_t(mEnd);
    if (semBytes > 0) header.SemanticsSize = int32_t(hEnd);
    if (uint32_t(position) > uint32_t(header.LastNumber)) header.LastNumber = position;
    if (header.Write(records) != 1) return kErrOpenFile;
    return 1;
}

}  // namespace

int TVObj::ReadSem(std::string& text) const {
    TF20Map* map = OwnerMap();
    if (map == nullptr) return 0;
    if (map->IsMemoryOnly()) {
        text = SemText;
        return int(text.size());
    }
    if (map->SemFile == nullptr || SemLength == 0) return 0;
    // By the size kept with the handle, not a seek to the file's end per read (which
    // also threw the stdio buffer away); a block that does not fit it or does not read
    // is tried once more with the size learnt from the file, as the metric reads do.
    auto readBlock = [&](long size) -> int {
        if (size < 0 || uint64_t(SemOffset) + SemLength > uint64_t(size)) return -1;
        text.assign(SemLength, '\0');
        return ReadFileAt(map->SemFile, long(SemOffset), text.data(), SemLength) ? 1 : 0;
    };
    int got = readBlock(map->SemFileSize());
    if (got != 1) got = readBlock(map->SemFileSize(true));
    if (got < 0) {
        text.clear();
        return 0;
    }
    if (got == 0) {
        text.assign(SemLength, '\0');
        return 0;
    }
    return 1;
}

int TVObj::ReadMetric(void* buffer, int maxBytes) const {
    uint32_t n = MetricLength;
    if (maxBytes > 0 && uint32_t(maxBytes) < n) n = uint32_t(maxBytes);
    TF20Map* map = OwnerMap();
    if (map == nullptr || buffer == nullptr) return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    if (map->IsMemoryOnly()) {
        int written = 0;
        for (const auto& p : *Points) {
            if (!p) continue;
            if (uint32_t(written + 16) > n && maxBytes > 0) break;
            bytecodec::PutF64(out + written, p->X);
            bytecodec::PutF64(out + written + 8, p->Y);
            written += 16;
        }
        return written;
    }
    if (map->MetricFile == nullptr || n == 0) return 0;
    // By the kept size first; a block that does not fit it or does not read is tried
    // once more with the size learnt from the file, so a block that is in the file is
    // never refused because the file grew behind the map's back.
    for (const bool refresh : {false, true}) {
        const long size = map->MetricFileSize(refresh);
        if (size >= 0 && uint64_t(MetricOffset) + n <= uint64_t(size) &&
            ReadFileAt(map->MetricFile, long(MetricOffset), out, n))
            return int(n);
    }
    return 0;
}

int TVObj::LoadMetric() {
    if (OwnerPlane() == nullptr) return Count;
    TF20Map* map = OwnerMap();
    if (map == nullptr || map->MetricFile == nullptr || map->IsMemoryOnly()) return 0;

    if (Points.Made()) Points->clear();
    Count = 0;
    const uint32_t p = MetricLength / 16;
    if (p == 0) return 0;
    const uint32_t bytes = p * 16;
    const bool whole = bytes < kWholeReadLimit;
    unsigned char shortRaw[kWholeReadLimit];
    std::vector<unsigned char> longRaw;

    // The points read with the metric file taken to be `size` bytes long: a short block
    // only whole, a long one as many whole points as the file holds from the block's
    // offset on; 0 when nothing could be read.
    auto readPoints = [&](long size) -> uint32_t {
        if (size < 0 || uint64_t(MetricOffset) >= uint64_t(size)) return 0;
        const uint64_t available = (uint64_t(size) - MetricOffset) / 16;
        if (whole) {
            if (available < p) return 0;
            return ReadFileAt(map->MetricFile, long(MetricOffset), shortRaw, bytes) ? p : 0;
        }
        const uint32_t want = uint32_t(std::min<uint64_t>(p, available));
        longRaw.resize(size_t(want) * 16);
        if (want == 0 || !ReadFileAt(map->MetricFile, long(MetricOffset), longRaw.data(), longRaw.size())) return 0;
        return want;
    };
    // By the kept size first; anything short of the whole block is read once more with
    // the size learnt from the file, so the points that are in the file are never cut
    // short because the file grew behind the map's back.
    uint32_t got = readPoints(map->MetricFileSize());
    if (got < p) got = readPoints(map->MetricFileSize(true));
    if (got == 0) return 0;

    if (whole) {
        double xy[kWholeReadLimit / 8];
        for (uint32_t i = 0; i < 2 * got; ++i) xy[i] = bytecodec::GetF64(shortRaw + 8 * i);
        return SetPoints(int(got), xy);
    }
    std::vector<double> xy(size_t(got) * 2);
    for (size_t i = 0; i < xy.size(); ++i) xy[i] = bytecodec::GetF64(longRaw.data() + 8 * i);
    return SetPoints(int(got), xy.data());
}

void TVObj::SetMetricInfo(const double* points, int doubles) {
    if (points == nullptr || doubles < 2) return;
    const int usable = doubles - doubles % 2;
    TRectD extent(points[0], points[1], points[0], points[1]);
    for (int i = 2; i < usable; i += 2) extent.Unite(TRectD(points[i], points[i + 1], points[i], points[i + 1]));
    Extent = extent;
    FirstPnt = TPnt(points[0], points[1]);
    LastPnt = TPnt(points[usable - 2], points[usable - 1]);
    Orientation = PolygonOrientation(points, usable);
    Bounds.SetZero();
    ExtendBounds(Extent, true);
}

int TVObj::WriteNew(const double* points, int bytes, std::string sem, int semLength) {
    TF20Map* map = OwnerMap();
    if (map == nullptr) return kErrOpenFile;
    const TSetWrite setWrite(map);
    if (setWrite.Refused() != 0) return setWrite.Refused();
    SemText.clear();
    if (map->IsMemoryOnly()) {
        if (bytes < 0 || bytes % 16 != 0 || (bytes > 0 && points == nullptr)) return kErrOpenFile;
        WriteMetric(points, bytes);
        if (!sem.empty()) SemText = sem;
        return 1;
    }
    if (map->MetricFile == nullptr) return kErrOpenFile;
    RecordsFileScope scope(map);
    if (scope.File() == nullptr) return kErrOpenFile;
    const int r = StoreNewObject(*this, points, bytes, sem, semLength, scope.File(), map->MetricFile, map->SemFile,
                                 Number);
    if (r != 1) return r;
    TPlane* plane = OwnerPlane();
    if (plane && int64_t(MetricLength) > plane->MaxMetric) plane->MaxMetric = int32_t(MetricLength);
    return 1;
}

int TVObj::WriteToFiles(const double* points, int bytes, std::string sem, int semLength, FILE* records,
                        FILE* metric, FILE* semantics) {
    if (records == nullptr && metric == nullptr && semantics == nullptr) return kErrOpenFile;
    if (records == nullptr) return kErrOpenFile;
    // The object belongs to another map: in this set it takes the next record, and the
    // record carries that position as its number. The object's own offsets keep
    // pointing into its own map's files.
    const long size = FileSizeOf(records);
    if (size < kF20SRecordSize || size % kF20SRecordSize != 0) return kErrOpenFile;
    const uint32_t metricOffset = MetricOffset, metricLength = MetricLength;
    const uint32_t semOffset = SemOffset, semLengthOwn = SemLength;
    const int r = StoreNewObject(*this, points, bytes, sem, semLength, records, metric, semantics,
                                 int(size / kF20SRecordSize));
    MetricOffset = metricOffset;
    MetricLength = metricLength;
    SemOffset = semOffset;
    SemLength = semLengthOwn;
    return r;
}

int TVObj::WriteMetric(const double* points, int bytes) {
    if (OwnerPlane() == nullptr) return kErrWriteFile;
    TF20Map* map = OwnerMap();
    if (map == nullptr) return 0;
    const TSetWrite setWrite(map);
    if (setWrite.Refused() != 0) return setWrite.Refused();
    if (map->IsMemoryOnly()) {
        if (bytes < 0 || (bytes > 0 && points == nullptr)) return kErrWriteFile;
        SetPoints(bytes / 16, points);
        return 1;
    }
    if (map->MetricFile == nullptr) return kErrOpenFile;
    RecordsFileScope scope(map);
    FILE* records = scope.File();
    if (records == nullptr) return kErrOpenFile;
    if (!ValidMetricBytes(points, bytes)) return kErrWriteFile;

    TF20SObjRec rec;
    TF20SHeader header;
    if (ReadOwnRecord(records, Number, rec) != 1 || header.Read(records) != 1) return kErrWriteFile;

    const std::vector<unsigned char> block = EncodeMetric(points, bytes);
    uint32_t offset = 0, end = 0;
    if (!map->AppendMetric(block.data(), block.size(), &offset, &end)) return kErrWriteFile;
    MetricOffset = offset;
    MetricLength = uint32_t(bytes);

    rec.MetricOffset = offset;
    rec.MetricLength = uint32_t(bytes);
    rec.FirstPoint[0] = FirstPnt.X;
    rec.FirstPoint[1] = FirstPnt.Y;
    rec.LastPoint[0] = LastPnt.X;
    rec.LastPoint[1] = LastPnt.Y;
    rec.Bounds[0] = Extent.x1;
    rec.Bounds[1] = Extent.y1;
    rec.Bounds[2] = Extent.x2;
    rec.Bounds[3] = Extent.y2;
    if (rec.WriteAt(records, Number) != 1) return kErrWriteFile;
    header.MetricSize = int32_t(end);
    if (header.Write(records) != 1) return kErrWriteFile;
    return 1;
}

int TVObj::SaveMetric() {
    if (OwnerPlane() == nullptr) return kErrOpenFile;
    TF20Map* map = OwnerMap();
    if (map == nullptr || map->MetricFile == nullptr) return 0;
    const TSetWrite setWrite(map);
    if (setWrite.Refused() != 0) return setWrite.Refused();
    RecordsFileScope scope(map);
    FILE* records = scope.File();
    if (records == nullptr) return kErrOpenFile;
    const int n = Size();
    if (Count <= 0 || n <= 0) return kErrOpenFile;

    TF20SObjRec rec;
    TF20SHeader header;
    if (ReadOwnRecord(records, Number, rec) != 1 || header.Read(records) != 1) return kErrOpenFile;

    std::vector<double> xy(size_t(n) * 2);
    const int got = GetPoints(xy.data());
    const std::vector<unsigned char> block = EncodeMetric(xy.data(), got * 16);
    uint32_t offset = 0, end = 0;
    if (got <= 0 || !map->AppendMetric(block.data(), block.size(), &offset, &end)) return kErrOpenFile;
    MetricOffset = offset;
    MetricLength = uint32_t(block.size());

    rec.MetricOffset = offset;
    rec.MetricLength = MetricLength;
    if (rec.WriteAt(records, Number) != 1) return kErrOpenFile;
    header.MetricSize = int32_t(end);
    if (header.Write(records) != 1) return kErrOpenFile;
    return 1;
}

int TVObj::WriteSem(std::string& sem, int length) {
    if (sem.empty() || length <= 0) return 0;
    const int block = PadSemText(sem, length);
    if (OwnerPlane() == nullptr) return 0;
    TF20Map* map = OwnerMap();
    if (map == nullptr) return kErrNoMemory;
    const TSetWrite setWrite(map);
    if (setWrite.Refused() != 0) return setWrite.Refused();
    if (map->IsMemoryOnly()) {
        SemText = sem;
        return block;
    }
    RecordsFileScope scope(map);
    FILE* records = scope.File();
    if (records == nullptr || map->SemFile == nullptr) return kErrOpenFile;

    TF20SObjRec rec;
    TF20SHeader header;
    if (ReadOwnRecord(records, Number, rec) != 1 || header.Read(records) != 1) return kErrReadFile;

    uint32_t offset = 0, end = 0;
    if (!map->AppendSem(sem.data(), size_t(block), &offset, &end)) return kErrWriteFile;
    SemOffset = offset;
    SemLength = uint32_t(block);

    rec.SemOffset = offset;
    rec.SemLength = uint32_t(block);
    SetStyleFields(*this, rec);
    if (rec.WriteAt(records, Number) != 1) return kErrWriteFile;
    header.SemanticsSize = int32_t(end);
    if (header.Write(records) != 1) return kErrWriteFile;
    return 1;
}

int TVObj::UpdateRecord() {
    if (OwnerPlane() == nullptr) return kErrWriteFile;
    TF20Map* map = OwnerMap();
    if (map == nullptr) return kErrNoMemory;
    const TSetWrite setWrite(map);
    if (setWrite.Refused() != 0) return setWrite.Refused();
    // A memory-only map has no records: the object itself is the whole truth.
    if (map->IsMemoryOnly()) return 1;
    RecordsFileScope scope(map);
    FILE* records = scope.File();
    if (records == nullptr) return kErrOpenFile;

    TF20SObjRec rec;
    if (ReadOwnRecord(records, Number, rec) != 1) return kErrWriteFile;
    rec.Code = TF20SObjRec::CodeToNumber(Code);
    rec.SecondCode = TF20SObjRec::CodeToNumber(Code2);
    rec.Kind = Kind;
    rec.Extra = int16_t(Extra);
    rec.LinkNumber = LinkNumber;
    rec.SemLength = SemLength;
    SetStyleFields(*this, rec);
    return rec.WriteAt(records, Number) == 1 ? 1 : kErrWriteFile;
}

int TVObj::ReadRecord(TF20SRecordBytes& bytes) const {
    if (OwnerPlane() == nullptr) return kErrReadFile;
    TF20Map* map = OwnerMap();
    if (map == nullptr) return kErrReadFile;
    if (map->IsMemoryOnly()) return 0;
    if (Number < 1) return kErrReadFile;
    // Only read: a sheet in a folder that cannot be written answers too.
    FILE* records = map->RecFile;
    const bool opened = records == nullptr;
    if (opened && (records = OpenMapFile(map->FileName, "s", "ro")) == nullptr) return kErrOpenRecords;
    const bool ok = ReadFileAt(records, long(Number) * kF20SRecordSize, bytes.data(), bytes.size());
    if (opened) std::fclose(records);
    return ok ? 1 : kErrReadFile;
}

int TVObj::RestoreRecord(const TF20SRecordBytes& expected, const TF20SRecordBytes& bytes) {
    if (OwnerPlane() == nullptr) return kErrWriteFile;
    TF20Map* map = OwnerMap();
    if (map == nullptr) return kErrNoMemory;
    const TSetWrite setWrite(map);
    if (setWrite.Refused() != 0) return setWrite.Refused();
    if (map->IsMemoryOnly()) return 0;
    if (Number < 1) return kErrReadFile;
    RecordsFileScope scope(map);
    FILE* records = scope.File();
    if (records == nullptr) return kErrOpenFile;
    TF20SRecordBytes now{};
    if (!ReadFileAt(records, long(Number) * kF20SRecordSize, now.data(), now.size())) return kErrReadFile;
    if (now != expected) return kErrChangedSince;
    return WriteFileAt(records, long(Number) * kF20SRecordSize, bytes.data(), bytes.size()) ? 1 : kErrWriteFile;
}

int TVObj::SetRecordActive(int active) {
    if (OwnerPlane() == nullptr || Number <= 0) return 1;
    TF20Map* map = OwnerMap();
    if (map == nullptr) return kErrReadFile;
    const TSetWrite setWrite(map);
    if (setWrite.Refused() != 0) return setWrite.Refused();
    if (map->IsMemoryOnly()) return 1;
    RecordsFileScope scope(map);
    FILE* records = scope.File();
    if (records == nullptr) return kErrOpenFile;

    TF20SObjRec rec;
    if (ReadOwnRecord(records, Number, rec) != 1) return kErrReadFile;
    // Only the number field changes: the rest of the record stays byte for byte.
    unsigned char number[4];
    bytecodec::PutI32(number, active > 0 ? Number : 0);
    return WriteFileAt(records, long(Number) * kF20SRecordSize, number, sizeof number) ? 1 : kErrWriteFile;
}
