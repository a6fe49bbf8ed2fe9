#pragma once
// World files (".tfw", ".bpw") and the extent of an image on the ground from a world file
// or from a transform file (".itt").
//
// A world file holds six lines A, D, B, E, C, F: for the pixel corner (column x, row y
// from the top) easting = A x + B y + C and northing = D x + E y + F, C carrying the zone
// as zone * 1000000 + 500000 + easting. C and F are the image's upper-left corner itself,
// not the centre of its first pixel.

#include <QString>
#include <cstdint>

struct ImImage;

// Reads up to count numbers, one a line (CR LF or LF), into values; a line that is no
// number gives 0. Values beyond the lines read keep what they held. numbers, when given,
// gets how many lines held a number. 1 read; -1 the file does not open. Only a regular
// file is opened, never waited on: with -1, *why (when given) tells what lies at the name
// when it is no file (a folder, a pipe), and is empty otherwise.
int32_t ReadWorldFile(const QString& fileName, double* values, int32_t count, int32_t* numbers = nullptr,
                      QString* why = nullptr);

// The image's extent from six world-file values: rect = (northing and easting of the
// lower-left corner, extent north and extent east to the upper-right corner). 1; -5 when
// the image is none or count is below 6 (rect untouched).
int32_t WorldFileExtent(const ImImage* im, const double* v, int32_t count, double rect[4]);

// The geodetic extent of a transformed image from its transform file: (latitude and
// longitude of point 0, extents in degrees to point 2) when the block's GeoFlag is '1',
// else rect untouched. 0 read; -1 the file does not open (or is no regular file); -2
// shorter than the block.
int32_t ReadIttExtent(const QString& fileName, double rect[4]);

// One world-file line (without its line break): fixed notation with `decimals`, one
// blank before a negative value and two before any other; a value from 0 up to 1e-5
// is written with one decimal.
QString WorldFileLine(double value, int decimals);
// The whole text of a world file for A..F as the transform block keeps them
// (a0..a5 = A, B, C, D, E, F), in file order A, D, B, E, C, F, each line ending in CR LF.
QByteArray WorldFileText(const double coef[6]);
