/*
 * Loads the tactical classifier from the resource store and turns it into item models with drawn
 * previews. The layer list has to be loaded before the object table, because the table is
 * regrouped in layer order and the layers become index ranges into the object vector. The model
 * builders walk such a range, store the row's values in item roles and draw a picture through the
 * preview style. Search and request filling then work from those roles alone, without going back
 * to the object vector. The palette and the libraries are used in place, so the store's resources
 * must outlive their use here.
 */
#include "tactical/tacticalcatalog.h"

#include <QPainter>
#include <QPen>
#include <QStandardItem>
#include <QStandardItemModel>

#include <cstring>

#include "model/bytecodec.h"
#include "model/cp1251.h"
#include "model/tobjinfo.h"
#include "model/tresf.h"
#include "model/tresfstore.h"
#include "model/tsignstyle.h"
#include "render/brushlibrary.h"
#include "render/captions.h"
#include "render/linelibrary.h"
#include "render/linetypes.h"
#include "render/signlibrary.h"
#include "render/signs.h"
#include "tactical/labelfonts.h"

namespace {

// Maps a library kind to the section and key under which the store holds it. Kinds without an
// entry, such as 14, have no library.
struct LibraryKey {
    int kind;
    const char* key;
    const char* section;
};
constexpr LibraryKey kLibraries[] = {
    {1, "Sign LibFile", "LIB"},        {2, "Line LibFile", "LIB"},        {3, "Brush LibFile", "LIB"},
    {11, "SignQor LibFile", "LIBQOR"}, {12, "LineQor LibFile", "LIBQOR"}, {13, "BrushQor LibFile", "LIBQOR"},
};

// The characters "9119" of a box label in the required characteristics; the icon model
// also wants a "," after them.
bool BoxRuleApplies(const QString& required, bool iconRule) {
    // This is a plain substring search, so the digits also count inside a longer number.
    const int at = required.indexOf(QLatin1String("9119"));
    if (at < 0) return false;
    // The search for the comma starts behind the four digits. "9119:4" therefore passes for the
    // table but not for the icons, while "9119:4,19:3" passes for both.
    return !iconRule || required.indexOf(QLatin1Char(','), at + 4) >= 0;
}

// The sample place name of the label previews (characteristic 9).
const char* const kPreviewLabel = "ОЛДЕН";

}  // namespace

int TTacticalCatalog::LoadPalette() {
    const TResF* pal = store_ ? store_->Find("PALITRA", "LogPal") : nullptr;
    // An entry takes four bytes, so a shorter resource holds none, and bytes left over after the
    // last full entry are not counted: 1026 bytes give 256 entries.
    if (pal == nullptr || pal->Data == nullptr || pal->Size < 4) return 0;
    // The palette refers to the resource's own bytes and does not copy them.
    palette_.Data = reinterpret_cast<const unsigned char*>(pal->Data);
    palette_.Count = pal->Size / 4;
    return 1;
}

const TResF* TTacticalCatalog::LibraryResource(int kind) const {
    if (store_ == nullptr) return nullptr;
    for (const LibraryKey& k : kLibraries)
        if (k.kind == kind) return store_->Find(k.section, k.key);
    return nullptr;
}

const char* TTacticalCatalog::GetLibrary(int kind, int& count) const {
    const TResF* lib = LibraryResource(kind);
    // The count is read from the first four bytes, so a shorter library is refused before the
    // read. The caller's count stays as it was whenever null is returned.
    if (lib == nullptr || lib->Data == nullptr || lib->Size < 4) return nullptr;
    count = int(bytecodec::GetI32(reinterpret_cast<const unsigned char*>(lib->Data)));
    return lib->Data;
}

int TTacticalCatalog::LoadLayers() {
    QString content;
    if (store_ == nullptr || !TacticalContent(store_->Find("TABLIBQOR", "Plane_SpecUz"), content)) return 0;
    TTacticalLayerList list = ParseLayerList(content);
    if (list.codes.isEmpty()) return 0;
    // The list is replaced only once the new one is known to hold a code. Objects and layers still
    // follow the old list until LoadObjectTable runs again.
    layerList_ = std::move(list);
    return int(layerList_.codes.size());
}

