/*
 * Keeps a tree node's children in a vector of shared pointers, while each child's Parent is a
 * plain pointer back. Insertion ends in InsertHeld, which parents the child, raises Count and
 * extends Bounds; an erasing Remove recomputes Bounds from the children left. The back pointer
 * owns nothing, so the methods that drop a child clear it first, but only if it still names this
 * container, since the child may have been parented elsewhere meanwhile. AddCount carries changes
 * of Count up the Parent chain.
 */
#include "model/cobjcontainer.h"

CObjContainer::CObjContainer(const CObjContainer& o) : TObj(o) {
    for (const auto& child : *o.Children) {
        if (!child) continue;
        TNodeRef copy(child->Clone());
        copy->Parent = this;
        Children->push_back(std::move(copy));
    }
}

CObjContainer& CObjContainer::operator=(const CObjContainer& o) {
    if (this == &o) return *this;
    TObj::operator=(o);
    // The clones are complete before the old children are let go, so a source that lies inside
    // this container's own tree is still alive while it is read.
    auto fresh = std::make_unique<std::vector<TNodeRef>>();
    for (const auto& child : *o.Children) {
        if (!child) continue;
        TNodeRef copy(child->Clone());
        copy->Parent = this;
        fresh->push_back(std::move(copy));
    }
    for (auto& child : *Children)
        if (child && child->Parent == this) child->Parent = nullptr;
    Children = std::move(fresh);
    return *this;
}

CObjContainer::~CObjContainer() {
    // Children that outlive the container through another shared pointer must not
    // point back at it.
    for (auto& child : *Children)
        if (child && child->Parent == this) child->Parent = nullptr;
}

void CObjContainer::Clear() {
    for (auto& child : *Children)
        if (child && child->Parent == this) child->Parent = nullptr;
    Children->clear();
    Count = 0;
    RecalcBounds();
    AddCount(0);
}

void CObjContainer::RecalcBounds() {
    // Deleted objects stay in their planes (undo makes them live again) but no longer
    // occupy the map: the bounds come from the live children, as a reopened sheet has
    // them.
    bool first = true;
    for (const auto& child : *Children) {
        if (!child || child->Deleted || child->Bounds.IsEmpty()) continue;
        if (first) {
            Bounds = child->Bounds;
            first = false;
        } else {
            Bounds.Unite(child->Bounds);
        }
    }
}

void CObjContainer::AddCount(int delta) {
    if (delta != 0) {
        Count += delta;
    } else {
        // A delta of 0 asks for a recount: with Count 5 and children counting 3 and 4, the sum is
        // 7, Count becomes 7 and 2 goes on to the parent.
        int sum = 0;
        for (const auto& child : *Children)
            if (child) sum += child->Count;
        delta = sum - Count;
        Count = sum;
    }
    // A zero must not be passed up, as the parent would take it for a recount request.
    if (Parent && delta != 0) Parent->AddCount(delta);
}

int CObjContainer::Remove(int index, bool erase) {
    if (Children->empty()) return 1;
    if (index < 0 || index >= int(Children->size())) return 2;
    if (erase) {
        --Count;
        auto it = Children->begin() + index;
        if (*it && (*it)->Parent == this) (*it)->Parent = nullptr;
        Children->erase(it);
        RecalcBounds();
    }
    return 0;
}

TObj* CObjContainer::Insert(TObj* child, int index) {
    if (!child) return nullptr;
    return InsertHeld(TNodeRef(child), index);
}

TObj* CObjContainer::InsertHeld(TNodeRef holder, int index) {
    // The plain pointer is taken now because holder is empty once it has been moved into the
    // vector.
    TObj* child = holder.get();
    if (!child) return nullptr;
    child->Parent = this;
    if (index < 0 || index >= int(Children->size()))
        Children->push_back(std::move(holder));
    else
        Children->insert(Children->begin() + index, std::move(holder));
    ++Count;
    ExtendBounds(child->Bounds, true);
    return child;
}

TObj* CObjContainer::InsertCopy(const TObj* child, int index) {
    if (!child) return nullptr;
    return Insert(child->Clone(), index);
}

TObj* CObjContainer::At(int index) const {
    if (index < 0 || index >= int(Children->size())) return nullptr;
    return (*Children)[size_t(index)].get();
}

int CObjContainer::IndexOf(const TObj* child) const {
    if (!child) return -1;
    for (size_t i = 0; i < Children->size(); ++i)
        if ((*Children)[i].get() == child) return int(i);
    return -1;
}

std::shared_ptr<TObj> CObjContainer::Shared(int index) const {
    if (index < 0 || index >= int(Children->size())) return nullptr;
    return (*Children)[size_t(index)].Shared();
}
