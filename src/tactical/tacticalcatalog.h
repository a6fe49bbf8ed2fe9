#pragma once
// The tactical classifier as the tactical object dialog shows it: the layer list and the
// object table read from the resource store, the palette and the sign libraries, the
// per-layer item models with their data roles, and the sign previews in them. No
// widgets: the dialog shows what this builds.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

#include "render/drawtypes.h"
#include "tactical/tacticaltable.h"

class QStandardItem;
class QStandardItemModel;
class TObjInfo;
class TResF;
class TResFStore;
class TSignStyle;

// Data roles of an object item (column 0 of its row), all values decimal texts. In the
// program these were the roles 33 to 42 (32 + n); Qt 6 reserves that range, so they are
// Qt::UserRole + n.
enum TacticalRole : int {
    kRoleSignNumber = Qt::UserRole + 1,   // cell 7
    kRoleCode = Qt::UserRole + 2,         // cell 1
    kRoleName = Qt::UserRole + 3,         // cell 11
    kRoleLibrary = Qt::UserRole + 4,      // cell 5
    kRoleColour = Qt::UserRole + 5,       // cell 8
    kRoleWidth = Qt::UserRole + 6,        // width code of the required characteristics
    kRoleShape = Qt::UserRole + 7,        // cell 6
    kRoleLocal = Qt::UserRole + 8,        // cell 2
    kRoleRequired = Qt::UserRole + 9,     // cell 3
    kRoleDetail = Qt::UserRole + 10,      // cell 9
};

// One layer that has objects: its code, its name and its objects [first, end).
struct TTacticalLayer {
    QString code;
    QString name;
    int first = 0;
    int end = 0;
};

class TTacticalCatalog {
public:
    // The factor at which previews are drawn.
    static constexpr double kPreviewFactor = 0.7;

    void SetStore(TResFStore* store) { store_ = store; }
    TResFStore* Store() const { return store_; }

    // The palette "LogPal" of "PALITRA": 1 when found (kept), else 0.
    int LoadPalette();
    TPaletteRef Palette() const { return palette_; }
    // The bytes of the library of a kind (1-3 "LIB", 11-13 "LIBQOR") and its entry count
    // (the first int32 of its bytes); null for any other kind or a library not loaded.
    const char* GetLibrary(int kind, int& count) const;
    const TResF* LibraryResource(int kind) const;

    // The layer list of "Plane_SpecUz": the number of codes; 0, lists untouched, without
    // content.
    int LoadLayers();
    // The object table of "ObjQor TextFile" for the current layer list: every layer code
    // in list order takes the table's rows of that code (a code listed twice takes them
    // twice); the layers that got rows are kept once each with their first and end index
    // and the name paired with their code. The number of objects read; 0, lists
    // untouched, without content.
    int LoadObjectTable();

    const QStringList& LayerCodes() const { return layerList_.codes; }
    const QStringList& LayerNames() const { return layerList_.names; }
    const std::vector<TTacticalObjectRow>& Objects() const { return objects_; }
    const std::vector<TTacticalLayer>& Layers() const { return layers_; }
    // Objects whose possible characteristics are not empty.
    int ObjectsWithPossible() const;

    // New models of the objects of layer `layerRow` (empty for a row that is not a
    // layer). Both set codeFind and nameFind to the code and name of its first object.
    // The table model: three columns, the code with every role, the name, the preview
    // (1.8 x previewSize.width() by previewSize.height()); the icon model: one column of
    // items with every role but the display text and a preview of previewSize.
    QStandardItemModel* BuildObjectTableModel(int layerRow, QSize previewSize, QString& codeFind,
                                              QString& nameFind) const;
    QStandardItemModel* BuildObjectIconModel(int layerRow, QSize previewSize, QString& codeFind,
                                             QString& nameFind) const;
    // The icon items of one layer (owned by the caller).
    QList<QStandardItem*> IconItems(int layerRow, QSize previewSize) const;

    // The style a preview of an object is drawn with. The box rule: required
    // characteristics holding "9119" give box 1 on colour 0 and 2 on colour 24; the icon
    // model (iconRule) applies it only when a "," follows the "9119" somewhere.
    static TSignStyle PreviewStyle(const TTacticalObjectRow& row, bool iconRule);
    // Draws the preview of a style into the image (white, the sign, line, fill or label,
    // a blue frame for signs, lines and special lines). Always true.
    bool DrawSignPreview(QImage& image, TSignStyle style, const TPaletteRef& palette, double factor) const;

    // The search: empties `shown` and fills it with copies of the items of `source` whose
    // code begins with codeFind (byCode) or whose name contains nameFind (byName), case
    // ignored; an empty text matches every item.
    static void FilterObjects(const QStandardItemModel& source, QStandardItemModel& shown, bool byCode,
                              const QString& codeFind, bool byName, const QString& nameFind);

    // The object fields of a request from an object item's roles: width code, local,
    // characteristics, code, sign number, library kind, colour, shape type, detail level.
    static void SetObjInfoFromItem(TObjInfo& info, const QStandardItem& item);

private:
    QImage Preview(const TTacticalObjectRow& row, QSize size, bool iconRule) const;
    void SetRoles(QStandardItem& item, const TTacticalObjectRow& row) const;

    TResFStore* store_ = nullptr;
    TPaletteRef palette_;
    TTacticalLayerList layerList_;
    std::vector<TTacticalObjectRow> objects_;
    std::vector<TTacticalLayer> layers_;
};
