#pragma once
// The side of a window's tactical-object builder that the mouse and keyboard input
// sees: the finished point list becomes one object of the chosen type, and the
// builder's yes/no question. The builder itself lives with the tactical tools.

#include <QPointF>
#include <QString>
#include <QVector>

class TTacticalBuilder {
public:
    virtual ~TTacticalBuilder() = default;
    // Builds, stores and announces one object from points in the user map's
    // coordinates (metres, x east, y north).
    virtual void CreateObject(QVector<QPointF> points) = 0;
    // "Да" / "Нет" question over the window; true for "Да".
    virtual bool AskYesNo(const QString& title, const QString& text) = 0;
};
