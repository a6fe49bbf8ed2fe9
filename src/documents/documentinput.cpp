/*
 * Puts text and picture items on a map window's scene, moves them through the clipboard, saves
 * them to and restores them from a legend file, and keeps a text log of tasks in the map's folder.
 * Nothing is held between calls: the items live in the window's scene, the open log is a named
 * child object of the window, and dialogs go through the window's prompter. Pasting, loading a
 * picture and opening a legend all end in the same two creation methods, which add the item,
 * select it and wire its signals. Saving walks the scene into records and encodes them; opening
 * decodes them, recreates the items and then fits them to the current display scale.
 */
#include "documents/documentinput.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImageReader>
#include <QMimeData>
#include <memory>

#include "documents/legendfile.h"
#include "documents/mypixmapitem.h"
#include "documents/mytextitem.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/pathtext.h"
#include "model/regularfile.h"
#include "model/replacedfile.h"
#include "model/tmap.h"
#include "model/tobj.h"
#include "model/tparammap.h"
#include "model/treg.h"
#include "model/userfiles.h"
#include "model/ui/tdialogprompter.h"

namespace {

const char* const kTaskLogName = "report_execute.txt";
// The object name is the only link between OpenReportData, which creates the log, and TaskLog,
// which looks it up, so both must use this constant.
const char* const kTaskLogObject = "taskLog";

// The window's prompter, or Qt's dialogs over the window.
struct Prompter {
    // `use` is what callers go through; `own` is filled only when the window has no prompter and
    // then keeps the dialog version alive as long as this object. The window's own prompter is
    // borrowed and never deleted here.
    explicit Prompter(MapChild* window) {
        if (window->prompter) {
            use = window->prompter;
        } else {
            own = std::make_unique<TDialogPrompter>(window);
            use = own.get();
        }
    }
    TUserPrompter* operator->() const { return use; }
    std::unique_ptr<TDialogPrompter> own;
    TUserPrompter* use = nullptr;
};

// Separates these two kinds from whatever else the scene holds, and accepts a null pointer. Code
// that casts with static_cast after this filter relies on it: an item that is not text must be a
// MyPixMapItem, so a third kind added here needs a branch in each of those places.
bool IsSceneItem(const QGraphicsItem* item) {
    return item && (item->type() == kTextItemType || item->type() == kPixItemType);
}

// The result is a list apart from the scene's selection, so CutItems can take items off the scene
// while it walks the list.
QList<QGraphicsItem*> SelectedSceneItems(MapChild* window) {
    QList<QGraphicsItem*> out;
    for (QGraphicsItem* item : window->scene->selectedItems())
        if (IsSceneItem(item)) out.append(item);
    return out;
}

// A template because the signals and slots are named through the concrete class: QGraphicsItem
// itself is no QObject. Qt drops these connections when either end is destroyed, so nothing has to
// disconnect them.
template <class Item>
void Connect(MapChild* window, Item* item) {
    QObject::connect(item, &Item::delItem, window, &MapChild::Cut_Item);
    QObject::connect(window, &MapChild::scaleItem, item, &Item::ScaleMode);
    QObject::connect(window, &MapChild::rotateItem, item, &Item::RotateMode);
    QObject::connect(item, &Item::scaleModeChanged, window, &MapChild::scaleRotateModeChanged);
}

// The old selection is cleared first, so the new item ends up as the only selected one. From
// addItem on, the scene owns the item, and the pointers the creation methods return are not the
// caller's to delete.
void AddToScene(MapChild* window, QGraphicsItem* item, QPointF point) {
    window->scene->clearSelection();
    window->scene->addItem(item);
    item->setPos(point);
    item->setSelected(true);
}

// The file name of the window's main map (a sheet or a region); empty for another kind.
QString MainMapFile(MapChild* window) {
    // A region is recognised by its class alone, while a sheet must have both the type
    // kObjVectorMap and the class TMap.
    TObj* main = window->adminMaps->GetMainMap();
    if (!main) return QString();
    if (auto* region = dynamic_cast<TReg*>(main)) return PathText(region->GetFileName());
    if (main->Type == kObjVectorMap)
        if (auto* map = dynamic_cast<TMap*>(main)) return PathText(map->GetFileName());
    return QString();
}

// For "/maps/a.map" this gives "/maps/report_execute.txt". An empty name stays empty instead of
// turning into a path in the current folder.
QString TaskLogBeside(const QString& file) {
    if (file.isEmpty()) return QString();
    return QFileInfo(file).absolutePath() + QLatin1Char('/') + QLatin1String(kTaskLogName);
}

}  // namespace

