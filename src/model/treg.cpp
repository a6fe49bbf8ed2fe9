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
    if (!map->Bounds.IsEmpty()) return CObjContainer::Insert(map, index);
    // A sheet without bounds adds nothing to the region's bounds, so they stay as they
    // are: recomputing them over every sheet, as the container's insert does for an
    // empty rectangle, made building a region sheet by sheet quadratic.
    map->Parent = this;
    TNodeRef holder(map);
    if (index < 0 || index >= int(Children->size()))
        Children->push_back(std::move(holder));
    else
        Children->insert(Children->begin() + index, std::move(holder));
    ++Count;
    return map;
}

bool TReg::IsInView(const TObj* sheet) const { return sheet && Param.VisibleRect.Intersects(sheet->Bounds); }
