/*
 * Keeps a node's points in a vector of shared pointers that is allocated only when first needed.
 * Reading through a const path shows an empty vector without allocating one, so the code uses
 * std::as_const or a const method wherever a look is enough. Insert and an erasing Remove adjust
 * Count and Bounds along with the list, and AddCount passes changes of Count to the parent.
 */
#include "model/cpntcontainer.h"

#include <utility>

CPntContainer::CPntContainer(const CPntContainer& o) : TObj(o) {
    // Returning here leaves the copy's own vector unmade; the reserve below would allocate it even
    // for no points.
    if (o.Points->empty()) return;
    Points->reserve(o.Points->size());
    for (const auto& p : *o.Points)
        if (p) Points->push_back(std::shared_ptr<TPnt>(p->Clone()));
}

CPntContainer& CPntContainer::operator=(const CPntContainer& o) {
    if (this == &o) return *this;
    TObj::operator=(o);
    auto fresh = std::make_unique<std::vector<std::shared_ptr<TPnt>>>();
    fresh->reserve(o.Points->size());
    for (const auto& p : *o.Points)
        if (p) fresh->push_back(std::shared_ptr<TPnt>(p->Clone()));
    Points = std::move(fresh);
    return *this;
}

void CPntContainer::Clear() {
    // Without the Made test, clearing a node that never held points would allocate a vector just
    // to empty it.
    if (Points.Made()) Points->clear();
    Count = 0;
    RecalcBounds();
    AddCount(0);
}

void CPntContainer::RecalcBounds() {
    bool first = true;
    for (const auto& p : *std::as_const(Points)) {
        if (!p) continue;
        TRectD r = p->GetRect();
        if (r.IsEmpty()) continue;
        if (first) {
            Bounds = r;
            first = false;
        } else {
            Bounds.Unite(r);
        }
    }
}

void CPntContainer::AddCount(int delta) {
    if (delta != 0) {
        Count += delta;
    } else {
        // A delta of 0 means recount from the vector: with Count 10 and 7 entries, Count becomes 7
        // and -3 goes to the parent.
        int n = int(std::as_const(Points)->size());
        delta = n - Count;
        Count = n;
    }
    if (Parent && delta != 0) Parent->AddCount(delta);
}

int CPntContainer::Remove(int index, bool erase) {
    if (std::as_const(Points)->empty()) return 1;
    // The vector is known to exist from here on, so non-const access allocates nothing.
    if (index < 0 || index >= int(Points->size())) return 2;
    if (erase) {
        --Count;
        Points->erase(Points->begin() + index);
        RecalcBounds();
    }
    return 0;
}

TPnt* CPntContainer::Insert(TPnt* point, int index) {
    if (!point) return nullptr;
    std::shared_ptr<TPnt> holder(point);
    if (index < 0 || index >= int(Points->size()))
        Points->push_back(std::move(holder));
    else
        Points->insert(Points->begin() + index, std::move(holder));
    ++Count;
    ExtendBounds(point->GetRect(), true);
    return point;
}

TPnt* CPntContainer::InsertCopy(const TPnt* point, int index) {
    if (!point) return nullptr;
    return Insert(point->Clone(), index);
}

TPnt* CPntContainer::At(int index) const {
    if (index < 0 || index >= int(Points->size())) return nullptr;
    return (*Points)[size_t(index)].get();
}

int CPntContainer::IndexOf(const TPnt* point) const {
    if (!point) return -1;
    for (size_t i = 0; i < Points->size(); ++i)
        if ((*Points)[i].get() == point) return int(i);
    return -1;
}
