// A region built from an open region passport (.rag).

#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/tf20map.h"
#include "model/tpasportreg0.h"
#include "model/tpasportreg1.h"
#include "model/treg.h"

namespace {
// A sheet count above this is a damaged region record, not a region.
constexpr int32_t kMaxRegionSheets = 65535;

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
    if (!Passport->Read(rag))
        Result = kErrReadFile;
    else if (Passport->SheetCount > kMaxRegionSheets ||
             (Passport->SheetCount > 0 && int64_t(FileSizeOf(rag)) < TPasportReg1::OffsetOf(Passport->SheetCount) +
                                                                         int64_t(TPasportReg1::kSize)))
        // A count the file cannot hold records for is damage, found before any sheet
        // is made.
        Result = kErrFormat;
    if (Result < 0) {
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
    const int sheets = Passport->SheetCount > 0 ? Passport->SheetCount : 0;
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
