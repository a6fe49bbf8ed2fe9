#include "model/tf20map.h"

#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/tsethold.h"

// One open file used by several copies of a map; closed when the last one lets go.
struct TF20Map::SharedFile {
    explicit SharedFile(FILE* file) : f(file) {}
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;
    ~SharedFile() {
        if (f) std::fclose(f);
    }
    FILE* f;
};

struct TF20Map::KnownSize {
    FILE* f = nullptr;
    long size = -1;  // -1: not known
};

TF20Map::TF20Map() { Type = kObjVectorMap; }

TF20Map::TF20Map(const TF20Map& o)
    : TMap(o),
      LastNumber(o.LastNumber),
      ReadOnly(o.ReadOnly),
      ReadOnlyReason(o.ReadOnlyReason),
      Hold(o.Hold),
      DeclaredObjects(o.DeclaredObjects),
      UnreadObjects(o.UnreadObjects),
      BareObjects(o.BareObjects),
      StorageFlags(o.StorageFlags) {
    // The source hands its handles over to shared ownership the first time it is
    // copied; from then on each copy holds a reference.
    Share(o.RecFile, o.recShare_);
    Share(o.MetricFile, o.metricShare_);
    Share(o.SemFile, o.semShare_);
    RecFile = o.RecFile;
    MetricFile = o.MetricFile;
    SemFile = o.SemFile;
    recShare_ = o.recShare_;
    metricShare_ = o.metricShare_;
    semShare_ = o.semShare_;
    // An append through any copy moves the size every copy reads by.
    if (MetricFile) {
        o.MetricSizeEntry();
        metricSize_ = o.metricSize_;
    }
    if (SemFile) {
        o.SemSizeEntry();
        semSize_ = o.semSize_;
    }
}

TF20Map::~TF20Map() {
    LastNumber = 0;
    StorageFlags = 0;
    CloseFiles(true, true, true);
}

TObj* TF20Map::Clone() const { return new TF20Map(*this); }

int TF20Map::WriteRefusal() const {
    if (ReadOnly) return ReadOnlyReason != 0 ? ReadOnlyReason : kErrReadOnlyMap;
    if (IsMemoryOnly()) return 0;
    return Hold ? Hold->WriteRefusal() : 0;
}

int TF20Map::BeginWrite() {
    if (ReadOnly) return ReadOnlyReason != 0 ? ReadOnlyReason : kErrReadOnlyMap;
    if (IsMemoryOnly() || !Hold) return 0;
    // A member hard-linked into another folder since the map was opened, while another
    // member is not: a write would reach the other folder's set through the shared file
    // alone. The next opening parts the sets.
    if (!PartlySharedMembers(FileName).empty()) return kErrSetPartlyShared;
    return Hold->BeginEdit();
}

void TF20Map::EndWrite() {
    if (Hold && !IsMemoryOnly() && !ReadOnly) Hold->EndEdit();
}

void TF20Map::Share(FILE* f, std::shared_ptr<SharedFile>& share) {
    if (!f) return;
    if (!share || share->f != f) share = std::make_shared<SharedFile>(f);
}

void TF20Map::Release(FILE*& f, std::shared_ptr<SharedFile>& share) {
    if (f && !(share && share->f == f)) std::fclose(f);
    // A shared handle is closed by whichever map lets go of it last.
    share.reset();
    f = nullptr;
}

void TF20Map::CloseFiles(bool records, bool metric, bool semantics) {
    if (records) Release(RecFile, recShare_);
    if (metric) {
        Release(MetricFile, metricShare_);
        metricSize_.reset();
    }
    if (semantics) {
        Release(SemFile, semShare_);
        semSize_.reset();
    }
}

TF20Map::KnownSize& TF20Map::SizeEntry(std::shared_ptr<KnownSize>& kept, FILE* f) {
    if (!kept || kept->f != f) {
        kept = std::make_shared<KnownSize>();
        kept->f = f;
    }
    return *kept;
}

TF20Map::KnownSize& TF20Map::MetricSizeEntry() const { return SizeEntry(metricSize_, MetricFile); }

TF20Map::KnownSize& TF20Map::SemSizeEntry() const { return SizeEntry(semSize_, SemFile); }

long TF20Map::SemFileSize(bool refresh) const {
    if (SemFile == nullptr) return -1;
    KnownSize& known = SemSizeEntry();
    if (refresh || known.size < 0) known.size = FileSizeOf(SemFile);
    return known.size;
}

bool TF20Map::AppendSem(const void* buf, std::size_t n, uint32_t* offset, uint32_t* end) {
    uint32_t at = 0, newEnd = 0;
    const bool ok = AppendToFile(SemFile, buf, n, &at, &newEnd);
    if (SemFile) SemSizeEntry().size = ok ? long(newEnd) : -1;
    if (ok && offset) *offset = at;
    if (ok && end) *end = newEnd;
    return ok;
}

long TF20Map::MetricFileSize(bool refresh) const {
    if (MetricFile == nullptr) return -1;
    KnownSize& known = MetricSizeEntry();
    if (refresh || known.size < 0) known.size = FileSizeOf(MetricFile);
    return known.size;
}

bool TF20Map::AppendMetric(const void* buf, std::size_t n, uint32_t* offset, uint32_t* end) {
    uint32_t at = 0, newEnd = 0;
    const bool ok = AppendToFile(MetricFile, buf, n, &at, &newEnd);
    // A failed append may still have written part of the block.
    if (MetricFile) MetricSizeEntry().size = ok ? long(newEnd) : -1;
    if (ok && offset) *offset = at;
    if (ok && end) *end = newEnd;
    return ok;
}
