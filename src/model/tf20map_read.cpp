// Reading an open F20S sheet into its map: the header, the coordinate system, one
// object record, and the carrying of an object's metric to another axial meridian.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geodesy/nomenclature.h"
#include "geodesy/projections.h"
#include "model/bytecodec.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/tf20map.h"
#include "model/tf20sheader.h"
#include "model/tf20sobjrec.h"
#include "model/totomap.h"
#include "model/tparammap.h"
#include "model/tvobj.h"

namespace {
constexpr double kDegreesPerRadian = 57.29577951308238;

// The text of a code number, as the object holds it. A load sets two codes on every
// object from a few thousand distinct ones; each thread keeps the texts it made in a
// small table indexed by the number, so that most take neither a conversion nor a
// look-up by text.
const TInternedText& CodeText(uint32_t number) {
    struct Slot {
        uint32_t number = 0;
        bool set = false;
        TInternedText text;
    };
    constexpr uint32_t kSlots = 8191;
    thread_local std::unique_ptr<Slot[]> table;
    if (!table) table = std::make_unique<Slot[]>(kSlots);
    Slot& slot = table[number % kSlots];
    if (!slot.set || slot.number != number) {
        slot.text = TF20SObjRec::NumberToCode(number);
        slot.number = number;
        slot.set = true;
    }
    return slot.text;
}
// Points of a metric block converted on the stack; longer blocks go to the heap.
constexpr int kStackPoints = 50;
}  // namespace

int TF20Map::ReadHeader(double regionMeridian, double& sheetMeridian, bool& inUse, TF20SHeader* updated,
                        bool* mustWrite) {
    inUse = false;
    if (mustWrite) *mustWrite = false;
    TF20SHeader h;
    if (h.Read(RecFile) < 0) return kErrReadFile;

    sheetMeridian = h.AxialMeridian;
    bool changed = false;
    if (regionMeridian > 0 && regionMeridian != h.AxialMeridian) {
        h.AxialMeridian = regionMeridian;
        changed = true;
    }
    Frame.X0 = h.OriginX;
    Frame.Y0 = h.OriginY;
    Frame.Angle = h.Rotation;
    const double a = h.Rotation / kDegreesPerRadian;
    Frame.Sin = std::sin(a);
    Frame.Cos = std::cos(a);
    if (SheetName.empty()) SheetName = h.GetSheetName();
    if (h.Scale <= 0) h.Scale = ScaleFromNomenclature(SheetName.c_str());
    Scale = h.Scale;

    bool write = false;
    if (h.InUse != 0) {
        inUse = true;
        write = changed;
    } else {
        h.InUse = 1;
        write = true;
    }
    if (Type == kObjUserMap) {
        if (auto* user = dynamic_cast<TOtoMap*>(this)) {
            user->Attr1 = 3;
            user->Attr2 = h.UserParam;
        }
    }
    if (updated) *updated = h;
    if (mustWrite) *mustWrite = write;

    const long size = FileSizeOf(RecFile);
    if (size < 0) return kErrReadFile;
    const long records = size / kF20SRecordSize;
    const long n = records > h.LastNumber ? long(h.LastNumber) : records - 1;
    return int(std::max(0L, n));
}

int TF20Map::ReadCoordSystem() {
    if (Param == nullptr) return kErrNoOrientation;
    TF20SHeader h;
    if (h.Read(RecFile) < 0) return kErrReadFile;
    Param->Projection = uint8_t(h.GetProjection());
    Param->Ellipsoid = uint8_t(h.GetEllipsoid());
    Param->CoordSystem = uint8_t(h.GetCoordSystem());
    Param->NominalScale = h.Scale;
    Param->AxialMeridian = h.AxialMeridian;
    return 1;
}

