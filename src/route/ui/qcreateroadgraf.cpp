/*
 * Runs a road-graph build from a dialog: the checked road and crossing types go into the
 * process-wide TRoadGraph record, the sources are taken from the maps, and a QCalc thread works on
 * them while a timer polls its progress. When the thread is done, its result is installed on the
 * dialog's own thread, endWork is emitted and the user is offered to save the graph.
 * TRoadBuildState holds the flag that keeps builds from overlapping, while pending_ marks that
 * this dialog owns the running one. A build leaves through FinishBuild or StopBuild, and both
 * clear the two marks.
 */
#include "route/ui/qcreateroadgraf.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTimer>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "model/errortext.h"
#include "model/nodetree.h"
#include "model/tmap.h"
#include "model/tobj.h"
#include "model/treg.h"
#include "model/tuserprompter.h"
#include "model/userfiles.h"
#include "route/troadgraph.h"
#include "route/ui/qcalc.h"
#include "route/ui/troadbuildstate.h"

namespace {

// Milliseconds between looks at the build, so its end is noticed up to about a fifth of a second
// late.
constexpr int kPollMs = 200;

// The label is rich text, so the caption is escaped first: a "<" in it shows as a character
// instead of opening a tag.
QLabel* SmallLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::RichText);
    l->setText(QStringLiteral("<span style=\"font-size:8pt;\">%1</span>").arg(text.toHtmlEscaped()));
    return l;
}

}  // namespace

// SetupForm comes first because the rest uses its widgets. UpdateButtons is called once by hand,
// as the signal tells only of later changes and a build may already be running. connectSlotsByName
// goes last: it finds children by object name.
QCreateRoadGraf::QCreateRoadGraf(QVector<TMap*> maps, TObj* object, std::shared_ptr<TUserPrompter> prompter,
                                 QWidget* parent)
    : QDialog(parent), buildMaps(std::move(maps)), buildObject(object), prompter_(std::move(prompter)) {
    SetupForm();
    roadTree = FillTypeTree(tree1, tr("Типы дорог"), RoadTypeTable(), true);
    objectTree = FillTypeTree(tree2, tr("Типы объектов"), ObjectTypeTable(), true);
    progressBar->hide();
    connect(&TRoadBuildState::Instance(), &TRoadBuildState::runningChanged, this, &QCreateRoadGraf::UpdateButtons);
    UpdateButtons();
    QMetaObject::connectSlotsByName(this);
}

// The thread must have ended before the dialog goes. StopBuild waits for it here, while the
// widgets and members still exist.
QCreateRoadGraf::~QCreateRoadGraf() { StopBuild(); }

