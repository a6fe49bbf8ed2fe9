#pragma once
// The question the passport worker puts when sheets are attached or removed: which of
// the listed names. The program answers it with the dialog QSelectNameFileList
// (regions/ui), tests from a script.

#include <QString>
#include <QStringList>

class TNameListInput {
public:
    virtual ~TNameListInput() = default;
    // Shows `names` under `title`. True when the user applied a choice (`chosen` then
    // holds the selected names, possibly none); false when the window was closed.
    virtual bool ChooseNames(const QString& title, const QStringList& names, QStringList& chosen) = 0;
};