// Scans the whole table once per layer code, so objects end up grouped by layer and keep their
// table order within a layer. With codes A, B, A and two rows for A and three for B, t runs 0, 2,
// 5, 7. The layers are A [0, 2) and B [2, 5), and the two objects read again at the end lie
// outside both ranges.
int TTacticalCatalog::LoadObjectTable() {
    QString content;
    if (store_ == nullptr || !TacticalContent(store_->Find("TABLIBQOR", "ObjQor TextFile"), content)) return 0;
    const std::vector<QStringList> rows = TacticalTableRows(content);
    if (rows.empty()) return 0;
    std::vector<TTacticalObjectRow> objects;
    std::vector<TTacticalLayer> layers;
    int t = 0;
    for (int i = 0; i < layerList_.codes.size(); ++i) {
        const QString& code = layerList_.codes[i];
        int k = 0;
        for (const QStringList& cells : rows) {
            // Reading cell 0 needs no size check, because TacticalTableRows drops rows with too
            // few cells.
            if (cells[0] != code) continue;
            objects.push_back(ObjectRowFromCells(cells));
            ++k;
        }
        if (k == 0) continue;
        // A code listed again reads its rows again but stays one layer.
        bool known = false;
        for (const TTacticalLayer& l : layers) known = known || l.code == code;
        // The range is taken before t advances, so t is still the index of this code's first
        // object.
        if (!known) layers.push_back({code, layerList_.names[i].simplified(), t, t + k});
        t += k;
    }
    // Both vectors are replaced together, since the layer ranges are valid only for the objects
    // they were built with.
    objects_ = std::move(objects);
    layers_ = std::move(layers);
    return t;
}

int TTacticalCatalog::ObjectsWithPossible() const {
    int n = 0;
    for (const TTacticalObjectRow& r : objects_) n += r.semPossible.isEmpty() ? 0 : 1;
    return n;
}

// Carries a table row over into a style, narrowing the numbers to the widths of the style's
// fields. The width code comes from the required characteristics, not from a cell of its own.
TSignStyle TTacticalCatalog::PreviewStyle(const TTacticalObjectRow& row, bool iconRule) {
    TSignStyle s;
    s.Init(1);
    s.SignNumber = int16_t(row.num);
    s.AuxCode = int16_t(row.typesh);
    s.ColourIndex = uint8_t(row.color);
    s.LibraryKind = uint8_t(row.lib);
    s.MinDetail = uint8_t(row.detail);
    s.ShadeIndex = WidthCodeOfRequired(ToCp1251(row.semRequired));
    if (BoxRuleApplies(row.semRequired, iconRule)) {
        // Other colours leave the caption box as Init set it, even when the rule applies.
        if (s.ColourIndex == 0) s.CaptionBox = 1;
        if (s.ColourIndex == kCyanBoxColour) s.CaptionBox = 2;
    }
    return s;
}