// The object names matter: the on_<name>_<signal> slots are bound through them, so renaming a
// widget here without its slot leaves that slot unconnected.
void QCreateRoadGraf::SetupForm() {
    setObjectName(QStringLiteral("QCreateRoadGrafClass"));
    setWindowTitle(tr("Создание графа дорожной сети"));
    resize(374, 470);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    auto* column = new QVBoxLayout();
    grid->addLayout(column, 0, 0);

    auto* row3 = new QHBoxLayout();
    label_3 = SmallLabel(tr("Типы дорог для построения графа "), this);
    label_3->setObjectName(QStringLiteral("label_3"));
    row3->addWidget(label_3);
    row3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(row3);
    tree1 = new QTreeWidget(this);
    tree1->setObjectName(QStringLiteral("tree1"));
    column->addWidget(tree1);

    auto* row4 = new QHBoxLayout();
    label_4 = SmallLabel(tr("Объекты пересекающие дорожную сеть"), this);
    label_4->setObjectName(QStringLiteral("label_4"));
    row4->addWidget(label_4);
    row4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(row4);
    tree2 = new QTreeWidget(this);
    tree2->setObjectName(QStringLiteral("tree2"));
    column->addWidget(tree2);

    auto* last = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    auto* spinRow = new QHBoxLayout();
    label = SmallLabel(tr("Допустимый ценз слияния"), this);
    label->setObjectName(QStringLiteral("label"));
    Delta = new QSpinBox(this);
    Delta->setObjectName(QStringLiteral("Delta"));
    // In metres, as the label beside it says; the value becomes the record's mergeTolerance when a
    // build starts.
    Delta->setRange(0, 99);
    Delta->setValue(5);
    label_2 = new QLabel(tr("м"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    spinRow->addWidget(label);
    spinRow->addWidget(Delta);
    spinRow->addWidget(label_2);
    left->addLayout(spinRow);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    left->addWidget(progressBar);
    last->addLayout(left);
    auto* buttons = new QVBoxLayout();
    CreateRoad = new QPushButton(tr("Создать"), this);
    CreateRoad->setObjectName(QStringLiteral("CreateRoad"));
    pushButton_2 = new QPushButton(tr("Отменить"), this);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    buttons->addWidget(CreateRoad);
    buttons->addWidget(pushButton_2);
    last->addLayout(buttons);
    column->addLayout(last);
}

// The flag is shared by the process, so a build started from one dialog turns this button off in
// the others too.
void QCreateRoadGraf::UpdateButtons() { CreateRoad->setEnabled(!TRoadBuildState::Running()); }

void QCreateRoadGraf::on_tree1_itemClicked(QTreeWidgetItem* item, int) { PropagateCheckState(item); }
void QCreateRoadGraf::on_tree2_itemClicked(QTreeWidgetItem* item, int) { PropagateCheckState(item); }

// This makes no call to StopBuild; the destructor and LetGoOf do that.
void QCreateRoadGraf::on_pushButton_2_clicked() { reject(); }

void QCreateRoadGraf::on_CreateRoad_clicked() {
    // The button is disabled while a build runs; a queued click must not start a second.
    if (TRoadBuildState::Running()) return;
    TRoadGraph& g = TRoadGraph::Instance();
    // The choices are written to the shared record before the sources are taken, since
    // TakeBuildSources is given these same code lists.
    CollectCheckedCodes(roadTree, RoadTypeTable(), g.roadCodes);
    CollectCheckedCodes(objectTree, ObjectTypeTable(), g.crossCodes);
    g.mergeTolerance = Delta->value();

    auto* calc = new QCalc(this);
    // What the build reads is taken here, on the window's thread: the window's maps may
    // change, lose layers or close while the build runs.
    calc->sources = TakeBuildSources(std::vector<TMap*>(buildMaps.begin(), buildMaps.end()), g.roadCodes,
                                     g.crossCodes);
    calc_ = calc;
    pending_ = true;
    // Both are reset before the thread starts. A progress left above 100.5 by an earlier build
    // would make the first tick take this one for finished, and a stop request left set could end
    // it at once.
    g.stopRequested.store(false);
    g.progress.store(0.0);
    TRoadBuildState::Instance().SetRunning(true);
    calc->start(QThread::InheritPriority);

    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->show();
    if (timerId) killTimer(timerId);
    timerId = startTimer(kPollMs);
}

void QCreateRoadGraf::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timerId) {
        QDialog::timerEvent(event);
        return;
    }
    if (!pending_ || !calc_) return;
    TRoadGraph& g = TRoadGraph::Instance();
    const double progress = g.progress.load(std::memory_order_acquire);
    // Progress is a percentage, and only a value of 100.5 or more announces the end. A reading of
    // 99.7 shows 99, and 100.0 shows 100 but still waits, unless the thread has finished.
    if (progress < 100.5) {
        progressBar->setValue(int(progress < 0.0 ? 0.0 : progress));
        // A build with nothing to read ends without raising the progress: it failed.
        if (!calc_->isFinished()) return;
    } else {
        progressBar->setValue(100);
    }
    // After its last store the thread only hands its result over and returns.
    calc_->Join();
    killTimer(timerId);
    timerId = 0;
    // The graph made is put in place here, on the thread every window reads the record on.
    const bool ok = g.InstallBuild(std::move(calc_->result)) > 0;
    if (ok) progressBar->setValue(100);
    FinishBuild(ok);
}

