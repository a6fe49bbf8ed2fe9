#pragma once
// A map backed by an open F20S file set, or by memory alone.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "model/errortext.h"
#include "model/keptlayers.h"
#include "model/tmap.h"

class TF20SHeader;
class TF20SObjRec;
class TSetHold;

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

    // Reading the open sheet, defined with the sheet reader: the header into the map
    // (the number of object records to read, or -2; the header as the load must leave
    // it goes to *updated, *mustWrite tells whether it has to be written, and nothing is
    // written here), the coordinate system into Param, and one object's metric block
    // carried from one axial meridian to another: the carried block is appended to the
    // map's metric file and the record pointed at it (1), the old block left as it is.
    int ReadHeader(double regionMeridian, double& sheetMeridian, bool& inUse, TF20SHeader* updated = nullptr,
                   bool* mustWrite = nullptr);
    int ReadCoordSystem();
    static int ReprojectMetric(TF20Map& map, TF20SObjRec& record, double sheetMeridian, int projectionCode,
                               int ellipsoidCode, double regionMeridian);

    // The size of the open metric file as kept with its handle, so that reading an
    // object's metric need not seek to the end of the file each time: learnt from the
    // file when not known yet or when `refresh` is set, and moved on by AppendMetric.
    // Copies sharing the handle share the size. -1 without a metric file or when the
    // file's size cannot be learnt.
    long MetricFileSize(bool refresh = false) const;
    // AppendToFile on the metric file, keeping its size: after it the kept size is the
    // file's new size (or, after a failure, learnt afresh on the next use).
    bool AppendMetric(const void* buf, std::size_t n, uint32_t* offset, uint32_t* end);
    // The same two for the semantics file: reading an object's characteristics goes by
    // the size kept with the handle, and appends move it on.
    long SemFileSize(bool refresh = false) const;
    bool AppendSem(const void* buf, std::size_t n, uint32_t* offset, uint32_t* end);

    int32_t LastNumber = 0;   // last object number given in this map
    // The sheet's files could only be opened for reading (a read-only folder or medium),
    // or the map was carried in memory alone: the map is shown as read, and every write
    // into its files is refused, with ReadOnlyReason.
    bool ReadOnly = false;
    // Why a read-only map refuses writes: kErrReadOnlyMap (its files), or
    // kErrMapHeldElsewhere (carried in memory because another window holds the set).
    int32_t ReadOnlyReason = kErrReadOnlyMap;
    // The map's hold on its set (see TSetHold), taken as the set is opened for a window;
    // copies share it. Null for a map that writes nothing into a set of its own.
    std::shared_ptr<TSetHold> Hold;

    // The code refusing a write into the map's files now, or 0: the map is read only, or
    // another window or program has written into its set since this map read it. A map
    // that lives in memory only writes no file and is refused only when read only.
    int WriteRefusal() const;
    // WriteRefusal, and when nothing refuses it, the write into the set begun: from now
    // on every other window's map of the set is out of date, and other copies of the
    // program wait with their edits of it. Call it before the first byte, and EndWrite
    // after the last: a map that began reading the set in between (a load on its own
    // thread) is out of date as well, and this map takes the files as they are then as
    // its own.
    int BeginWrite();
    void EndWrite();
    // What the last read of the sheet found: the objects its header declares, and of
    // those the objects that could not be read whole (records cut off the records file,
    // or records claiming metric or characteristics beyond the end of their files).
    int32_t DeclaredObjects = 0;
    int32_t UnreadObjects = 0;
    // Of a user map's objects read: those shown without their characteristics, which lie
    // beyond the end of the characteristics file.
    int32_t BareObjects = 0;
    uint32_t StorageFlags = 0;
    // Of a user map opened from its files into a window: what its layers held then or
    // when they were last saved (a copy keeps track of nothing).
    TKeptLayers KeptLayers;
    FILE* RecFile = nullptr;     // records ('s'), open only while an operation runs
    FILE* MetricFile = nullptr;  // metric ('m')
    FILE* SemFile = nullptr;     // semantics ('h')

private:
    static constexpr uint32_t kMemoryOnlyBits = 0xC8;
    struct SharedFile;
    struct KnownSize;
    // Set when a copy shares a handle; whoever closes last closes the file.
    mutable std::shared_ptr<SharedFile> recShare_, metricShare_, semShare_;
    // The metric file's size and the handle it belongs to: a handle put in MetricFile
    // directly is told apart by its address and has its size learnt afresh.
    mutable std::shared_ptr<KnownSize> metricSize_, semSize_;
    KnownSize& MetricSizeEntry() const;
    KnownSize& SemSizeEntry() const;
    static KnownSize& SizeEntry(std::shared_ptr<KnownSize>& kept, FILE* f);
    static void Share(FILE* f, std::shared_ptr<SharedFile>& share);
    static void Release(FILE*& f, std::shared_ptr<SharedFile>& share);
};

// One write into a map's files: refused (Refused() is the code) or noted as it begins and
// again as it ends (TF20Map::BeginWrite, EndWrite).
class TSetWrite {
public:
    explicit TSetWrite(TF20Map* map) : map_(map), refused_(map->BeginWrite()) {}
    ~TSetWrite() {
        if (refused_ == 0) map_->EndWrite();
    }
    TSetWrite(const TSetWrite&) = delete;
    TSetWrite& operator=(const TSetWrite&) = delete;
    int Refused() const { return refused_; }

private:
    TF20Map* map_;
    int refused_;
};
