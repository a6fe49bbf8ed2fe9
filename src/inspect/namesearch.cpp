// The search by name over the object tree.

#include "inspect/namesearch.h"

#include "model/cobjcontainer.h"
#include "model/cp1251.h"
#include "model/f20sfiles.h"
#include "model/semantics.h"
#include "model/tf20map.h"
#include "model/tobj.h"
#include "model/tvobj.h"

bool MatchName(const std::string& semantics, const QString& pattern) {
    const std::string item = GetSemItem(semantics, "9:");
    if (item.empty()) return false;
    QString name = FromCp1251(item).mid(2);
    name.remove(QLatin1Char('/'));
    const int star = int(pattern.indexOf(QLatin1Char('*')));
    if (star < 0) return name.compare(pattern, Qt::CaseInsensitive) == 0;
    QString rest = pattern;
    rest.remove(QLatin1Char('*'));
    if (star == 0) return name.contains(rest, Qt::CaseInsensitive);
    return name.startsWith(rest, Qt::CaseInsensitive);
}

bool IsNameCandidate(const TVObj& obj, int mapType, const std::string& semantics) {
    if (obj.Deleted != 0 || obj.Number == 0) return false;
    if (mapType == kObjUserMap) return true;
    switch (obj.Kind) {
        case '1':
        case '2':
        case '3':
        case 'U':
        case 'u':
            return true;
        case '4':
        case '5':
        case '6': {
            const std::string& code = obj.Code;
            if (code.empty() || code[0] != '9') return false;
            int len = 0;
            return FindSemItem(semantics, "18:", &len) < 0;
        }
        default:
            return false;
    }
}

namespace {

// Above this a sheet's semantics file is read object by object instead of at once.
constexpr long kWholeSemFileLimit = 256L << 20;

// The whole semantics file of a file-backed map, read at once: a search then costs one
// read per sheet instead of one per object. Empty when the map is memory-only, the file
// is not open, too large or does not read.
std::string WholeSemFile(TObj* node) {
    auto* map = dynamic_cast<TF20Map*>(node);
    if (!map || map->IsMemoryOnly() || !map->SemFile) return {};
    const long size = map->SemFileSize(true);
    if (size <= 0 || size > kWholeSemFileLimit) return {};
    std::string bytes(size_t(size), '\0');
    if (!ReadFileAt(map->SemFile, 0, bytes.data(), bytes.size())) return {};
    return bytes;
}

}  // namespace

void SearchByName(TObj* node, const QString& pattern, QVector<TObj*>* found) {
    if (!node || !found) return;
    if (node->Type == kObjRegion) {
        auto* region = static_cast<CObjContainer*>(node);
        for (int i = 0; i < int(region->Children->size()); ++i) SearchByName(region->At(i), pattern, found);
        return;
    }
    if (node->Type != kObjVectorMap && node->Type != kObjUserMap) return;
    auto* map = static_cast<CObjContainer*>(node);
    const std::string whole = WholeSemFile(node);
    std::string sem;
    for (int i = 0; i < int(map->Children->size()); ++i) {
        auto* plane = dynamic_cast<CObjContainer*>(map->At(i));
        if (!plane) continue;
        for (int j = 0; j < int(plane->Children->size()); ++j) {
            auto* obj = dynamic_cast<TVObj*>(plane->At(j));
            // Deleted objects are neither read nor listed: every edit leaves the old copy
            // of an object in its sheet as a deleted record, which would otherwise be
            // found again and again at places where nothing is drawn.
            if (!obj || obj->Deleted != 0 || obj->Number == 0) continue;
            sem.clear();
            if (!whole.empty() && obj->SemLength > 0 &&
                uint64_t(obj->SemOffset) + obj->SemLength <= whole.size())
                sem.assign(whole, obj->SemOffset, obj->SemLength);
            else
                obj->ReadSem(sem);
            if (sem.empty()) continue;
            if (!IsNameCandidate(*obj, node->Type, sem)) continue;
            if (MatchName(sem, pattern)) found->append(obj->Clone());
        }
    }
}
