#include "route/troadbuildsource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "model/bytecodec.h"
#include "model/cobjcontainer.h"
#include "model/tf20map.h"
#include "model/tmap.h"
#include "model/tvobj.h"
#include "route/roadgeometry.h"

struct TRoadBuildSource::OwnFile {
    OwnFile(int descriptor, std::FILE* from, uint64_t bytes) : fd(descriptor), stream(from), size(bytes) {}
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;
    ~OwnFile() {
        if (fd >= 0) ::close(fd);
    }
    int fd;
    // The map's stream the descriptor was made from; only compared while the source is
    // taken, never used.
    std::FILE* stream;
    // Its size when the source was taken: every block the source names lies within it
    // (the map only appends), and nothing beyond it is read.
    uint64_t size;
};

int32_t TRoadBuildSource::FileFor(std::FILE* f) {
    if (f == nullptr) return -1;
    for (size_t i = 0; i < files_.size(); ++i)
        if (files_[i]->stream == f) return int32_t(i);
    // A descriptor of its own on the same open file: positioned reads through it never
    // move the map's position, and the file stays open when the map closes its stream.
    const int fd = ::fcntl(::fileno(f), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 0) {
        ::close(fd);
        return -1;
    }
    files_.push_back(std::make_shared<OwnFile>(fd, f, uint64_t(st.st_size)));
    return int32_t(files_.size() - 1);
}

TRoadBuildSource TRoadBuildSource::Take(const TMap& map, const TRoadCodeList& roadCodes,
                                        const TRoadCodeList& crossCodes) {
    TRoadBuildSource s;
    s.fileName = map.GetFileName();
    s.bounds = map.Bounds;
    s.sheetRect = map.SheetRect;
    for (int p = 0; p < map.Size(); ++p) {
        const auto* plane = dynamic_cast<const CObjContainer*>(map.At(p));
        if (plane == nullptr) continue;
        for (int o = 0; o < plane->Size(); ++o) {
            const auto* object = dynamic_cast<const TVObj*>(plane->At(o));
            // A deleted object (one the user deleted, or a record the sheet keeps marked
            // deleted) is on no map: no road or crossing of the graph.
            if (object == nullptr || object->Deleted) continue;
            const TRoadCode code = ObjectCode(*object);
            const bool road = roadCodes.Match(code.data(), 8) != 0;
            const bool crossing = crossCodes.Match(code.data(), 8) != 0;
            if (!road && !crossing) continue;
            Item item;
            item.code = code;
            TF20Map* owner = object->OwnerMap();
            if (owner != nullptr && !owner->IsMemoryOnly()) {
                item.metric = {s.FileFor(owner->MetricFile), object->MetricOffset, object->MetricLength};
                if (crossing && object->SemLength != 0)
                    item.sem = {s.FileFor(owner->SemFile), object->SemOffset, object->SemLength};
            }
            // What lives in memory, or whose file has no descriptor to spare, is read now.
            const bool ownFiles = item.metric.file >= 0 && (!crossing || item.sem.length == 0 || item.sem.file >= 0);
            if (!ownFiles) {
                item.inMemory = true;
                item.metric = item.sem = Block{};
                item.xy = ReadObjectPoints(*object);
                if (crossing && object->ReadSem(item.semText) <= 0) item.semText.clear();
            }
            if (road && crossing)
                s.roads.push_back(item);
            else if (road)
                s.roads.push_back(std::move(item));
            if (crossing) s.crossings.push_back(std::move(item));
        }
    }
    return s;
}

bool TRoadBuildSource::Fits(const Block& block) const {
    return block.file >= 0 && size_t(block.file) < files_.size() &&
           uint64_t(block.offset) + block.length <= files_[size_t(block.file)]->size;
}

bool TRoadBuildSource::ReadBlock(const Block& block, void* out) const {
    if (!Fits(block)) return false;
    const int fd = files_[size_t(block.file)]->fd;
    auto* at = static_cast<unsigned char*>(out);
    size_t done = 0;
    while (done < block.length) {
        const ssize_t got = ::pread(fd, at + done, block.length - done, off_t(block.offset) + off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // an error, or a block beyond the end of the file
        done += size_t(got);
    }
    return true;
}

std::vector<double> TRoadBuildSource::ReadPoints(const Item& item) const {
    if (item.inMemory) return item.xy;
    const uint32_t n = item.metric.length / 16;
    // A record claiming more than any map object holds is damaged; nothing is read.
    if (n == 0 || item.metric.length > uint32_t(kMaxSerialMetricBytes)) return {};
    const Block whole{item.metric.file, item.metric.offset, n * 16};
    if (!Fits(whole)) return {};
    std::vector<unsigned char> raw(size_t(n) * 16);
    if (!ReadBlock(whole, raw.data())) return {};
    std::vector<double> xy(size_t(n) * 2);
    for (size_t i = 0; i < xy.size(); ++i) xy[i] = bytecodec::GetF64(raw.data() + 8 * i);
    return xy;
}

bool TRoadBuildSource::ReadSem(const Item& item, std::string& text) const {
    if (item.inMemory) {
        text = item.semText;
        return !text.empty();
    }
    if (item.sem.length == 0 || !Fits(item.sem)) return false;
    text.assign(item.sem.length, '\0');
    if (ReadBlock(item.sem, text.data())) return true;
    text.clear();
    return false;
}

std::vector<TCrossingSource> TRoadBuildSource::ReadCrossingSources() const {
    std::vector<TCrossingSource> out;
    out.reserve(crossings.size());
    for (const Item& item : crossings) {
        TCrossingSource s;
        s.code = item.code;
        const std::vector<double> xy = ReadPoints(item);
        const int n = int(xy.size() / 2);
        if (n > 0) {
            s.hasPoint = true;
            s.firstX = xy[0];
            s.firstY = xy[1];
            const TPnt centre = PointsCentre(xy.data(), n);
            s.centreX = centre.X;
            s.centreY = centre.Y;
        }
        std::string sem;
        if (ReadSem(item, sem)) s.limit = CrossingLimit(sem);
        out.push_back(s);
    }
    return out;
}

std::vector<TRoadBuildSource> TakeBuildSources(const std::vector<TMap*>& maps, const TRoadCodeList& roadCodes,
                                               const TRoadCodeList& crossCodes) {
    std::vector<TRoadBuildSource> out;
    out.reserve(maps.size());
    for (const TMap* map : maps)
        if (map != nullptr) out.push_back(TRoadBuildSource::Take(*map, roadCodes, crossCodes));
    return out;
}