// The style is passed by value because some branches below change it before drawing, and the
// caller's style must not see that.
bool TTacticalCatalog::DrawSignPreview(QImage& image, TSignStyle style, const TPaletteRef& palette,
                                       double factor) const {
    const QRect r = image.rect();
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const int W = image.width(), H = image.height();
    image.fill(Qt::white);
    QPainter p(&image);
    // The clip leaves a one-pixel white margin, however far a sign reaches. In an image 100 wide
    // it covers columns 1 to 98, which still holds the blue frame's edges at 2 and 98.
    p.setClipRect(x + 1, y + 1, W - 2, H - 2);
    const QRect frame(x + 2, y + 2, W - 4, H - 4);

    const QPointF centre(x + w / 2, y + h / 2);
    const QPointF label[2] = {QPointF(x + 2, y + h - 4), QPointF(x + w + 2, y + h - 4)};
    // The sample line bends back near its right end, so a line style shows both a long stroke and
    // a corner. An image of 100 by 40 gives the points (8, 20), (92, 10) and (88, 30).
    const QPointF path[3] = {QPointF(x + 8, h / 2), QPointF(x + w - 8, h / 4), QPointF(x + w - 12, 3 * h / 4)};
    // The last point repeats the first, which closes the outline. Its right side ends at 0.7 of
    // the height, so the lower edge slopes.
    const QPointF fill[5] = {QPointF(x + 2, y + h - 2), QPointF(x + 2, y + 2), QPointF(x + w - 2, y + 2),
                             QPointF(x + w - 2, 0.7 * h), QPointF(x + 2, y + h - 2)};

    bool framed = false;
    // Shapes 6 to 8 are tested before the library kind, so they are drawn the same way whatever
    // kind the row names, and no library is looked up for them.
    if (style.AuxCode >= 6 && style.AuxCode <= 8) {
        DrawSpecialLine(&p, path, 3, style, palette, factor, 1.0);
        framed = true;
    } else {
        switch (style.LibraryKind) {
        case 1:
        case 11: {
            // The row's own colour index is replaced for point signs, so the preview does not
            // depend on it.
            style.ColourIndex = 255;
            const TResF* lib = LibraryResource(style.LibraryKind);
            if (lib != nullptr) {
                TSignLibrary signs(lib->Data, lib->Size);
                // A library that is absent or not valid leaves the picture white apart from the
                // frame.
                if (signs.IsValid()) DrawPointSign(&p, centre, style, palette, signs, factor, std::string(), 1.0);
            }
            framed = true;
            break;
        }
        case 2:
        case 12: {
            const TResF* lib = LibraryResource(style.LibraryKind);
            if (lib != nullptr) {
                TLineLibrary lines(lib->Data, lib->Size);
                if (lines.IsValid()) DrawLineStyle(&p, path, 3, style, palette, lines, 0.5, 1.0);
            }
            framed = true;
            break;
        }
        case 3:
        case 13: {
            // The shape is fixed here, so the row's shape type has no influence on a fill preview.
            // Fills and labels also get no blue frame.
            style.AuxCode = 2;
            const TResF* lib = LibraryResource(style.LibraryKind);
            if (lib != nullptr) {
                TBrushLibrary brushes(lib->Data, lib->Size);
                if (brushes.IsValid()) DrawHatchFill(&p, fill, 5, style, palette, brushes);
            }
            break;
        }
        case 14: {
            // For a label the sign number is the text type, and its low byte selects the font: 300
            // would select 44.
            style.FontCode = uint8_t(style.SignNumber & 0xFF);
            QString family;
            double height = 0.0;
            GetFontOfType(style.FontCode, style, family, height);
            // The label is drawn from a semantics text, so the sample name is wrapped as the value
            // of characteristic 9 with the closing "/" such texts use.
            const std::string sem = "9:" + ToCp1251(QString::fromUtf8(kPreviewLabel)) + "/";
            DrawObjectLabel(&p, label, 2, sem, '4', style, palette, ToCp1251(family), height * 4.8);
            break;
        }
        default:
            break;
        }
    }
    if (framed) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::blue));
        p.drawRect(frame);
    }
    return true;
}

QImage TTacticalCatalog::Preview(const TTacticalObjectRow& row, QSize size, bool iconRule) const {
    // A size of zero or less is raised to one pixel, because a painter cannot work on a null
    // image.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    DrawSignPreview(image, PreviewStyle(row, iconRule), palette_, kPreviewFactor);
    return image;
}

// Values are stored as text, and SetObjInfoFromItem parses them back, so a role added here for the
// request has to be read there too. The possible characteristics travel in the what's-this role.
void TTacticalCatalog::SetRoles(QStandardItem& item, const TTacticalObjectRow& row) const {
    item.setData(row.semPossible, Qt::WhatsThisRole);
    item.setData(QString::number(row.num), kRoleSignNumber);
    item.setData(row.code, kRoleCode);
    item.setData(row.name, kRoleName);
    item.setData(QString::number(row.lib), kRoleLibrary);
    item.setData(QString::number(row.color), kRoleColour);
    item.setData(QString::number(WidthCodeOfRequired(ToCp1251(row.semRequired))), kRoleWidth);
    item.setData(QString::number(row.typesh), kRoleShape);
    item.setData(QString::number(row.local), kRoleLocal);
    item.setData(row.semRequired, kRoleRequired);
    item.setData(QString::number(row.detail), kRoleDetail);
}

// The returned model has no parent, so the caller must delete it. For a row that is not a layer,
// the two search texts are left unchanged.
QStandardItemModel* TTacticalCatalog::BuildObjectTableModel(int layerRow, QSize previewSize, QString& codeFind,
                                                            QString& nameFind) const {
    auto* model = new QStandardItemModel(0, 3);
    model->setHorizontalHeaderLabels({QStringLiteral(" Код    "), QStringLiteral("Объект")});
    if (layerRow < 0 || layerRow >= int(layers_.size())) return model;
    const TTacticalLayer& layer = layers_[std::size_t(layerRow)];
    // The width is truncated: a preview 32 wide becomes 57 in the table.
    const QSize tableSize(int(1.8 * previewSize.width()), previewSize.height());
    for (int i = layer.first; i < layer.end; ++i) {
        const TTacticalObjectRow& row = objects_[std::size_t(i)];
        auto* codeItem = new QStandardItem(row.code);
        // The roles go on column 0 alone, which is the column FilterObjects reads.
        SetRoles(*codeItem, row);
        codeItem->setToolTip(QString::number(row.lib) + QLatin1Char(' ') + QString::number(row.num));
        auto* nameItem = new QStandardItem(row.name);
        auto* previewItem = new QStandardItem;
        previewItem->setData(Preview(row, tableSize, false), Qt::DecorationRole);
        model->appendRow({codeItem, nameItem, previewItem});
    }
    if (layer.end > layer.first) {
        codeFind = objects_[std::size_t(layer.first)].code;
        nameFind = objects_[std::size_t(layer.first)].name;
    }
    return model;
}

