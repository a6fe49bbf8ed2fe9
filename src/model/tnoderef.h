#pragma once
// A holder of a model node whose count lives in the node itself (TObj::AddRef and
// Release): what a container keeps for each child.
//
// A container slot is one pointer and a node needs no separate control block: a region
// of a million objects held them through std::shared_ptr, which cost 16 bytes of control
// block and 8 of slot for every object. Where an interface hands a node out as a
// std::shared_ptr, Shared() makes one that keeps the node held while it lives.

#include <cstddef>
#include <memory>
#include <utility>

#include "model/tobj.h"

class TNodeRef {
public:
    TNodeRef() noexcept = default;
    TNodeRef(std::nullptr_t) noexcept {}
    // Holds node (which may already have other holders).
    explicit TNodeRef(TObj* node) noexcept : p_(node) {
        if (p_) p_->AddRef();
    }
    TNodeRef(const TNodeRef& other) noexcept : TNodeRef(other.p_) {}
    TNodeRef(TNodeRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    TNodeRef& operator=(TNodeRef other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~TNodeRef() {
        if (p_) p_->Release();
    }

    TObj* get() const noexcept { return p_; }
    TObj* operator->() const noexcept { return p_; }
    TObj& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    void reset() noexcept { TNodeRef().swap(*this); }
    void swap(TNodeRef& other) noexcept { std::swap(p_, other.p_); }

    // A shared pointer to the node that holds it for as long as any copy of the pointer lives.
    std::shared_ptr<TObj> Shared() const {
        if (!p_) return nullptr;
        return std::shared_ptr<TObj>(p_, [keep = *this](TObj*) {});
    }

    friend bool operator==(const TNodeRef& a, const TNodeRef& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const TNodeRef& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
    TObj* p_ = nullptr;
};

inline void swap(TNodeRef& a, TNodeRef& b) noexcept { a.swap(b); }