// pending_ is cleared before anything is signalled, so a dialog destroyed by a listener does not
// stop and install the same build again. The running flag drops before endWork, so its listeners
// already find the build over.
void QCreateRoadGraf::FinishBuild(bool ok) {
    pending_ = false;
    TRoadBuildState::Instance().SetRunning(false);
    const QPointer<QCreateRoadGraf> self(this);
    emit endWork(ok);
    // A listener of endWork may have deleted the dialog; no member may be touched then.
    if (!self) return;
    if (!ok) {
        prompter_->Message(TUserPrompter::Icon::Warning, tr("Предупреждение"),
                           tr("По данной карте, с заданными параметрами\nсоздать граф дорожной сети не удалось"));
        close();
        return;
    }
    if (TRoadGraph::Instance().graphReady == 0) {
        prompter_->Message(TUserPrompter::Icon::Warning, tr("Ошибка"), tr("Отсутствует граф дорожной сети"));
        return;
    }
    OfferSave();
}

// The suggested name is the map's path cut at the first dot of its file name: "/maps/a.b.map"
// gives "/maps/a". Type decides the cast, and a null object or another type gives an empty name.
QString QCreateRoadGraf::DefaultGraphName(const TObj* object) {
    std::string file;
    if (!object) return QString();
    if (object->Type == kObjVectorMap)
        file = static_cast<const TMap*>(object)->GetFileName();
    else if (object->Type == kObjRegion)
        file = static_cast<const TReg*>(object)->GetFileName();
    else
        return QString();
    const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(file)));
    return info.absolutePath() + QStringLiteral("/") + info.baseName();
}

// The dialog closes only after a successful write. A cancelled choice, a refused name or a failed
// write leaves it open, with the graph still in the record.
void QCreateRoadGraf::OfferSave() {
    if (!buildObject || (buildObject->Type != kObjVectorMap && buildObject->Type != kObjRegion)) return;
    const QString name = prompter_->SaveFileName(tr("Сохранить файл графа дорожной сети"),
                                                 DefaultGraphName(buildObject),
                                                 tr("Граф дорожной сети ") + QStringLiteral("(*.grf)"));
    if (name.isEmpty()) return;
    // Not over a file a window shows (a member of a map set, a region's passport...).
    if (const int refused = refuseWriting ? refuseWriting(name) : RefuseWritingOverShownSet(name, {buildObject})) {
        prompter_->Message(TUserPrompter::Icon::Warning, tr("Ошибка"), ShownSetRefusalText(refused, name));
        return;
    }
    QString reason;
    if (TRoadGraph::Instance().WriteGrf(QFile::encodeName(name).toStdString(), &reason) == 0) {
        prompter_->Message(TUserPrompter::Icon::Warning, tr("Ошибка"), WriteFailureText(name, reason));
        return;
    }
    close();
}

void QCreateRoadGraf::LetGoOf(const QVector<TObj*>& nodes) {
    // Maps this dialog does not hold leave it and its build untouched.
    if (!HoldsAnyUnder(buildObject, buildMaps, nodes)) return;
    // Remembered now, because StopBuild clears pending_.
    const bool stopped = pending_;
    StopBuild();
    // The pointers are dropped before the maps go; with buildObject null, OfferSave returns at
    // once.
    buildMaps.clear();
    buildObject = nullptr;
    if (!isHidden()) close();
    // Told once the maps have gone (the caller is in the middle of removing them), and
    // only while the dialog is there: a window closing with its dialogs says nothing.
    if (stopped)
        QTimer::singleShot(0, this, [this] {
            prompter_->Message(TUserPrompter::Icon::Warning, tr("Предупреждение"),
                               tr("Построение графа дорожной сети прервано: карта закрыта"));
        });
}

// Blocks the calling thread until the build thread returns. Without a pending build it does
// nothing, so the destructor may call it after LetGoOf already has. It does not emit endWork;
// others learn of the end through the running flag.
void QCreateRoadGraf::StopBuild() {
    if (!pending_) return;
    if (timerId) killTimer(timerId);
    timerId = 0;
    TRoadGraph& g = TRoadGraph::Instance();
    if (calc_) {
        g.stopRequested.store(true);
        calc_->Join();
        // The request lives in the shared record, so it is withdrawn once the thread has ended.
        g.stopRequested.store(false);
        // A stopped build leaves the stored graph as it was; one that ended before it saw
        // the stop is put in place like any other.
        g.InstallBuild(std::move(calc_->result));
    }
    pending_ = false;
    TRoadBuildState::Instance().SetRunning(false);
}
