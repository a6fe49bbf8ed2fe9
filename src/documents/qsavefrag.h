#pragma once
// The fragment image of a map window: a rectangle of the window's scene rendered anew
// from the model at a chosen resolution and map scale, with the window's text and
// picture items laid over it, and written to an image file. Built without its form it
// only renders the fragment at the main map's nominal scale times a factor (the ground
// textures of the 3D view).

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>

class QAdminMaps;
class QComboBox;
class QGraphicsScene;
class QPushButton;
class QSpinBox;

class QSaveFrag : public QDialog {
    Q_OBJECT
public:
    // With the form; deletes itself when closed.
    QSaveFrag(const QRectF& fragment, QGraphicsScene* windowScene, QAdminMaps* adminMaps, QWidget* parent);
    // Without form, parent or scene: serves FormImageScaled only; the owner deletes it.
    QSaveFrag(const QRectF& fragment, QAdminMaps* adminMaps);

    // A new image of the fragment at the nominal scale times factor, owned by the caller;
    // null without a main map or when the image cannot be allocated.
    QImage* FormImageScaled(double factor);

    // The fragment in whole scene pixels; empty (0, 0, -1, -1) until set.
    QRect FragmentRect() const { return fragmentRect; }
    const QImage& Image() const { return image; }
    QString FileName() const { return fileName; }
    QSpinBox* DpiBox() const { return dpi; }
    QComboBox* ScaleBox() const { return scale; }

public slots:
    void on_pushButtonCancel_clicked();
    void on_pushButtonSave_clicked();
    // Forms image from the form's resolution and scale: false without a main map or when
    // the image cannot be allocated.
    bool FormImage();

protected:
    // The standard save-file dialog; empty when cancelled. Tests answer it themselves.
    virtual QString AskFileName();
    // A caution box titled "Сохранение фрагмента изображения".
    virtual void ShowMessage(const QString& text);

private:
    void BuildForm();
    void DrawFragmentMaps(QImage& target, const QRectF& source, const QRectF& targetRect);
    double ScaleFactorBase() const;  // pixels per cm over pixels per unit of the main map

    QImage* windowImage = nullptr;           // not owned
    QGraphicsScene* windowScene = nullptr;   // not owned
    QImage image;
    QString fileName;
    QAdminMaps* adminMaps = nullptr;         // not owned
    QRectF fragment;
    QRect fragmentRect;
    QSpinBox* dpi = nullptr;
    QComboBox* scale = nullptr;
    QPushButton* pushButtonSave = nullptr;
    QPushButton* pushButtonCancel = nullptr;
    double dpiRatio = 1.0;
};
