#pragma once
// Shared pieces of the map window tests: the application on a fixed two-screen offscreen
// configuration, maps built in memory, and a renderer that records its calls and paints
// each map's bounds in the map's own colour.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mapwindow/maprenderer.h"
#include "model/tf20map.h"
#include "model/totomap.h"
#include "model/treg.h"
#include "model/tresfstore.h"

class MapChild;
class TImMap;

namespace mwtest {

// The screens every test runs on: 1920 x 1080 at (0, 0), the default, and
// 1280 x 1024 to its right; 96 dots per inch.
constexpr int kBufferWidth = 3200;
constexpr int kBufferHeight = 1080;

struct RenderCall {
    TObj* map = nullptr;
    int flags = 0;
    bool user = false;
    bool withBar = false;
    QSize device;
    // The map area the render culls against, in pixels at the map's scale.
    QSizeF visible;
};

// Records every call; fills the map's bounds, as the view parameters place them on
// the device, with the colour given to the map (or its region).
class RecordingRenderer : public TMapRenderer {
public:
    bool DrawMap(QPainter* painter, TObj* map, int flags, QProgressBar* bar, double factor) override;
    bool DrawUserMap(QPainter* painter, TObj* map, int flags, bool log, double factor) override;

    std::vector<RenderCall> calls;
    std::map<const TObj*, QColor> colours;
    int CountFor(const TObj* map) const;
    void Clear() { calls.clear(); }

private:
    void Paint(QPainter* painter, TObj* map);
};

// A memory-only vector map (or user map) of the given bounds and nominal scale, its
// view parameters showing the whole map.
std::unique_ptr<TF20Map> MakeMap(double x1, double y1, double x2, double y2, int nominal = 25000,
                                 bool user = false);
// A region of sheets; each sheet's parameters and style are the region's.
std::unique_ptr<TReg> MakeRegion(const std::vector<TRectD>& sheets, int nominal = 25000);
// A raster map node with the given bounds (no raster behind it).
TImMap* MakeRaster(double x1, double y1, double x2, double y2);
// A store whose first palette file holds the bytes given.
std::unique_ptr<TResFStore> MakeStore(const std::string& paletteBytes);

// Keeps a window's renderer alive with it.
struct Window {
    Window();
    ~Window();
    std::unique_ptr<TResFStore> store;
    std::unique_ptr<RecordingRenderer> renderer;
    std::unique_ptr<MapChild> view;
};

// Shows a map in the window (mode 0, no log) and hands it over; the LoadMap answer.
int Show(MapChild& view, TObj* map, const QString& file = QString());

// The colour of the window's viewport at a scene point, as painted now.
QColor PixelAt(MapChild& view, QPointF scenePoint);

// A scratch folder for files the tests write.
std::string ScratchFolder(const std::string& tag);

// Closes the next modal dialog once the event loop runs, choosing text for an input
// dialog (accepting) or rejecting with an empty text; remembers what it saw.
struct DialogCloser {
    explicit DialogCloser(QString choose = QString());
    QString seenTitle, seenLabel, seenText;
    bool seen = false;
};

}  // namespace mwtest
