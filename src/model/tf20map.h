#pragma once
// A map backed by an open F20S file set, or by memory alone.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "model/tmap.h"

// The storage flags the program gives its memory-only maps.
constexpr uint32_t kMemoryOnlyFlags = 200;

class TF20Map : public TMap {
public:
    TF20Map();
    // Shares the open files with the source: each file is closed once, when the last
    // map using it closes it or goes.
    TF20Map(const TF20Map& other);
    ~TF20Map() override;

    TObj* Clone() const override;

    // Closes the chosen open files and forgets them; files not open are skipped. Close
    // the map's files only through this, never with fclose on the handles.
    void CloseFiles(bool records, bool metric, bool semantics);
    // All bits of the memory-only mask (0xC8) set in the storage flags.
    bool IsMemoryOnly() const { return (StorageFlags & kMemoryOnlyBits) == kMemoryOnlyBits; }

    int32_t LastNumber = 0;   // last object number given in this map
    uint32_t StorageFlags = 0;
    FILE* RecFile = nullptr;     // records ('s'), open only while an operation runs
    FILE* MetricFile = nullptr;  // metric ('m')
    FILE* SemFile = nullptr;     // semantics ('h')

private:
    static constexpr uint32_t kMemoryOnlyBits = 0xC8;
    struct SharedFile;
    // Set when a copy shares a handle; whoever closes last closes the file.
    mutable std::shared_ptr<SharedFile> recShare_, metricShare_, semShare_;
    static void Share(FILE* f, std::shared_ptr<SharedFile>& share);
    static void Release(FILE*& f, std::shared_ptr<SharedFile>& share);
};
