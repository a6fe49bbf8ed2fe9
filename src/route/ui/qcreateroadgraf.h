#pragma once
// The build dialog "Создание графа дорожной сети": the road types the graph is built
// from, the object types recorded as crossings and the merge tolerance; "Создать" runs
// the build on a QCalc thread, a 200 ms timer follows its progress in the record and,
// once the thread has ended, puts the graph it made in place, and a finished graph is
// offered for saving as a ".grf" file.
//
// One build runs at a time in the process: while any runs, "Создать" is disabled in
// every build dialog. The dialog is never destroyed under a running build: its
// destructor asks the build to stop and waits for the thread.

#include <QDialog>
#include <QPointer>
#include <QVector>
#include <functional>
#include <memory>

#include "route/ui/roadtypetrees.h"

class QCalc;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class TMap;
class TObj;
class TUserPrompter;

class QCreateRoadGraf : public QDialog {
    Q_OBJECT

public:
    // buildMaps and buildObject are not owned; the prompter answers the save chooser and
    // shows the messages.
    QCreateRoadGraf(QVector<TMap*> buildMaps, TObj* buildObject, std::shared_ptr<TUserPrompter> prompter,
                    QWidget* parent = nullptr);
    ~QCreateRoadGraf() override;

    // Whether this dialog has a build whose end it has not handled yet.
    bool BuildPending() const { return pending_; }
    // Asks this dialog's running build to stop, waits for its thread and ends the
    // process's build state; nothing when none runs.
    void StopBuild();
    // Maps among the nodes (or under them) are about to go: when the dialog builds from
    // any of them, a running build stops and is waited for (the user is told it stopped),
    // the dialog drops its maps and closes.
    void LetGoOf(const QVector<TObj*>& nodes);
    // The ".grf" name proposed for buildObject: its folder, "/", its base name (up to the
    // first dot); empty for anything but a vector map or a region.
    static QString DefaultGraphName(const TObj* object);

    QVector<TMap*> buildMaps;
    TObj* buildObject = nullptr;
    int timerId = 0;
    // Whether the graph may be saved as a file (0, or the code refusing it): the refusal
    // of the window the maps are shown in; unset, of a file buildObject shows or another
    // window does.
    std::function<int(const QString& file)> refuseWriting;

    // The form.
    QLabel* label_3 = nullptr;
    QTreeWidget* tree1 = nullptr;
    QLabel* label_4 = nullptr;
    QTreeWidget* tree2 = nullptr;
    QLabel* label = nullptr;
    QSpinBox* Delta = nullptr;
    QLabel* label_2 = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* CreateRoad = nullptr;
    QPushButton* pushButton_2 = nullptr;
    TRoadTypeTree roadTree, objectTree;

signals:
    void endWork(bool ok);

public slots:
    void on_pushButton_2_clicked();
    void on_CreateRoad_clicked();
    void on_tree2_itemClicked(QTreeWidgetItem* item, int column);
    void on_tree1_itemClicked(QTreeWidgetItem* item, int column);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void SetupForm();
    void UpdateButtons();
    // The end of the build, once its thread has ended.
    void FinishBuild(bool ok);
    void OfferSave();

    std::shared_ptr<TUserPrompter> prompter_;
    QPointer<QCalc> calc_;
    bool pending_ = false;
};
