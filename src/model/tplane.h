#pragma once
// A plane (layer) of map objects sharing one plane code of the classifier. A plane
// numbers the objects inserted into it from its map's counter, which ties objects to
// the records of the map's files.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/cobjcontainer.h"
#include "model/tplanestyle.h"
#include "model/tpnt.h"

class TVObj;

// The hit test of an object against what the drawing code draws for it (a caption's
// laid-out text, a sign at its drawn size): 1 the map point p lies on it, 0 it does not,
// -1 nothing drawn to test (the model's own test then decides).
using TDrawnHitTest = std::function<int(const TVObj& object, TPnt p)>;

class TF20Map;
class TMap;
class TVObj;

// Limit of the object count of a serialised plane that a receiver accepts.
constexpr int kMaxSerialPlaneObjects = 10'000'000;

class TPlane : public CObjContainer {
public:
    TPlane();
    // Clones of the source's objects (keeping their numbers) and its fields; type 3,
    // not deleted.
    TPlane(const TPlane& other);
    TPlane& operator=(const TPlane&) = delete;
    ~TPlane() override;

    TObj* Clone() const override;
    int GetSerialSize() const override;
    int Serialize(char* buf, int len) const override;
    // Reads a whole serialised plane, checked first: a malformed or truncated buffer is
    // refused with kErrFormat and the plane is left as it was. Returns the bytes read.
    int Deserialize(const char* buf, int len) override;
    // Objects only (types 1 and 2); numbers them from the map's counter.
    TObj* Insert(TObj* obj, int index) override;
    // The same for an object already held by a shared pointer (the sheet reader's,
    // made in its blocks); a refused object stays with the caller's pointer alone.
    TObj* InsertHeld(TNodeRef obj, int index);
    // A slot kept for the layout of the class; does nothing.
    virtual void Idle() {}

    std::string GetCode() const { return Code; }
    void SetCode(std::string code) { Code = std::move(code); }
    std::string GetName() const { return Name; }
    void SetName(std::string name) { Name = std::move(name); }

    // The low seven bits of the active marker all set.
    bool IsActive() const;
    void SetActive(bool active);
    // Clear, then code and name empty, MaxMetric 0, style bytes zero, no palette.
    void Reset();
    TVObj* FindObjectByNumber(int number) const;
    // The palette of the map's resource store; the colour count.
    int SetPalette(const TMap* map);
    // Appends copies of the objects hit at p; returns how many. A caption or a sign of
    // the point-sign library is tested by `drawnHit` when one is given and it answers 0
    // or 1, else by its metric or its sign's frame.
    int FindObjectsAt(TPnt p, double tol, std::vector<std::shared_ptr<TObj>>& found,
                      const TDrawnHitTest& drawnHit = {}) const;
    // Marks every object deleted in the map's records file (write-through code).
    void DeleteObjectsInFile();

    // The map the plane belongs to, or null.
    TMap* OwnerMap() const;
    TF20Map* OwnerF20Map() const;

    // Size of a well-formed serialised plane at buf, or kErrFormat.
    static int CheckSerial(const char* buf, int len);

    TPlaneStyle Style;
    std::string Code = "00000000";
    std::string Name = "UnName";
    int32_t MaxMetric = 0;  // largest MetricLength of the plane's objects
    int32_t Attr1 = 3;
    int32_t Attr2 = 1;
};