MyTextItem* TDocumentInput::CreateTextItem(MapChild* window, QPointF point, const QString& text, bool plain) {
    auto* item = new MyTextItem(text, plain);
    AddToScene(window, item, point);
    Connect(window, item);
    return item;
}

MyPixMapItem* TDocumentInput::CreatePixItem(MapChild* window, QPointF point, const QPixmap& pixmap) {
    auto* item = new MyPixMapItem(pixmap);
    AddToScene(window, item, point);
    Connect(window, item);
    return item;
}

QList<QGraphicsItem*> TDocumentInput::SceneItems(MapChild* window) {
    QList<QGraphicsItem*> out;
    for (QGraphicsItem* item : window->scene->items(Qt::DescendingOrder))
        if (IsSceneItem(item)) out.append(item);
    return out;
}

// Without a main map's parameters the result is -1.0, which OpenGraphicReport takes as "unknown"
// and does not scale by.
double TDocumentInput::DisplayScaleRatio(MapChild* window) {
    const TParamMap* p = window->adminMaps->GetMainParamMap();
    return p ? p->GetDisplayScale() : -1.0;
}

// One item at most is made, by the first form that has content: picture, then HTML, then plain
// text. A clipboard that offers both a picture and text therefore gives a picture.
void TDocumentInput::PasteItem(MapChild* window) {
    QClipboard* clipboard = QApplication::clipboard();
    const QImage image = clipboard->image();
    if (!image.isNull()) {
        CreatePixItem(window, window->pressPoint, QPixmap::fromImage(image));
        return;
    }
    const QMimeData* data = clipboard->mimeData();
    if (!data) return;
    if (data->hasHtml() && !data->html().isEmpty())
        CreateTextItem(window, window->pressPoint, data->html(), false);
    else if (!data->text().isEmpty())
        CreateTextItem(window, window->pressPoint, data->text(), true);
}

void TDocumentInput::CopyItems(MapChild* window) {
    for (QGraphicsItem* item : SelectedSceneItems(window)) {
        if (item->type() == kTextItemType)
            static_cast<MyTextItem*>(item)->Copy();
        else
            static_cast<MyPixMapItem*>(item)->Copy();
    }
}

void TDocumentInput::CutItems(MapChild* window) {
    // The items go off the scene at once and are deleted once the event that cut them
    // (an item's own menu) has finished.
    for (QGraphicsItem* item : SelectedSceneItems(window)) {
        // removeItem hands ownership back from the scene, so the deleteLater below is what frees
        // the item. It is called through the concrete class because QGraphicsItem has no such
        // method.
        window->scene->removeItem(item);
        item->hide();
        if (item->type() == kTextItemType)
            static_cast<MyTextItem*>(item)->deleteLater();
        else
            static_cast<MyPixMapItem*>(item)->deleteLater();
    }
}

void TDocumentInput::EditTextItems(MapChild* window) {
    for (QGraphicsItem* item : SelectedSceneItems(window))
        if (item->type() == kTextItemType) static_cast<MyTextItem*>(item)->Edit();
}

