#pragma once
// The document input of the map windows: the text and picture items of a window's scene
// (paste, copy, cut, edit, a picture from a file), its legend files and its task log.
// One object serves every window of the main window; questions and boxes go through the
// window's prompter when it has one, else through Qt's dialogs over the window.

#include <QPixmap>
#include <QPointF>
#include <QString>

#include "mapwindow/mapinput.h"

class MyPixMapItem;
class MyTextItem;
class QFile;
class QGraphicsItem;
class TUserPrompter;

class TDocumentInput : public TMapDocumentInput {
public:
    void PasteItem(MapChild* window) override;
    void CopyItems(MapChild* window) override;
    void CutItems(MapChild* window) override;
    void EditTextItems(MapChild* window) override;
    void LoadPixFromFile(MapChild* window) override;
    QByteArray GraphicReportBytes(MapChild* window) override;
    bool SaveGraphicReport(MapChild* window, const QString& fileName) override;
    void OpenGraphicReport(MapChild* window, const QString& fileName) override;
    bool OpenReportData(MapChild* window, bool on) override;
    void SaveReport(MapChild* window, const QStringList& lines) override;

    // A new item at a scene point, alone selected, tied to the window's item commands
    // and scale and rotate modes.
    static MyTextItem* CreateTextItem(MapChild* window, QPointF point, const QString& text, bool plain);
    static MyPixMapItem* CreatePixItem(MapChild* window, QPointF point, const QPixmap& pixmap);
    // The text and picture items of the window's scene, topmost first.
    static QList<QGraphicsItem*> SceneItems(MapChild* window);
    // The display-scale ratio kept in legend files: the main map's pixels per centimetre
    // over its pixels per unit (-6 for a degenerate scale), -1.0 without a main map.
    static double DisplayScaleRatio(MapChild* window);
    // The window's open task log, or null while logging is off.
    static QFile* TaskLog(MapChild* window);
};
