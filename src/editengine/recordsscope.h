#pragma once
// Keeps a file-backed map's records file open for the length of one engine operation,
// so that the several record writes of an operation (the copy's record, the header,
// the source's deletion mark) share one open instead of opening the file each. A file
// somebody already holds open is left as it is.

#include "model/f20sfiles.h"
#include "model/tf20map.h"

class RecordsScope {
public:
    explicit RecordsScope(TMap* map) : map_(dynamic_cast<TF20Map*>(map)) {
        if (map_ == nullptr || map_->IsMemoryOnly() || map_->RecFile != nullptr || map_->FileName.empty()) {
            map_ = nullptr;
            return;
        }
        map_->RecFile = OpenMapFile(map_->FileName, "s", "r");
        if (map_->RecFile == nullptr) map_ = nullptr;
    }
    ~RecordsScope() {
        if (map_) map_->CloseFiles(true, false, false);
    }
    RecordsScope(const RecordsScope&) = delete;
    RecordsScope& operator=(const RecordsScope&) = delete;

private:
    TF20Map* map_;
};
