/*
 * Works out page counts, page areas and image sizes from plain numbers, with no dialog or painter
 * involved. The ratio functions answer 0 when their divisor is not positive, and CountPageGrid
 * turns such a ratio into a grid without pages, so a caller can chain them without checks of its
 * own. Page sizes are rounded to whole pixels before pages are counted.
 */
#include "documents/pagelayout.h"

#include <algorithm>

#include "model/tparammap.h"

int DisplayScaleRounded(const TParamMap& param) {
    return int(param.GetDisplayScale() + 0.5) * 100;
}

int DisplayScaleCut(const TParamMap& param) {
    // The fraction is dropped: a display scale of 499.6 gives 49900 here and 50000 in
    // DisplayScaleRounded.
    return int(param.GetDisplayScale()) * 100;
}

int PlaceScaleEntry(QStringList& entries, int initialCount, const QString& text) {
    const int found = int(entries.indexOf(text));
    if (found >= 0) return found;
    // With eight form entries a first new text lands at index 8; the next one finds nine entries
    // and overwrites index 8, so the list grows by one at most.
    if (entries.size() <= initialCount)
        entries.append(text);
    else
        entries.last() = text;
    return int(entries.size()) - 1;
}

TPageGrid CountPageGrid(double imageWidth, double imageHeight, double offsetX, double offsetY, int printableWidth,
                        int printableHeight, double pageRatio) {
    TPageGrid grid;
    if (!(pageRatio > 0.0)) return grid;
    const int pw = RoundHalfUp(printableWidth * pageRatio);
    const int ph = RoundHalfUp(printableHeight * pageRatio);
    if (pw <= 0 || ph <= 0) return grid;
    const int w = int(imageWidth + offsetX);
    const int h = int(imageHeight + offsetY);
    if (w <= 0 || h <= 0) return grid;
    // A started page counts as a whole one: an image 1000 wide on pages 300 wide fills 3 columns
    // and leaves 100, so it takes 4.
    grid.columns = w / pw + (w % pw != 0 ? 1 : 0);
    grid.rows = h / ph + (h % ph != 0 ? 1 : 0);
    grid.count = grid.columns * grid.rows;
    return grid;
}

double PageRatioForScale(double scale, double nominalScale) {
    if (!(nominalScale > 0.0)) return 0.0;
    return scale / nominalScale;
}

double PageRatioForOnePage(double imageWidth, double imageHeight, double offsetX, double offsetY,
                           double printableWidth, double printableHeight) {
    if (!(printableWidth > 0.0) || !(printableHeight > 0.0)) return 0.0;
    // The tighter side decides: 800 x 600 on a printable 400 x 600 gives max(2, 1) = 2.
    return std::max((imageWidth + offsetX) / printableWidth, (imageHeight + offsetY) / printableHeight);
}

QString PageFromToText(const std::vector<bool>& chosen) {
    QString text;
    // Chosen pages 1, 2, 3 and 5 grow the text as "1", "1-2", "1-3", "1-3,5".
    int runLength = 0;
    int previous = 0;
    for (size_t k = 0; k < chosen.size(); ++k) {
        const int page = int(k) + 1;
        if (!chosen[k]) {
            runLength = 0;
            continue;
        }
        if (runLength == 0) {
            if (!text.isEmpty()) text += ",";
            text += QString::number(page);
        } else if (runLength == 1) {
            text += "-" + QString::number(page);
        } else {
            // Only the run's last number is replaced: it is the end of the text.
            const QString last = QString::number(previous);
            text.chop(last.size());
            text += QString::number(page);
        }
        previous = page;
        ++runLength;
    }
    return text;
}

TPageArea PageAreaFor(int column, int row, QSizeF printable, double offsetLeft, double offsetTop, double g,
                      const QRectF& printRect) {
    const double bx = column == 0 ? offsetLeft : 0.0;
    const double by = row == 0 ? offsetTop : 0.0;
    TPageArea area;
    area.target = QRectF(bx, by, printable.width() - bx, printable.height() - by);
    // With a printable width of 1000, an offset of 100 and g = 0.5, column 0 shows 900 device
    // pixels, so column 1 starts 450 scene pixels further on.
    const double x = column == 0 ? printRect.x() : printRect.x() + (column * printable.width() - offsetLeft) * g;
    const double y = row == 0 ? printRect.y() : printRect.y() + (row * printable.height() - offsetTop) * g;
    area.source = QRectF(x, y, area.target.width() * g, area.target.height() * g);
    const QRectF inside = area.source.intersected(printRect);
    if (inside.width() > 0.0 && inside.height() > 0.0 && area.source.width() > 0.0 && area.source.height() > 0.0) {
        // Taken before the cut, so that the target shrinks in the same proportion and the picture
        // is not stretched.
        const double kx = area.target.width() / area.source.width();
        const double ky = area.target.height() / area.source.height();
        area.source.setRight(inside.right());
        area.source.setBottom(inside.bottom());
        area.target.setWidth(area.source.width() * kx);
        area.target.setHeight(area.source.height() * ky);
    }
    return area;
}

QSize FragmentImageSize(int w0, int h0, double dpiRatio, double f) {
    // The double rounding can show: 3 pixels at ratio 0.5 and f 1.25 give 2, then 3, while
    // rounding 1.875 once would give 2.
    const int ww = RoundHalfUp(RoundHalfUp(w0 * dpiRatio) * f);
    const int hh = RoundHalfUp(RoundHalfUp(h0 * dpiRatio) * f);
    return QSize(ww, hh);
}

bool ImageSizeAllowed(QSize size) {
    constexpr int kMaxSide = 32767;
    constexpr qint64 kMaxBytes = qint64(1) << 30;
    if (size.width() <= 0 || size.height() <= 0) return false;
    if (size.width() > kMaxSide || size.height() > kMaxSide) return false;
    // The cast makes the whole product 64 bits wide; 32767 x 32767 x 4 would not fit an int. 16384
    // x 16384 meets the limit exactly and passes.
    return qint64(size.width()) * size.height() * 4 <= kMaxBytes;
}

QString FragmentFilter(const QList<QByteArray>& writableFormats) {
    QString filter;
    for (const QByteArray& format : writableFormats) {
        if (format != "bmp" && format != "jpg" && format != "jpeg") continue;
        if (!filter.isEmpty()) filter += ";;";
        filter += QString::fromLatin1(format) + " (*." + QString::fromLatin1(format) + ")";
    }
    return "png (*.png);;" + filter;
}
