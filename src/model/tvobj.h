#pragma once
// A vector map object: a point sign, line, area or text with its classifier code,
// kind, drawing style and metric.
//
// In a file-backed map the object keeps only its record data; its points and its
// semantics text stay in the map's metric and semantics files and are read on demand
// through the offsets and lengths it carries. In a memory-only map the points and the
// semantics text live in the object itself.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "model/cpntcontainer.h"
#include "model/f20sfiles.h"
#include "model/tinternedtext.h"
#include "model/toptionaltext.h"
#include "model/tsignstyle.h"

class TClassStyleIndex;
class TF20Map;
class TPlane;
class TResF;
struct TPolylineCrossing;

// The kind character of an object (TVObj::Kind).
enum TObjKind : char {
    kKindNone = '0',
    kKindPoint = '1',
    kKindLine = '2',
    kKindArea = '3',
    kKindCondLine = 'U',     // a sign stretched between two points
    kKindHole = 'W',         // inner contour of an area
    kKindText = '4',
    kKindCompactText = '5',
    kKindSpacedText = '6',
    kKindTemplateText = '7',  // caption laid out by a template (SXF label templates)
    kKindSpecialLine = 'C',  // special line of a tactical object
};

// The kinds that write a text: the captions.
inline bool IsTextKind(char kind) {
    return kind == kKindText || kind == kKindCompactText || kind == kKindSpacedText || kind == kKindTemplateText;
}

// Limits of a serialised object that a receiver accepts.
constexpr int kMaxSerialMetricBytes = 16 * 4'000'000;
constexpr int kMaxSerialSemBytes = 16'000'000;

class TVObj : public CPntContainer {
public:
    TVObj();
    // Every field, the parent link, count and bounds included, and a deep copy of the
    // loaded points.
    TVObj(const TVObj& other);
    TVObj& operator=(const TVObj&) = delete;
    ~TVObj() override;

    TObj* Clone() const override;
    int GetSerialSize() const override;
    // The header, the fields, the metric and the semantics text; never more than len
    // bytes. Returns the bytes written.
    int Serialize(char* buf, int len) const override;
    // Reads a whole serialised object, checked first: a malformed or truncated buffer
    // is refused with kErrFormat and the object is left as it was. When bytes follow
    // the semantics text, the object is stored in its map (WriteNew). Returns the bytes
    // read.
    int Deserialize(const char* buf, int len) override;

    // In a memory-only map the metric is the loaded points: these keep MetricLength at
    // 16 bytes a point whenever the points change.
    void Clear() override;
    int Remove(int index, bool erase) override;
    TPnt* Insert(TPnt* point, int index) override;

    // The loaded point, or null outside 0 .. Count - 1.
    TPnt* At(int index) const override;
    // The first loaded point with exactly these coordinates, or -1.
    int IndexOf(const TPnt* point) const override;

    // Reloads the points, and rewrites the metric when its length disagrees with them;
    // the new length, or 1 when the metric cannot be loaded.
    virtual int RecountMetric();

    // Clear, then every field back to its zero state.
    void Reset();
    // The loaded points as x, y pairs; returns their number.
    int GetPoints(double* xy) const;
    // Replaces the loaded points; bounds and count follow them. Returns n.
    int SetPoints(int n, const double* xy);
    // Drops the loaded points; the bounds stay.
    void FreePoints();

    // Whether p lies on the object; tol is the map distance of one screen millimetre.
    bool HitTest(TPnt p, double tol) const;
    // Area and length of the metric (0 when there is none).
    double GetArea() const;
    double GetLength() const;
    // Clears the points and computes the corners of a rectangle on base and second.
    void BuildRectangle(TPnt base, int width, int length, TPnt* second, TPnt* third, TPnt* fourth);

    // Geometry with other objects, defined with the plane geometry functions.
    bool Intersections(const TVObj& other, TPolylineCrossing* out, int* outCount) const;
    // Every crossing, in a list that grows as needed.
    bool Intersections(const TVObj& other, std::vector<TPolylineCrossing>& out) const;
    bool NearestPoints(const TVObj& other, double* distance, TPnt* p1, TPnt* p2) const;
    double AreaWithoutHoles() const;

