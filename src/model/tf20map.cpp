#include "model/tf20map.h"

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

TF20Map::TF20Map() { Type = kObjVectorMap; }

TF20Map::TF20Map(const TF20Map& o) : TMap(o), LastNumber(o.LastNumber), StorageFlags(o.StorageFlags) {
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
}

TF20Map::~TF20Map() {
    LastNumber = 0;
    StorageFlags = 0;
    CloseFiles(true, true, true);
}

TObj* TF20Map::Clone() const { return new TF20Map(*this); }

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
    if (metric) Release(MetricFile, metricShare_);
    if (semantics) Release(SemFile, semShare_);
}
