#pragma once
// Maps and regions built in memory for the grid tests: a sheet frame of given geodetic
// corners, its view parameters set to show the whole frame in a window 1000 pixels wide.

#include <algorithm>
#include <cmath>
#include <memory>

#include "geodesy/projections.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tpasportreg0.h"
#include "model/treg.h"

namespace gridtest {

inline double Rad(double deg) {
    return deg / kDegPerRad;
}

// The view of a frame south..north by west..east (degrees) in the plane of axial
// meridian L0 (degrees), with a margin of 2 percent, 1000 pixels wide.
inline void ShowFrame(TParamMap& p, double south, double west, double north, double east, double L0,
                      int projection = kProjectionGaussKruger) {
    p.Projection = static_cast<uint8_t>(projection);
    p.AxialMeridian = Rad(L0);
    p.Ellipsoid = 1;
    double xlo = 1e300, xhi = -1e300, ylo = 1e300, yhi = -1e300;
    for (int i = 0; i <= 8; ++i) {
        for (double B : {south, north}) {
            double x = 0.0, y = 0.0;
            GeoToGaussKras(Rad(B), Rad(west + (east - west) * i / 8.0), Rad(L0), x, y);
            xlo = std::min(xlo, x), xhi = std::max(xhi, x), ylo = std::min(ylo, y), yhi = std::max(yhi, y);
        }
    }
    const double mx = (xhi - xlo) * 0.02, my = (yhi - ylo) * 0.02;
    p.VisibleRect = TRectD(xlo - mx, ylo - my, xhi + mx, yhi + my);
    p.PixelsPerUnit = 1000.0 / p.VisibleRect.Width();
    p.ScreenRect = TRectD(0.0, 0.0, 1000.0, p.VisibleRect.Height() * p.PixelsPerUnit);
    p.OffsetRect = TRectD(0.0, 0.0, 0.0, 0.0);
}

// A vector map whose frame corners are south..north by west..east degrees.
inline std::unique_ptr<TMap> SheetMap(double south, double west, double north, double east, double L0,
                                         int scale, int projection = kProjectionGaussKruger) {
    auto map = std::make_unique<TMap>();
    // Stored as (a, b), (a, d), (c, b), (c, d): SW, SE, NW, NE.
    const double c[8] = {Rad(south), Rad(west), Rad(south), Rad(east), Rad(north), Rad(west), Rad(north), Rad(east)};
    std::copy(c, c + 8, map->Corners);
    map->Scale = scale;
    map->Param->NominalScale = scale;
    ShowFrame(*map->Param, south, west, north, east, L0, projection);
    return map;
}

// A region of the same frame (corners in its region record), with one sheet sharing its
// parameters.
inline std::unique_ptr<TReg> Region(double south, double west, double north, double east, double L0, int scale) {
    auto reg = std::make_unique<TReg>();
    reg->Passport = new TPasportReg0;
    const double c[8] = {Rad(south), Rad(west), Rad(north), Rad(west), Rad(north), Rad(east), Rad(south), Rad(east)};
    std::copy(c, c + 8, reg->Passport->Corners);
    reg->Param.NominalScale = scale;
    ShowFrame(reg->Param, south, west, north, east, L0);
    auto sheet = std::make_unique<TMap>();
    sheet->Param = &reg->Param;
    reg->Insert(sheet.release(), -1);
    return reg;
}

}  // namespace gridtest