    // Reading and writing through the map's files (memory only in a memory-only map),
    // defined with the write-through code.
    int ReadSem(std::string& text) const;
    int ReadMetric(void* buffer, int maxBytes) const;
    int LoadMetric();
    void SetMetricInfo(const double* points, int doubles);
    int WriteNew(const double* points, int bytes, std::string sem, int semLength);
    int WriteToFiles(const double* points, int bytes, std::string sem, int semLength, FILE* records, FILE* metric,
                     FILE* semantics);
    int WriteMetric(const double* points, int bytes);
    int SaveMetric();
    int WriteSem(std::string& sem, int length);
    int UpdateRecord();
    int SetRecordActive(int active);
    // The object's own record as the records file holds it: 1; 0 in a map kept in
    // memory, which has none; or a negative code.
    int ReadRecord(TF20SRecordBytes& bytes) const;
    // Puts `bytes` back as the object's own record, when the record is still `expected`
    // (kErrChangedSince when not): 1, 0 in a map kept in memory, or a negative code.
    int RestoreRecord(const TF20SRecordBytes& expected, const TF20SRecordBytes& bytes);

    // Styles from the classifier's text tables, defined with the classifier styling.
    void SetSignStyle(uint8_t colour, int16_t sign, int16_t aux, uint8_t order);
    // semanticsFile, when given, is the map's whole semantics file read beforehand (the
    // sheet reader's): the object's block is taken from it instead of from the file.
    int ApplyClassStyle(const TResF* table);
    int ApplyClassStyle(const TClassStyleIndex& table, const std::string* semanticsFile = nullptr);
    uint8_t ApplyInnerContourStyle();
    int ApplyTextStyle(const TResF* table);
    int ApplyTextStyle(const TClassStyleIndex& table, const std::string* semanticsFile = nullptr);
    int BuildTextSem(std::string text, TVObj* linked, std::string* sem);

    // The first point of the metric, as the bounds were last set from it.
    TPnt GetFirstPnt() const { return FirstPnt; }

    // The plane and the map the object sits in, or null.
    TPlane* OwnerPlane() const;
    TF20Map* OwnerMap() const;
    // Inside a plane of a map whose storage flags make it memory-only.
    bool InMemoryOnlyMap() const;

    // Size of a well-formed serialised object of this type at buf, or kErrFormat.
    static int CheckSerial(const char* buf, int len, int32_t type);

    // The fields keep their names and meanings; they are stored in an order that leaves
    // no padding between them, since a region holds millions of objects. The
    // serialised form and the records keep their own order. The texts: the two codes
    // and the font name come from small sets and are interned; the semantics text is
    // used by memory-only maps alone and is kept out of line.
    TRectD Extent;             // extent of the metric as stored in the record
    TPnt FirstPnt;
    TPnt LastPnt;
    TOptionalText SemText;     // the semantics of an object of a memory-only map
    uint32_t SemOffset = 0;
    uint32_t SemLength = 0;
    uint32_t MetricOffset = 0;
    uint32_t MetricLength = 0;
    int32_t Number = -1;       // index of the object's record; -1 unnumbered
    int32_t LinkNumber = 0;    // number of the linked caption
    int32_t Extra = 0;
    TInternedText FontName;
    TInternedText Code;        // "15500000" in a new object
    TInternedText Code2;       // "00000000" in a new object
    TSignStyle Style;
    char Kind = kKindNone;
    char LinkStatus = '0';     // '1' when a caption is linked
    uint8_t LinkFlags = 0;     // bit 0: a caption is linked
    char Status = '0';
    char Orientation = '0';

protected:
    // The metric of a memory-only object follows its points.
    void SyncMemoryMetric();
    // The metric as x, y pairs, read into a buffer of its own; the loaded points of an
    // object outside any map.
    std::vector<double> MetricPoints() const;
    int SerializeBody(char* buf, int len) const;
    int DeserializeBody(const char* buf, int len);
};
