#pragma once
// A node that owns model points (the metric of an object loaded in memory).

#include <memory>
#include <vector>

#include "model/tobj.h"
#include "model/tpnt.h"

class CPntContainer : public TObj {
public:
    CPntContainer() = default;
    // A copy holds copies of the points.
    CPntContainer(const CPntContainer& other);
    CPntContainer& operator=(const CPntContainer& other);
    ~CPntContainer() override = default;

    void Clear() override;
    void RecalcBounds() override;
    void AddCount(int delta) override;

    // 1 when empty, 2 for a bad index, else 0; only with erase true is the point erased.
    virtual int Remove(int index, bool erase);
    // Takes ownership of point; appends for a negative or too large index; null gives null.
    virtual TPnt* Insert(TPnt* point, int index);
    virtual TPnt* InsertCopy(const TPnt* point, int index);
    virtual TPnt* At(int index) const;
    // Pointer identity here; vector objects search by coordinates.
    virtual int IndexOf(const TPnt* point) const;
    virtual TPnt* Item(int index) const { return At(index); }

    int Size() const { return int(Points->size()); }

    std::unique_ptr<std::vector<std::shared_ptr<TPnt>>> Points =
        std::make_unique<std::vector<std::shared_ptr<TPnt>>>();
};
