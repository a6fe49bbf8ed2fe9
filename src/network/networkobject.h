#pragma once
// The record the multi-user mode exchanges about a shared tactical object or about a
// geometry the user entered on request: a small header, the classifier code, a geometry
// in geodetic degrees and, as an opaque payload, the object in the model's node
// serialisation. Its byte layout is fixed by the exchange server; it is written and read
// field by field, little-endian, packed.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>

class TObj;

// The record header.
struct tagDataObj {
    virtual ~tagDataObj() = default;
    int32_t id = -1;       // the server's id; -1 until the server gave one
    int32_t reserved1 = 1;  // always written as 1, read by nobody
    int32_t reserved2 = 1;  // always written as 1, read by nobody
    uint8_t flag = 0;      // visibility of an object created from the record
    QString name;          // the object's font-name string; empty in geometry records
};

// One point: latitude and longitude in degrees and the height in metres, or the sizes
// of a rectangle or circle in the second point of those geometries.
struct tagDataPoint {
    tagDataPoint() = default;
    tagDataPoint(double b, double l, double h) : lat(b), lon(l), height(h) {}
    virtual ~tagDataPoint() = default;
    bool operator==(const tagDataPoint& o) const { return lat == o.lat && lon == o.lon && height == o.height; }
    double lat = 0.0;
    double lon = 0.0;
    double height = 0.0;
};

// Geometry types of a record.
enum NetGeomType : int32_t {
    NetGeomPoint = 1,
    NetGeomTwoPoints = 2,
    NetGeomPolyline = 3,
    NetGeomRectangle = 4,
    NetGeomCircle = 5,
};

class NetworkObject {
public:
    // Size of a record without name, points and payload.
    static constexpr int kFixedSize = 41;
    static constexpr int kPointSize = 24;

    NetworkObject() = default;
    NetworkObject(const NetworkObject&) = default;
    NetworkObject& operator=(const NetworkObject&) = default;
    virtual ~NetworkObject() = default;

    // 41 + name bytes in UTF-8 + 24 per point + payload bytes.
    virtual int GetSize() const;
    // Writes the record into buf of `size` bytes, stopping when it is full; the bytes
    // written (GetSize() for a full write).
    virtual int Serialize(char* buf, int size) const;
    // Reads a record from buf of `size` bytes; the bytes consumed (GetSize() of the
    // result for a complete record). Reading stops at the buffer end, and the fields
    // from there on keep their values; a field is taken only whole. A name, point list
    // or payload length that runs past the buffer end is not allocated for: the name
    // and payload are then left as they were and only the points that are really
    // there are read. A negative length is refused with -1 (fields read before it are
    // kept).
    virtual int Deserialize(const char* buf, int size);

    // The serialised record as a byte array.
    QByteArray ToBytes() const;
    // Reads a whole record: true only when the `size` bytes are exactly one complete record.
    bool FromBytes(const char* buf, int size);

    tagDataObj header;
    int64_t code = 14000000;
    int32_t type = NetGeomPoint;
    QVector<tagDataPoint> points;
    QByteArray payload;
    int32_t number = -1;
    // The map of this station that holds the object, the one its number counts in; null
    // when the object stands in none of this window's maps. Not part of the record's
    // bytes. Only compared, never followed: it is forgotten when the map goes.
    const TObj* localMap = nullptr;

private:
    int Read(const char* buf, int size, bool* complete);
};
