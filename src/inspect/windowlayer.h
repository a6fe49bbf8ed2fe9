#pragma once
// The map-list dock: one row per map of the active map window's stack, in stack
// order, with an eye that hides or shows the map, a thumbnail of its cached image with
// its file name, and a white background on the active map. Its context menu makes a
// map active, changes its transparency, moves it in the stack, removes it and opens
// the map parameters dialog. It owns nothing of the stack and asks the main window for
// repaints and re-renders through its signals only.

#include <QDialog>
#include <QPixmap>
#include <functional>

class QAction;
class QAdminMaps;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QSlider;
class QTableWidget;
class QTableWidgetItem;
class TObj;

class windowlayer : public QDialog {
    Q_OBJECT
public:
    explicit windowlayer(QWidget* parent = nullptr);
    ~windowlayer() override;

    // The map stack of the active window (not owned), set before initwindowlayers.
    QAdminMaps* adminMaps = nullptr;

    // How the context menu is run: by default modally at the point; tests put their
    // own runner here.
    std::function<void(QMenu*, QPoint)> menuRunner;

    // Asked before "Удалить" takes a map out of the stack: false keeps it (the main
    // window asks there what becomes of a user map whose files do not hold its objects).
    void SetRemoveGuard(std::function<bool(TObj*)> guard) { removeGuard_ = std::move(guard); }

    // The form.
    QGridLayout* gridLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
    QSlider* transparentSlider = nullptr;
    QTableWidget* layerWidget = nullptr;

    // The context menu and its entries.
    QMenu* menu = nullptr;
    QAction* delAct = nullptr;
    QAction* activAct = nullptr;
    QAction* transparentAct = nullptr;
    QAction* brightAct = nullptr;
    QAction* upAct = nullptr;
    QAction* downAct = nullptr;
    QAction* paramAct = nullptr;
    QAction* statAct = nullptr;

    // The name cell last clicked, and the cells transparency and brightness act on.
    QTableWidgetItem* chosenItem = nullptr;
    QTableWidgetItem* transparentItem = nullptr;
    QTableWidgetItem* brightItem = nullptr;
    int mapCount = 0;

public slots:
    void initwindowlayers();
    void changeIcon(QTableWidgetItem* item);
    void changeTransparent(int alpha);
    void changeBrightness(int procent);
    void brightEnable(bool);
    void transparentEnable(bool disable);
    void brightMap();
    void transparentMap();
    void delMap();
    void activMap();
    void dragTopMap();
    void dragBottomMap();
    void paramMap();
    void Stat();

signals:
    void UpdateWindow(int pr = 0);
    void UpdateScene();
    void DeleteUserMap();
    // Sent before a map leaves the stack, while it still exists, so that whoever keeps
    // pointers into it (the window's selection, found and edit lists, the layers dock)
    // drops them first.
    void mapRemoved(TObj* map);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void on_brightSlider_valueChanged(int);
    void on_layerWidget_customContextMenuRequested(QPoint pos);
    void on_transparentSlider_valueChanged(int value);

private:
    // The map of a table row, or null.
    TObj* MapAt(int row) const;
    void ForgetCells();
    void SetSliderEnabled(bool enabled);
    void FitNameColumn();

    QPixmap thumbnail;  // 36 x 36, the thumbnails are drawn in it
    std::function<bool(TObj*)> removeGuard_;
};
