#pragma once
// The tactical object builder of one map window: takes the type chosen in the dock's
// tactical object dialog, starts the window's tactical input for it and turns every
// finished point list into one tactical object of the window's user map: asked for its
// characteristics, stored in the map's active layer, announced to the exchange server,
// then input is armed again for the next object of the same type.
//
// The builder is a child of its window and goes with it; the window's input sees it
// only through TTacticalBuilder.

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVector>
#include <memory>
#include <string>

#include "editing/tprizn.h"
#include "mapwindow/tacticalbuilder.h"
#include "model/tobjinfo.h"

class QCreateOTO;
class QWidget;
class TObj;
class TF20Map;
class TOtoObj;
class TPlane;
class TResFStore;
class TUserPrompter;

class QCreateOTOTreel : public QObject, public TTacticalBuilder {
    Q_OBJECT
public:
    // Loads the tactical sign library and text set into the user map's store when they
    // are missing, reads the tactical characteristic definitions and fills the dialog.
    QCreateOTOTreel(TF20Map* userMap, QCreateOTO* dialog, QWidget* window);
    ~QCreateOTOTreel() override;

    void CreateObject(QVector<QPointF> points) override;
    bool AskYesNo(const QString& title, const QString& text) override;

    // The characteristic definitions of "PriznQor TextFile" in the store's section
    // "SPRAV"; empty without it.
    static QVector<TPrizn> ReadTacticalPrizns(const TResFStore* store);
    // The semantics colour code of a palette colour: 311 for 9, 701 for 12, 711 for 13,
    // 101 for any other.
    static int ColourCode(int paletteColour);

    TF20Map* userMap = nullptr;  // not owned; re-pointed by IdentOtoMap
    TResFStore* store = nullptr;  // not owned
    QWidget* window = nullptr;
    QCreateOTO* dialog = nullptr;
    TObjInfo objInfo;
    int replaceMode = 0;
    QString semantics;
    QVector<TPrizn> prizns;
    // The last replacement template handed out by ObjOTOReplace; kept until the next.
    std::unique_ptr<TOtoObj> replaceTemplate;

signals:
    void GoPointMap(int oper, int typesh, int num = 0);
    void ObjOTOReplace(TOtoObj* obj, QString SemNew, bool pr_sem_rep);
    void GoMapOTORefresh(TObj* map);
    void IdentOtoMap();
    void IdentOtoFromDB();
    void UpdateLayers(int pr_op = 0);
    void CreateObjectNetwork(TObj*);

public slots:
    void GetObjInfo(const TObjInfo* info);
    void GetObjReplace(int on);

protected:
    // Stores the new object's metric and semantics (TVObj::WriteNew); below 1 is a
    // failure.
    virtual int WriteObject(TOtoObj* obj, const double* xy, int bytes, const std::string& sem);

private:
    TUserPrompter* Prompter() const;
    void ShowError(const QString& text);
    bool SemRepeat() const;
    // The characteristics dialog in new-object mode (or on the kept characteristics
    // with the repeat setting): its result code and string.
    int RunCharacteristics(char kind, bool newObject, QString* result);
    // The layer the object goes into: the user map's active layer; without one the
    // message "Не указан активный слой!", and the map's first layer whose code begins
    // with "1", made active; null when it has none.
    TPlane* TargetLayer();
    // The style and fields every new object of the chosen type starts with.
    void InitObject(TOtoObj& obj, char kind, const QString& sem) const;
    // Text and label objects: the box of the text on the entered points, and the
    // three items of the label's size, text type and colour.
    bool BuildTextBox(TOtoObj& obj, const QString& text, const QString& family, int pointSize,
                      QVector<QPointF>& points) const;
    std::string TextItems(const TOtoObj& obj, int textType, int paletteColour) const;
};