QList<QStandardItem*> TTacticalCatalog::IconItems(int layerRow, QSize previewSize) const {
    QList<QStandardItem*> items;
    if (layerRow < 0 || layerRow >= int(layers_.size())) return items;
    const TTacticalLayer& layer = layers_[std::size_t(layerRow)];
    for (int i = layer.first; i < layer.end; ++i) {
        const TTacticalObjectRow& row = objects_[std::size_t(i)];
        auto* item = new QStandardItem;
        SetRoles(*item, row);
        item->setToolTip(row.code + QLatin1Char(' ') + row.name + QStringLiteral(" (") + QString::number(row.num) +
                         QLatin1Char(')'));
        item->setData(Preview(row, previewSize, true), Qt::DecorationRole);
        items.append(item);
    }
    return items;
}

QStandardItemModel* TTacticalCatalog::BuildObjectIconModel(int layerRow, QSize previewSize, QString& codeFind,
                                                           QString& nameFind) const {
    auto* model = new QStandardItemModel(0, 1);
    // The new model takes ownership of the items as they are appended.
    for (QStandardItem* item : IconItems(layerRow, previewSize)) model->appendRow(item);
    if (layerRow >= 0 && layerRow < int(layers_.size())) {
        const TTacticalLayer& layer = layers_[std::size_t(layerRow)];
        if (layer.end > layer.first) {
            codeFind = objects_[std::size_t(layer.first)].code;
            nameFind = objects_[std::size_t(layer.first)].name;
        }
    }
    return model;
}

void TTacticalCatalog::FilterObjects(const QStandardItemModel& source, QStandardItemModel& shown, bool byCode,
                                     const QString& codeFind, bool byName, const QString& nameFind) {
    // The old contents go first, so the source and the shown model must be different objects;
    // otherwise nothing would be left to search.
    shown.removeRows(0, shown.rowCount());
    shown.removeColumns(0, shown.columnCount());
    shown.setColumnCount(1);
    for (int r = 0; r < source.rowCount(); ++r) {
        const QStandardItem* item = source.item(r, 0);
        if (item == nullptr) continue;
        // The two tests are joined by "or". With both switches off no item matches, and the shown
        // model stays empty.
        const bool codeMatch =
            byCode && item->data(kRoleCode).toString().startsWith(codeFind, Qt::CaseInsensitive);
        const bool nameMatch = byName && item->data(kRoleName).toString().contains(nameFind, Qt::CaseInsensitive);
        // An item can belong to one model only, so a copy is appended and the source keeps its
        // own. From the table model just the code column is carried over.
        if (codeMatch || nameMatch) shown.appendRow(item->clone());
    }
}

void TTacticalCatalog::SetObjInfoFromItem(TObjInfo& info, const QStandardItem& item) {
    auto text = [&](int role) { return item.data(role).toString(); };
    // A role that is missing or not numeric reads as 0.
    auto number = [&](int role) { return text(role).toInt(); };
    const std::string required = ToCp1251(text(kRoleRequired));
    // The width is worked out again from the required characteristics and not taken from
    // kRoleWidth; both go through the same function.
    info.width = WidthCodeOfRequired(required);
    info.local = uint8_t(number(kRoleLocal));
    info.semPossible = ToCp1251(text(Qt::WhatsThisRole));
    info.semRequired = required;
    info.code = ToCp1251(text(kRoleCode));
    info.num = int16_t(number(kRoleSignNumber));
    info.lib = int16_t(number(kRoleLibrary));
    info.color = int16_t(number(kRoleColour));
    info.typesh = int16_t(number(kRoleShape));
    info.detail = uint8_t(number(kRoleDetail));
}