void TDocumentInput::LoadPixFromFile(MapChild* window) {
    QStringList entries;
    // Each format becomes a filter of its own, such as "png (*.png)", and the filters are joined
    // with ";;" as Qt's file dialogs expect.
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString f = QString::fromLatin1(format);
        entries << f + QStringLiteral(" (*.") + f + QLatin1Char(')');
    }
    Prompter prompter(window);
    const QString name =
        prompter->OpenFileName(QObject::tr("Укажите файл"), QDir::currentPath(), entries.join(QStringLiteral(";;")));
    if (name.isEmpty()) return;
    QFile file(name);
    // Opened only to tell an unreadable file, which gets a message, from one that holds no picture
    // Qt can decode, which gives a null image and adds no item.
    if (!file.open(QIODevice::ReadOnly)) {
        prompter->Message(TUserPrompter::Icon::Critical, QObject::tr("Ошибка"), QObject::tr("Файл не открыт"));
        return;
    }
    file.close();
    const QImage image(name);
    if (!image.isNull()) CreatePixItem(window, window->pressPoint, QPixmap::fromImage(image));
}

// An empty result means the scene has no text or picture items; SaveGraphicReport then returns
// false before asking for a name. Every record carries the same display scale, that of the moment
// of saving.
QByteArray TDocumentInput::GraphicReportBytes(MapChild* window) {
    const QList<QGraphicsItem*> items = SceneItems(window);
    if (items.isEmpty()) return QByteArray();
    const double ratio = DisplayScaleRatio(window);
    QVector<TLegendRecord> records;
    for (QGraphicsItem* item : items) {
        TLegendRecord r;
        if (item->type() == kTextItemType) {
            auto* text = static_cast<MyTextItem*>(item);
            r.kind = text->IsPlainText() ? TLegendRecord::PlainText : TLegendRecord::HtmlText;
            r.text = text->IsPlainText() ? text->toPlainText() : text->toHtml();
        } else {
            r.kind = TLegendRecord::Picture;
            r.image = static_cast<MyPixMapItem*>(item)->pixmap().toImage();
        }
        r.pos = item->pos();
        r.transform = item->transform();
        r.ratio = ratio;
        records.append(r);
    }
    return legendfile::Encode(records);
}

bool TDocumentInput::SaveGraphicReport(MapChild* window, const QString& fileName) {
    const QByteArray bytes = GraphicReportBytes(window);
    if (bytes.isEmpty()) return false;
    Prompter prompter(window);
    QString name = fileName;
    if (name.isEmpty()) {
        name = prompter->SaveFileName(QObject::tr("Save File"), QDir::currentPath(),
                                      QObject::tr("Файлы легенды карты ") + QStringLiteral("(*.lgd)"));
        if (name.isEmpty()) return false;
    }
    // Not over a file a window shows (a member of a map set, a region's passport, a
    // raster's world file...): the map would no longer open.
    if (const int refused = window->RefuseWritingOver(name)) {
        prompter->Message(TUserPrompter::Icon::Critical, QObject::tr("Ошибка"), ShownSetRefusalText(refused, name));
        return false;
    }
    // Written whole or not at all: a file that cannot be written keeps its old content,
    // and the user learns which file and why.
    QString reason;
    if (!ReplaceFileWith(name, bytes, &reason)) {
        prompter->Message(TUserPrompter::Icon::Critical, QObject::tr("Ошибка"), WriteFailureText(name, reason));
        return false;
    }
    return true;
}

