#pragma once
// A vector map: its planes and sheet data. The display record, the view parameters and
// the resource store are borrowed; a new map makes its own record and parameters,
// which live as long as the map or any copy of it.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/cobjcontainer.h"
#include "model/tmapframe.h"
#include "model/tplane.h"
#include "model/tpnt.h"

class TMapStyle;
class TParamMap;
class TPasportReg1;
class TPlane;
class TResFStore;
class TVObj;

// Limit of the plane count of a serialised map that a receiver accepts.
constexpr int kMaxSerialMapPlanes = 100'000;

class TMap : public CObjContainer {
public:
    TMap();
    // Type, names, the borrowed pointers (shared), a clone of the passport, corners,
    // file name and frame; no planes, zero scale, sheet rectangle and bounds.
    TMap(const TMap& other);
    TMap& operator=(const TMap&) = delete;
    ~TMap() override;

    TObj* Clone() const override;
    int GetSerialSize() const override;
    // The plane count and the planes; no node header.
    int Serialize(char* buf, int len) const override;
    // Reads a whole serialised map, checked first: a malformed or truncated buffer is
    // refused with kErrFormat and the map is left as it was. Returns the bytes read.
    int Deserialize(const char* buf, int len) override;
    // Maps of type 5 and 8 take planes of type 3 only; the plane takes the palette.
    TObj* Insert(TObj* plane, int index) override;

    std::string GetFileName() const { return FileName; }
    void SetFileName(std::string name) { FileName = std::move(name); }
    std::string GetName() const { return SheetName; }
    // The map's title (8-bit text), shown by the map parameters dialog.
    std::string GetTitle() const { return Title; }

    // Screen point to map point; then 0 outside the map's bounds, 1 inside, 2 on an edge.
    int ScreenToMap(TPnt screen, TPnt* map) const;
    // False only when the node lies wholly to one side of the visible rectangle.
    bool IsInView(const TObj* node) const;
    int GetDetailLevel() const;
    int GetMaxMetricSize() const;
    TPlane* GetActivePlane() const;
    int FindPlaneIndexByName(std::string name) const;
    TPlane* FindPlaneByName(std::string name) const;
    int FindPlaneIndexByCode(std::string code) const;
    TPlane* FindPlaneByCode(std::string code) const;
    // The first plane whose code begins with the first character of code.
    TPlane* FindPlaneByCodeLetter(std::string code) const;
    // The first object with that number in plane order, deleted or not, or null. Goes
    // through a number index built on first use: objects appended to the planes since
    // are taken in, any other change of the planes (an object taken out or put in
    // before the end, planes moved) makes it rebuilt, an entry is checked against the
    // object it names, and a miss is only believed after a rebuild. An object whose
    // number is changed in place to an earlier object's number is not taken for the
    // first one until the index is rebuilt.
    TVObj* FindObjectByNumber(int number) const;
    // Stable sort of the planes by their order byte.
    void SortPlanes();
    TPlane* GetOrAddPlane(std::string code, std::string name, bool clear);
    void MovePlane(int index, bool next);
    // The map-wide hit test: copies of the objects at p, sorted by order; the number
    // of entries in found. Captions and signs are tested by `drawnHit` where it answers.
    int FindObjectsAt(TPnt p, std::vector<std::shared_ptr<TObj>>& found,
                      const TDrawnHitTest& drawnHit = {}) const;

    // Fills the sheet from record i of a region passport (passport code).
    int LoadPasport(FILE* rag, int i);

    // Size of a well-formed serialised map at buf, or kErrFormat.
    static int CheckSerial(const char* buf, int len);

    TPasportReg1* Passport = nullptr;  // owned
    std::string SheetName;
    std::string Title;
    int32_t Scale = 0;                 // nominal scale denominator
    TResFStore* Store = nullptr;       // borrowed
    TMapStyle* Style = nullptr;        // borrowed
    TParamMap* Param = nullptr;        // borrowed
    TRectD SheetRect;
    double Corners[8] = {};            // four corner points x, y
    TMapFrame Frame;
    std::string FileName;

protected:
    // The display record and parameters this map (or the map it was copied from) made
    // for itself; Style and Param point at them until someone replaces the pointers.
    std::shared_ptr<TMapStyle> ownStyle_;
    std::shared_ptr<TParamMap> ownParam_;

private:
    struct NumberIndex;
    // Plane and object positions by number; never copied with the map.
    mutable std::unique_ptr<NumberIndex> numberIndex_;
    mutable std::mutex numberIndexLock_;
    TVObj* IndexedObject(int number) const;
    bool NumberIndexHolds() const;
    bool ExtendNumberIndex() const;
    void RebuildNumberIndex() const;
};

// Stable bubble sort of found objects by their order byte.
void SortObjectsByOrder(std::vector<std::shared_ptr<TObj>>& v);
