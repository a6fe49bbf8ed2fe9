#pragma once
// The 3D terrain view: a window of a relief matrix as a lit surface in a top-level
// window of its own, draped with the map picture, coloured by the height palette or
// drawn as a wire grid, with the user map's signs standing on it. Fixed-function
// OpenGL 2.1 (display lists, one light, colour material, alpha test, blending).
//
// The view owns everything it draws from (its copy of the matrix window, the map
// picture, the signs), so a lost context is rebuilt by initializeGL alone.

#include <QImage>
#include <QList>
#include <QOpenGLWidget>
#include <QString>

#include "terrain/surface3d.h"

class QAction;
class QOpenGLFunctions_2_1;

// The default surface format of the program: OpenGL 2.1 compatibility profile with an
// alpha channel. Set before the application object is created.
void SetDefault3DSurfaceFormat();

// Draws an image over opaque white, scales it down to maxSide a side when larger,
// and uploads it bottom row first as an RGBA texture; its name, 0 for a null image.
unsigned UploadTextureImage(QOpenGLFunctions_2_1* gl, const QImage& source, int maxSide);
// Compiles the strips into a new display list; its name, 0 when none can be made.
unsigned CompileSurfaceList(QOpenGLFunctions_2_1* gl, const TSurfaceStrips& strips);

class q3DView : public QOpenGLWidget {
    Q_OBJECT
public:
    // grid: the matrix window to show; texImage: the map picture (may be null);
    // signs: taken over by the view, still in cell coordinates.
    q3DView(TSurfaceGrid grid, QImage texImage, QList<TBillboard*> signs, QWidget* parent = nullptr);
    ~q3DView() override;

    QSize sizeHint() const override { return QSize(400, 400); }
    QSize minimumSizeHint() const override { return QSize(400, 400); }

    int Mode() const { return mode; }
    unsigned Texture() const { return texture; }
    const TCamera3D& Camera() const { return camera; }
    void SetCamera(const TCamera3D& c) {
        camera = c;
        update();
    }
    const TSurfaceGrid& Grid() const { return grid; }
    const QList<TBillboard*>& Signs() const { return signs; }
    const QImage& TextureImage() const { return texImage; }
    const THeightPalette& Palette() const { return palette; }
    // The first OpenGL error met by the last initializeGL and paintGL (0 none).
    unsigned InitError() const { return initError; }
    unsigned PaintError() const { return paintError; }
    // Whether the context gave the fixed-function entry points.
    bool HasFixedPipeline() const { return gl != nullptr; }
    QAction* Action(const QString& text) const;

    // Drapes an image file (empty: the map picture) over the surface; with a context.
    void LoadTexture(const QString& fileName);

signals:
    void changeM();

public slots:
    void SetMode();
    void loadtex();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    // The texture file chooser; empty when cancelled. Tests answer it themselves.
    virtual QString AskTextureFile();

private slots:
    // The context goes (the window moves to another screen or closes): frees what lives in it.
    void ContextGone();

private:
    unsigned BuildSurface(int listMode);
    unsigned UploadTexture(const QImage& image);
    // Frees every GL object while the context is current (context loss and destruction).
    void ReleaseGL();

    TSurfaceGrid grid;
    THeightPalette palette;
    TCamera3D camera;
    QImage texImage;
    QString textureFile;  // the file draped last; empty for the map picture
    QList<TBillboard*> signs;
    QPoint lastPos;
    int mode = kSurfaceTexture;
    unsigned texture = 0;
    unsigned surfaceList = 0, paletteList = 0;
    unsigned initError = 0, paintError = 0;
    int maxTextureSide = 0;
    QOpenGLFunctions_2_1* gl = nullptr;
    QAction* paletteAct = nullptr;
    QAction* textureAct = nullptr;
    QAction* gridAct = nullptr;
    QAction* fileAct = nullptr;
    QAction* mapsAct = nullptr;
};
