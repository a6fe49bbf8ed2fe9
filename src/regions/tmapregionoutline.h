#pragma once
// The dialog of accumulation areas (task 27) as the map window sees it: while the dialog
// waits for an outline the window collects the points, and hands the finished outline
// over. It lives with the regions, below both the dialog and the window, so that neither
// reaches up into the other.

#include <QPointF>
#include <QVector>

class TParamMap;

class TMapRegionOutline {
public:
    virtual ~TMapRegionOutline() = default;
    // True from the dialog's Enter until the outline has been handed over.
    virtual bool OutlineWanted() const = 0;
    // 0 polygon, 1 oval (centre and rim point), 2 sector (centre and two rim points).
    virtual int OutlineShape() const = 0;
    // The finished outline in scene coordinates and the main map's parameters; the
    // dialog shows itself, reckons and clears its wait.
    virtual void FinishReg(const QVector<QPointF>& points, const TParamMap& mainMap) = 0;
};
