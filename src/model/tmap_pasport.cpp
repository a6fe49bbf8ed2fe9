// A map sheet filled from its record of a region passport.

#include "geodesy/nomenclature.h"
#include "model/errortext.h"
#include "model/tmap.h"
#include "model/tpasportreg1.h"

int TMap::LoadPasport(FILE* rag, int i) {
    if (Passport == nullptr) Passport = new TPasportReg1;
    if (!Passport->Read(rag, i)) return kErrReadFile;

    // The corners in the sheet reader's order: (a, b), (a, d), (c, b), (c, d), from
    // the record's P1 = (a, b), P2 = (c, b), P3 = (c, d), P4 = (a, d).
    const double* g = Passport->GeoCorners;
    const int order[4] = {0, 3, 1, 2};
    for (int k = 0; k < 4; ++k) {
        Corners[2 * k] = g[2 * order[k]];
        Corners[2 * k + 1] = g[2 * order[k] + 1];
    }
    SheetName = Passport->GetSheetName();
    Title = Passport->GetTitle();
    Scale = ScaleFromNomenclature(SheetName.c_str());
    SheetRect = TRectD(Passport->SheetRect[0], Passport->SheetRect[1], Passport->SheetRect[2],
                       Passport->SheetRect[3]);
    return 1;
}
