#pragma once
// A region: map sheets shown together in one projection, read from a region passport.
// Every sheet points at the region's display record, parameters and store.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/cobjcontainer.h"
#include "model/tmapstyle.h"
#include "model/tparammap.h"

class THeldFile;
class TPasportReg0;
class TResFStore;

class TReg : public CObjContainer {
public:
    TReg();
    // Reads the region record and the sheet records of an open .rag file (passport code).
    // A passport whose region record cannot be read, or whose record is no region
    // record (TPasportReg0::IsRegionRecord), leaves the region empty without a passport,
    // its Result the code of the failure (kErrReadFile, kErrNotRegion). Of a sheet count above the records
    // the file holds whole, only the sheets of those records are made.
    TReg(FILE* rag, TResFStore* store, const std::string& path);
    // Regions are never copied: the sheets point into their region.
    TReg(const TReg&) = delete;
    TReg& operator=(const TReg&) = delete;
    ~TReg() override;

    // Null: a region cannot be copied.
    TObj* Clone() const override { return nullptr; }
    // Maps of type 5 and 8 only.
    TObj* Insert(TObj* map, int index) override;

    bool IsInView(const TObj* sheet) const;
    std::string GetFileName() const { return FileName; }
    // Takes the view parameters from the region record again (passport code).
    void ApplyPasport();

    TMapStyle Style;
    TPasportReg0* Passport = nullptr;  // owned
    TResFStore* Store = nullptr;       // borrowed
    TParamReg Param;
    FILE* PassportFile = nullptr;      // only while the region is built; never closed here
    std::string FileName;
    // 1, or the negative code of why the passport was refused (kErrReadFile,
    // kErrNotRegion).
    int Result = 1;
    // The sheet count of the region record (0 for a negative one). Sheets beyond the
    // records the file holds are counted here but are not in the region.
    int DeclaredSheets = 0;
    // The sheets whose records the passport holds whole: the sheets made from it.
    int HeldSheets = 0;
    // The passport, held for as long as the region is (see THeldFile): no writer of
    // another file puts anything in its place meanwhile.
    std::shared_ptr<THeldFile> PassportHold;
};

// The file names of the whole sheet records the region passport at `ragPath` holds now,
// in record order, as the records keep them. Empty for a file that is gone, cannot be
// read or is no region passport.
std::vector<std::string> PassportSheetNames(const std::string& ragPath);

// The file name of the sheet record a region's sheet was made from (empty for a node
// without one): what PassportSheetNames gives for it while the passport holds it.
std::string SheetRecordName(const TObj* sheet);
