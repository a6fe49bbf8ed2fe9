// A region built from an open region passport (.rag).

#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/tf20map.h"
#include "model/theldfile.h"
#include "model/tpasportreg0.h"
#include "model/tpasportreg1.h"
#include "model/treg.h"

#include <algorithm>
#include <cstdint>

namespace {
// Scale, meridian and rectangle of the region record into the region's parameters.
void TakeView(TParamReg& param, const TPasportReg0& record) {
    param.NominalScale = record.Scale;
    param.AxialMeridian = record.AxialMeridian;
    param.Extent = TRectD(record.Rect[0], record.Rect[1], record.Rect[2], record.Rect[3]);
    param.VisibleRect = param.Extent;
}
}  // namespace

TReg::TReg(FILE* rag, TResFStore* store, const std::string& path) : TReg() {
    Passport = new TPasportReg0;
    // A file that is no region passport gives no region: its bytes read as a record
    // would give a rectangle and sheets of nonsense.
    if (const int read = Passport->ReadRegion(rag); read != 1) {
        Result = read;
        delete Passport;
        Passport = nullptr;
        return;
    }
    PassportFile = rag;
    Style.Init(store);
    Store = store;

    Param.Reset();
    Param.Projection = uint8_t(Passport->GetProjection());
    Param.Ellipsoid = uint8_t(Passport->GetEllipsoid());
    Param.CoordSystem = uint8_t(Passport->GetCoordSystem());
    TakeView(Param, *Passport);

    FileName = path;
    PassportHold = THeldFile::Take(path, static_cast<const TObj*>(this), THeldFile::Kind::Passport);
    // The sheets whose records the file holds whole: a passport whose last records are
    // cut off still opens its intact sheets, and the loader tells which are missing.
    DeclaredSheets = Passport->SheetCount > 0 ? Passport->SheetCount : 0;
    const long size = FileSizeOf(rag);
    const long first = TPasportReg1::OffsetOf(1);
    const int64_t held = size > first ? (int64_t(size) - first) / TPasportReg1::kSize : 0;
    const int sheets = int(std::min<int64_t>(DeclaredSheets, held));
    HeldSheets = sheets;
    Children->reserve(size_t(sheets) + 4);
    for (int i = 1; i <= sheets; ++i) {
        auto* map = new TF20Map;
        map->LoadPasport(rag, i);  // a sheet whose record is missing keeps its defaults
        if (Insert(map, -1) == nullptr) {
            delete map;
            continue;
        }
        map->Style = &Style;
        map->Param = &Param;
        map->Store = store;
    }
    ExtendBounds(Param.Extent, true);
}

void TReg::ApplyPasport() {
    if (Passport == nullptr) return;
    TakeView(Param, *Passport);
    ExtendBounds(Param.Extent, true);
}

std::vector<std::string> PassportSheetNames(const std::string& ragPath) {
    std::vector<std::string> names;
    FILE* rag = std::fopen(ragPath.c_str(), "rb");
    if (rag == nullptr) return names;
    TPasportReg0 region;
    if (region.ReadRegion(rag) == 1) {
        const long size = FileSizeOf(rag);
        const long first = TPasportReg1::OffsetOf(1);
        const int64_t held = size > first ? (int64_t(size) - first) / TPasportReg1::kSize : 0;
        const int count = int(std::min<int64_t>(std::max(region.SheetCount, 0), held));
        for (int i = 1; i <= count; ++i) {
            TPasportReg1 record;
            if (!record.Read(rag, i)) break;
            names.push_back(record.GetFileName());
        }
    }
    std::fclose(rag);
    return names;
}

std::string SheetRecordName(const TObj* sheet) {
    const auto* map = dynamic_cast<const TMap*>(sheet);
    return map && map->Passport ? map->Passport->GetFileName() : std::string();
}
