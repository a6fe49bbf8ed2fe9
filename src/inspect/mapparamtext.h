#pragma once
// The texts of the map parameters dialog: the code-to-text tables of a map's view
// parameters and the nine rows the dialog shows for one map or region.

#include <QString>
#include <cstdint>

class TObj;

// Texts of the numeric codes of TParamMap; a code missing from a table gives the
// table's last row, projection code 0 an empty text.
QString EllipsoidText(int code);
QString ProjectionText(int code);
QString CoordSystemText(int code);
// The kind of model node (TObjType).
QString MapTypeText(int type);
// The axial meridian (radians) as whole degrees, minutes and seconds: "27° 0' 0''".
QString AxialMeridianText(double radians);
// The nominal scale with two decimals: "50000.00".
QString NominalScaleText(int32_t scale);

// The nine rows of the dialog, top to bottom.
struct MapParamRows {
    QString name;         // nomenclature; empty for a region
    QString scale;
    QString meridian;
    QString ellipsoid;
    QString projection;
    QString coordSystem;
    QString mapType;
    QString title;        // "Район карт" for a region
    QString file;
};

// The rows of a vector, raster or user map (its own parameters) or of a region (the
// region's parameters and passport path). Any other node, or a map without
// parameters, fills only the rows it has: the map type always.
MapParamRows FillParamRows(const TObj* map);
