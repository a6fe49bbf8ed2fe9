/*
 * Builds an empty map file set from the parameters of an existing map. CreateEmptyFiles first
 * reduces the source to one TMap, then copies its parameters into a fresh header, and touches the
 * disk only after that. The passport goes out first, the three companion files are opened next,
 * and the header is written into the "s" file last.
 */
#include "inspect/tcreatusermap.h"

#include <cstdio>
#include <memory>

#include "model/f20sfiles.h"
#include "model/tf20sheader.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tpasportreg1.h"
#include "model/treg.h"

namespace {

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The remainders keep each character a digit for values from 0 up: 7 gives "07" and 123 gives
// "23".
void PutTwoDigits(FixedField<2>& field, int value) {
    field[0] = char('0' + (value / 10) % 10);
    field[1] = char('0' + value % 10);
}

}  // namespace

bool TCreatUserMap::CreateEmptyFiles(const std::string& path, const TObj* source, bool) {
    if (!source) return false;
    const TMap* map = dynamic_cast<const TMap*>(source);
    if (source->Type == kObjRegion) {
        const auto* region = static_cast<const TReg*>(source);
        map = dynamic_cast<const TMap*>(region->At(0));
        if (!map || map->GetFileName().empty()) return false;
    }
    if (!map) return false;

    TF20SHeader header;
    const std::string name = map->GetName();
    // Copies up to the shorter of the two lengths: a longer name is cut, a shorter one leaves the
    // rest of the field as the header's constructor set it.
    for (size_t i = 0; i < header.SheetName.size() && i < name.size(); ++i) header.SheetName[i] = name[i];
    header.SetSuffix[0] = 'p';
    header.SetSuffix[1] = 'c';
    header.Scale = map->Scale;
    header.RecordsSize = TF20SHeader::kSize;
    if (const TParamMap* param = map->Param) {
        header.AxialMeridian = param->AxialMeridian;
        PutTwoDigits(header.Ellipsoid, param->Ellipsoid);
        PutTwoDigits(header.Projection, param->Projection);
        // The field is a single character, so a value of 10 or more leaves the constructor's
        // setting in place.
        if (param->CoordSystem < 10) header.CoordSystem = char('0' + param->CoordSystem);
    }
    header.OriginX = map->Frame.X0;
    header.OriginY = map->Frame.Y0;
    header.Rotation = map->Frame.Angle;
    header.UserParam = 1;
    header.UserParam2 = 3;

    // Works on a copy, so Append cannot alter the source map's own passport.
    TPasportReg1 passport = map->Passport ? *map->Passport : TPasportReg1();
    FilePtr p(std::fopen(path.c_str(), "w+b"));
    if (!p || !passport.Append(p.get())) return false;
    FilePtr s(OpenMapFile(path, "s", "w"));
    FilePtr m(OpenMapFile(path, "m", "w"));
    FilePtr h(OpenMapFile(path, "h", "w"));
    if (!s || !m || !h) return false;
    return header.Write(s.get()) == 1;
}
