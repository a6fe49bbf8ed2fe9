#pragma once
// A node that owns child nodes. The vector of shared pointers is the only owner;
// plain pointers are handed out.

#include <memory>
#include <vector>

#include "model/tobj.h"
#include "model/tnoderef.h"

class CObjContainer : public TObj {
public:
    CObjContainer() = default;
    // A copy holds clones of the children, each parented to the copy.
    CObjContainer(const CObjContainer& other);
    CObjContainer& operator=(const CObjContainer& other);
    ~CObjContainer() override;

    void Clear() override;
    void RecalcBounds() override;
    void AddCount(int delta) override;

    // 1 when empty, 2 for a bad index, else 0; only with erase true is the child
    // erased (and destroyed when nothing else holds it).
    virtual int Remove(int index, bool erase);
    // Takes ownership of child and parents it; appends for a negative or too large
    // index; null gives null.
    virtual TObj* Insert(TObj* child, int index);
    // Insert of a child already held by a shared pointer (one made with its control
    // block in one piece, say); the container shares its ownership.
    TObj* InsertHeld(TNodeRef child, int index);
    virtual TObj* InsertCopy(const TObj* child, int index);
    virtual TObj* At(int index) const;
    virtual TObj* Item(int index) const { return At(index); }
    virtual int IndexOf(const TObj* child) const;

    int Size() const { return int(Children->size()); }
    // Shared ownership of a child, for callers that must keep it alive on their own.
    std::shared_ptr<TObj> Shared(int index) const;

    std::unique_ptr<std::vector<TNodeRef>> Children = std::make_unique<std::vector<TNodeRef>>();
};
