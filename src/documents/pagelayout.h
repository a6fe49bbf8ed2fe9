#pragma once
// The arithmetic of printing and fragment images, free of any dialog: the page grid of a
// print area, the text of the chosen page numbers, the scale texts of a map's display
// scale, the page areas of a print job and the size of a fragment image. The dialogs
// call these and keep nothing of their own logic worth a test.

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

class TParamMap;

// int(v + 0.5): the rounding of page and image sizes (v is never negative there).
inline int RoundHalfUp(double v) { return int(v + 0.5); }

// Dots per metre of an image at dpi dots per inch: int(dpi x 39.4).
inline int DotsPerMetre(double dpi) { return int(dpi * 39.4); }

// The display scale rounded to hundreds: int(p + 0.5) x 100 (the print preview's text).
int DisplayScaleRounded(const TParamMap& param);
// The display scale cut to hundreds: int(p) x 100 (the fragment dialog's text).
int DisplayScaleCut(const TParamMap& param);

// Puts the scale text into a scale list whose form holds initialCount entries: an equal
// entry becomes current; otherwise the text is appended once beyond the form's entries
// and replaces that extra entry later. Answers the index of the current entry.
int PlaceScaleEntry(QStringList& entries, int initialCount, const QString& text);

struct TPageGrid {
    int columns = 0;
    int rows = 0;
    int count = 0;
};

// The pages an image of imageWidth x imageHeight preview pixels, shifted by the offsets,
// covers when a page's printable area of printableWidth x printableHeight device pixels
// counts pageRatio preview pixels per device pixel. No pages at all when the printable
// area or the ratio gives an empty page (no division by zero).
TPageGrid CountPageGrid(double imageWidth, double imageHeight, double offsetX, double offsetY, int printableWidth,
                        int printableHeight, double pageRatio);

// Preview pixels per device pixel at a print scale: scale / nominalScale, 0 without a
// nominal scale.
double PageRatioForScale(double scale, double nominalScale);
// The ratio that fits the shifted image on one page's printable area; 0 when that area
// is empty.
double PageRatioForOnePage(double imageWidth, double imageHeight, double offsetX, double offsetY,
                           double printableWidth, double printableHeight);

// "1-3,5,7-8" from the chosen flags of pages 1, 2, ...; empty when none is chosen.
QString PageFromToText(const std::vector<bool>& chosen);

// One page of a print job: source A in scene coordinates, target B in device pixels of
// the printable area.
struct TPageArea {
    QRectF source;
    QRectF target;
};

// The areas of the page at column and row. printable is the printable size in device
// pixels, offsetLeft and offsetTop the device-pixel offsets of the first column and row,
// g the scene pixels per device pixel. The last column and row are cut back to printRect
// so nothing is drawn beyond it.
TPageArea PageAreaFor(int column, int row, QSizeF printable, double offsetLeft, double offsetTop, double g,
                      const QRectF& printRect);

// The size of a fragment image of w0 x h0 scene pixels at dpiRatio (resolution over
// screen resolution) and a scale factor f: each side rounded twice, first for the
// resolution, then for the scale.
QSize FragmentImageSize(int w0, int h0, double dpiRatio, double f);

// Whether an ARGB32 image of this size may be allocated: sides from 1 to 32767 pixels
// (the raster painter's reach) and at most 1 GiB. A larger request is answered like a
// failed allocation instead of being left to the system's overcommitting allocator.
bool ImageSizeAllowed(QSize size);

// The save dialog's filter: "png (*.png);;" then every writable format among bmp, jpg
// and jpeg, in the order given.
QString FragmentFilter(const QList<QByteArray>& writableFormats);