int TF20Map::ReprojectMetric(TF20Map& map, TF20SObjRec& record, double sheetMeridian, int projectionCode,
                             int ellipsoidCode, double regionMeridian) {
    if (map.MetricFile == nullptr) return kErrOpenFile;
    if (record.MetricLength == 0) return 1;
    const long size = FileSizeOf(map.MetricFile);
    const int points = int(record.MetricLength / 16);
    // The whole block, bytes after its last whole point included, is carried.
    const std::size_t bytes = record.MetricLength;
    // A block that is not wholly in the file cannot be carried over; the sheet would be
    // left half on one meridian and half on the other.
    if (size < 0 || uint64_t(record.MetricOffset) + record.MetricLength > uint64_t(size)) return kErrReadFile;
    if (points == 0) return 1;

    unsigned char stackBuf[kStackPoints * 16];
    std::vector<unsigned char> heapBuf;
    unsigned char* buf = stackBuf;
    if (bytes > sizeof stackBuf) {
        heapBuf.resize(bytes);
        buf = heapBuf.data();
    }
    if (!ReadFileAt(map.MetricFile, long(record.MetricOffset), buf, bytes)) return kErrReadFile;

    const TMapFrame& f = map.Frame;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (int i = 0; i < points; ++i) {
        unsigned char* p = buf + std::size_t(i) * 16;
        double x = bytecodec::GetF64(p), y = bytecodec::GetF64(p + 8);
        double b = 0, l = 0;
        if (MapFrameToGeo(x, y, sheetMeridian, projectionCode, ellipsoidCode, f.X0, f.Y0, f.Sin, f.Cos, b, l) < 0)
            return kErrOpenFile;
        if (GeoToMapFrame(b, l, regionMeridian, projectionCode, ellipsoidCode, f.X0, f.Y0, f.Sin, f.Cos, x, y) < 0)
            return kErrOpenFile;
        bytecodec::PutF64(p, x);
        bytecodec::PutF64(p + 8, y);
        if (i == 0) {
            x1 = x2 = x;
            y1 = y2 = y;
            record.FirstPoint[0] = x;
            record.FirstPoint[1] = y;
        } else {
            x1 = std::min(x1, x);
            y1 = std::min(y1, y);
            x2 = std::max(x2, x);
            y2 = std::max(y2, y);
        }
        if (i == points - 1) {
            record.LastPoint[0] = x;
            record.LastPoint[1] = y;
        }
    }
    record.Bounds[0] = x1;
    record.Bounds[1] = y1;
    record.Bounds[2] = x2;
    record.Bounds[3] = y2;
    // The carried block goes to the end of the file, the block it was carried from stays:
    // a record still pointing there still finds what it had, and a block two records
    // share is carried once for each of them.
    uint32_t at = 0;
    if (!map.AppendMetric(buf, bytes, &at, nullptr)) return kErrWriteFile;
    record.MetricOffset = at;
    return 1;
}

void TF20SObjRec::ToObject(const TF20SObjRec& r, TVObj& obj) {
    obj.Number = r.Number;
    obj.Code = CodeText(r.Code);
    obj.Code2 = CodeText(r.SecondCode);
    obj.Kind = r.GetKind();
    obj.Extent = TRectD(r.Bounds[0], r.Bounds[1], r.Bounds[2], r.Bounds[3]);
    obj.LinkStatus = r.GetLinkStatus();
    obj.LinkFlags = r.LinkFlags;
    obj.LinkNumber = r.LinkNumber;
    obj.Extra = r.Extra;
    obj.FirstPnt = TPnt(r.FirstPoint[0], r.FirstPoint[1]);
    obj.LastPnt = TPnt(r.LastPoint[0], r.LastPoint[1]);
    obj.MetricOffset = r.MetricOffset;
    obj.MetricLength = r.MetricLength;
    obj.SemOffset = r.SemOffset;
    obj.SemLength = r.SemLength;
    obj.Order = r.Order;
    TSignStyle& s = obj.Style;
    s.SignNumber = r.SignNumber;
    s.AuxCode = int16_t(uint16_t(r.AuxCode));
    s.ColourIndex = r.ColourIndex;
    s.ShadeIndex = r.ShadeIndex;
    s.LibraryKind = r.LibraryKind;
    s.MinDetail = r.MinDetail;
    s.StyleFlags = r.StyleFlags;
    s.PenWidth = r.PenWidth;
    s.CaptionBox = r.TextStyle;
    s.FontCode = r.FontCode;
    // A style the user set is kept, and written back, as the edit commands keep it.
    if (r.HasUserStyle()) {
        s.ChangeMark = kStyleChanged;
        if (r.UserSizeStep() != 0) s.SizeStep = r.UserSizeStep();
    }
}
