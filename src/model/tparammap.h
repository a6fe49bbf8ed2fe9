#pragma once
// View and projection parameters of one map or region.

#include <cstdint>

#include "model/trectd.h"

// Bits of TParamMap::Flags.
enum TParamMapFlag : uint8_t {
    kParamMainMap = 0x01,    // the window's coordinate reference
    kParamActiveMap = 0x02,  // the map the window's tools act on
};

class TParamMap {
public:
    TParamMap() = default;
    TParamMap(const TParamMap&) = default;
    TParamMap& operator=(const TParamMap&) = default;
    virtual ~TParamMap() = default;

    // Every field back to its default.
    void Reset();
    void SetExtent(double x1, double y1, double x2, double y2) { Extent = TRectD(x1, y1, x2, y2); }
    // A negative argument fits the visible rectangle into the screen rectangle (false,
    // nothing changed, when it is degenerate); otherwise the argument becomes the scale
    // in pixels per unit and the visible rectangle is resized to the device around its
    // north-west corner. A scale below 1e-12 stores CurrentScale -6 and answers false.
    bool SetScale(double pixelsPerUnit);
    // 4 (finest) to 0 from the display scale against the nominal scale.
    int GetDetailLevel() const;
    // The display scale denominator in hundreds: pixels per centimetre over pixels per
    // unit; -6 when the pixels per unit are below 1e-12.
    double GetDisplayScale() const;

    TRectD Extent;
    TRectD ScreenRect;
    TRectD VisibleRect;
    TRectD OffsetRect;
    int32_t NominalScale = 0;
    double PixelsPerUnit = 1.0;
    double PixelsPerCm = 34.0;
    double CurrentScale = 1.0;
    double AxialMeridian = 0.471238898038469;  // 27 degrees
    uint8_t Ellipsoid = 1;
    uint8_t CoordSystem = 1;
    uint8_t Projection = 1;
    uint8_t Flags = 1;
};

// The region variant: no fields of its own, a run-time type of its own.
class TParamReg : public TParamMap {
public:
    TParamReg() = default;
    TParamReg(const TParamMap& p) : TParamMap(p) {}
    TParamReg& operator=(const TParamMap& p) {
        TParamMap::operator=(p);
        return *this;
    }
};

// The detail level rule shared by view parameters and map nodes: c is the display
// scale denominator, n the nominal one.
int DetailLevelFor(int displayScale, int nominalScale);
