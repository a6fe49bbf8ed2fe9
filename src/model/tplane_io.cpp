// Write-through of a plane's deletion to its map's records file.

#include "model/tplane.h"
#include "model/tvobj.h"

void TPlane::DeleteObjectsInFile() {
    for (int i = 0; i < Size(); ++i) {
        auto* obj = dynamic_cast<TVObj*>(At(i));
        if (obj) obj->SetRecordActive(0);
    }
}