void TDocumentInput::OpenGraphicReport(MapChild* window, const QString& fileName) {
    Prompter prompter(window);
    QString name = fileName;
    if (name.isEmpty())
        name = prompter->OpenFileName(QObject::tr("Open File"), QDir::currentPath(),
                                      QObject::tr("Legend Files (*.lgd)"));
    if (name.isEmpty() || !QFileInfo::exists(name)) return;
    // Read only as a regular file of a bounded size: a pipe at the name would keep the
    // window (and a restore of the workspace that names the legend) waiting for ever.
    QByteArray bytes;
    // An empty reason means the file was read; otherwise it is the text to show.
    if (const QString why = ReadRegularFile(name, legendfile::kMaxFileBytes, &bytes); !why.isEmpty()) {
        prompter->Message(TUserPrompter::Icon::Critical, QObject::tr("Ошибка"), ReadFailureText(name, why));
        return;
    }
    QVector<TLegendRecord> records;
    const int read = legendfile::Decode(bytes, &records);
    if (read < 0) {
        QString text = QObject::tr("Файл не открыт");
        if (read == legendfile::kTooLarge) text += QStringLiteral("\n") + QObject::tr("Рисунки легенды слишком велики");
        prompter->Message(TUserPrompter::Icon::Critical, QObject::tr("Ошибка"), text);
        return;
    }
    // Stays at -1.0 when the file holds no records, which turns the scaling at the end off.
    // Otherwise the last record's ratio stands for all of them.
    double stored = -1.0;
    QList<QGraphicsItem*> created;
    for (const TLegendRecord& r : records) {
        QGraphicsItem* item = nullptr;
        if (r.kind == TLegendRecord::Picture)
            item = CreatePixItem(window, r.pos, QPixmap::fromImage(r.image));
        else
            item = CreateTextItem(window, r.pos, r.text, r.kind == TLegendRecord::PlainText);
        item->setTransform(r.transform);
        created.append(item);
        stored = r.ratio;
    }
    // Only the items read now follow the change of display scale; those already on the
    // scene were scaled with the map as it was zoomed.
    const double current = DisplayScaleRatio(window);
    // With a stored scale of 2.0 and a current one of 4.0 the new items are scaled by 0.5. Equal
    // scales need no change, and an unknown one (-1.0) on either side leaves the items as they
    // were saved.
    if (stored != current && stored > 0.0 && current > 0.0) window->ScaleItems(stored / current, created);
}

QFile* TDocumentInput::TaskLog(MapChild* window) {
    auto* log = window->findChild<QFile*>(QLatin1String(kTaskLogObject), Qt::FindDirectChildrenOnly);
    return log && log->isOpen() ? log : nullptr;
}

// Returns whether a log is open afterwards, so switching it off gives false as well. An earlier
// log is closed and deleted at once in both cases, which leaves findChild at most one object of
// that name to find.
bool TDocumentInput::OpenReportData(MapChild* window, bool on) {
    // The log is a child of the window, so it is closed with the window at the latest.
    if (auto* old = window->findChild<QFile*>(QLatin1String(kTaskLogObject), Qt::FindDirectChildrenOnly)) {
        old->close();
        delete old;
    }
    if (!on) return false;
    // When the window's accessible name is empty the path is empty too, the open fails, and the
    // user gets the warning below.
    auto* log = new QFile(TaskLogBeside(window->accessibleName()), window);
    log->setObjectName(QLatin1String(kTaskLogObject));
    if (!log->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        // Copied before the delete, since the error text belongs to the file object.
        const QString error = log->errorString();
        delete log;
        Prompter prompter(window);
        prompter->Message(TUserPrompter::Icon::Warning, QObject::tr("ТЕРВАН"),
                          QObject::tr("Не открывается файл %1:\n%2.")
                              .arg(QLatin1Char('/') + QLatin1String(kTaskLogName), error));
        return false;
    }
    log->write(QDateTime::currentDateTime().toString(QStringLiteral("dd:MM:yyyy hh:mm:ss")).toUtf8() + '\n');
    // Pushes the time stamp out of QFile's buffer, so it stands ahead of lines that SaveReport may
    // append to the same file through a QFile of its own.
    log->flush();
    return true;
}

// The folder comes from the main map's file, not from the window's accessible name as in
// OpenReportData. No main map file, no lines or a file that does not open means nothing is
// written, without a message.
void TDocumentInput::SaveReport(MapChild* window, const QStringList& lines) {
    const QString path = TaskLogBeside(MainMapFile(window));
    if (path.isEmpty() || lines.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
    // A line with a single space sets each report apart from the one before: the lines "a" and "b"
    // are appended as " \na \nb \n".
    QByteArray bytes(" \n");
    for (const QString& line : lines) bytes += (line + QStringLiteral(" \n")).toUtf8();
    file.write(bytes);
}
