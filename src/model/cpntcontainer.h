#pragma once
// A node that owns model points (the metric of an object loaded in memory).

#include <atomic>
#include <memory>
#include <vector>

#include "model/tobj.h"
#include "model/tpnt.h"

// The owned vector of a container's points, made on first use through a non-const
// path: most objects of a file-backed map never hold points, and an empty vector on
// the heap cost each of them an allocation of 32 bytes. Read through a const path it
// shows an empty vector without making one. Two threads making it at once agree on
// one vector.
class TPointVectorPtr {
public:
    using Vector = std::vector<std::shared_ptr<TPnt>>;

    TPointVectorPtr() = default;
    TPointVectorPtr(const TPointVectorPtr&) = delete;
    TPointVectorPtr& operator=(const TPointVectorPtr&) = delete;
    ~TPointVectorPtr() { delete v_.load(std::memory_order_relaxed); }
    TPointVectorPtr& operator=(std::unique_ptr<Vector> v) {
        delete v_.exchange(v.release(), std::memory_order_acq_rel);
        return *this;
    }

    Vector* get() { return &Make(); }
    const Vector* get() const {
        const Vector* v = v_.load(std::memory_order_acquire);
        return v ? v : &EmptyVector();
    }
    Vector* operator->() { return get(); }
    const Vector* operator->() const { return get(); }
    Vector& operator*() { return Make(); }
    const Vector& operator*() const { return *get(); }
    // Whether the vector has been made.
    bool Made() const { return v_.load(std::memory_order_acquire) != nullptr; }

private:
    Vector& Make() {
        Vector* v = v_.load(std::memory_order_acquire);
        if (v) return *v;
        auto fresh = std::make_unique<Vector>();
        if (v_.compare_exchange_strong(v, fresh.get(), std::memory_order_acq_rel)) return *fresh.release();
        return *v;
    }
    static const Vector& EmptyVector() {
        static const Vector empty;
        return empty;
    }
    std::atomic<Vector*> v_{nullptr};
};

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

    TPointVectorPtr Points;
};
