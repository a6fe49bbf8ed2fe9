#include "model/treg.h"

#include "model/tpasportreg0.h"

TReg::TReg() {
    Type = kObjRegion;
    Order = 1;
    Visible = 1;
}

TReg::~TReg() {
    Clear();
    delete Passport;
    Passport = nullptr;
    Param.Extent.SetZero();
    Param.ScreenRect.SetZero();
    Param.VisibleRect.SetZero();
}

TObj* TReg::Insert(TObj* map, int index) {
    if (!map) return nullptr;
    if (map->Type != kObjVectorMap && map->Type != kObjUserMap) return nullptr;
    return CObjContainer::Insert(map, index);
}

bool TReg::IsInView(const TObj* sheet) const { return sheet && Param.VisibleRect.Intersects(sheet->Bounds); }
