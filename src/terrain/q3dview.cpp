/*
 * Draws a relief grid with fixed-function OpenGL and lets mouse, wheel and keys move the camera
 * over it. The constructor prepares what needs no context: palette, camera, placed signs and menu
 * actions. initializeGL then turns that data into textures and two display lists, and paintGL only
 * replays them for the current mode. The gl pointer is the shared switch: it is null before
 * initialization and after release, and the drawing code does nothing without it. Whatever creates
 * or frees GL objects needs the context current, which Qt arranges for the GL callbacks and the
 * other paths do with makeCurrent.
 */
#include "terrain/q3dview.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

// Keeps the first error of a run of GL calls and drains the rest.
unsigned DrainErrors(QOpenGLFunctions_2_1* gl) {
    // GL may hold several error flags at once: with 1280 and then 1282 pending, 1280 is returned
    // and both are cleared. The bound of 32 stops the loop when the driver keeps reporting an
    // error, as can happen without a current context.
    unsigned first = 0;
    for (int k = 0; k < 32; ++k) {
        const GLenum e = gl->glGetError();
        if (e == GL_NO_ERROR) break;
        if (!first) first = e;
    }
    return first;
}

// Adds a depth buffer and multisampling to the default format. It has to reach setFormat before
// the widget is first shown, because the context is created from it then.
QSurfaceFormat ViewFormat() {
    QSurfaceFormat f = QSurfaceFormat::defaultFormat();
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setVersion(2, 1);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setAlphaBufferSize(8);
    f.setDepthBufferSize(24);
    f.setSamples(4);
    return f;
}

}  // namespace

void SetDefault3DSurfaceFormat() {
    QSurfaceFormat f = QSurfaceFormat::defaultFormat();
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setVersion(2, 1);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setAlphaBufferSize(8);
    QSurfaceFormat::setDefaultFormat(f);
}

// The signs must be non-null heap objects with no other owner: they are placed here without a
// check and deleted in the destructor.
q3DView::q3DView(TSurfaceGrid g, QImage image, QList<TBillboard*> signList, QWidget* parent)
    : QOpenGLWidget(parent), grid(std::move(g)), texImage(std::move(image)), signs(std::move(signList)) {
    setFormat(ViewFormat());
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // An explicit minimum overrides minimumSizeHint, so the view can shrink to 100 by 100 although
    // its size hint is 400 by 400.
    setMinimumSize(100, 100);
    setAttribute(Qt::WA_KeyCompression);
    palette = BuildPalette(grid.minHeight, grid.maxHeight);
    camera.Setup(grid.rows, grid.columns);
    for (TBillboard* s : signs) PlaceSign(grid, *s);

    // The looks and the texture sources; the context menu shows them.
    auto* looks = new QActionGroup(this);
    // Groups are exclusive, so checking one action clears the others in its group. The slots hang
    // on triggered, which setChecked does not emit, so the initial checks below neither change the
    // mode nor load a texture.
    auto makeAction = [&](const QString& text, QActionGroup* group, void (q3DView::*slot)()) {
        auto* a = new QAction(text, this);
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    paletteAct = makeAction("Палитра", looks, &q3DView::SetMode);
    textureAct = makeAction("Текстура", looks, &q3DView::SetMode);
    gridAct = makeAction("Сетка", looks, &q3DView::SetMode);
    textureAct->setChecked(true);
    auto* sources = new QActionGroup(this);
    fileAct = makeAction("Из файла", sources, &q3DView::loadtex);
    mapsAct = makeAction("Карты", sources, &q3DView::loadtex);
    mapsAct->setChecked(true);
}

q3DView::~q3DView() {
    // The base class destroys the context after this part of the view is gone.
    if (context()) disconnect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &q3DView::ContextGone);
    // A null gl means that nothing was built or that ContextGone has already freed it.
    if (gl && context()) {
        makeCurrent();
        ReleaseGL();
        doneCurrent();
    }
    // Only after ReleaseGL, which reads the texture names out of the signs.
    qDeleteAll(signs);
    signs.clear();
    emit changeM();
}

QAction* q3DView::Action(const QString& text) const {
    for (QAction* a : {paletteAct, textureAct, gridAct, fileAct, mapsAct})
        if (a && a->text() == text) return a;
    return nullptr;
}

// Qt emits the signal while the context can still be made current, which is the last moment to
// delete its objects.
void q3DView::ContextGone() {
    makeCurrent();
    ReleaseGL();
    doneCurrent();
}

// The names are zeroed and gl is cleared, so a second call returns at once and no stale name
// reaches the next context. Images, grid and textureFile stay for the rebuild.
void q3DView::ReleaseGL() {
    if (!gl) return;
    for (TBillboard* s : signs) {
        if (s->texture) gl->glDeleteTextures(1, &s->texture);
        s->texture = 0;
    }
    if (texture) gl->glDeleteTextures(1, &texture);
    texture = 0;
    if (surfaceList) gl->glDeleteLists(surfaceList, 1);
    if (paletteList) gl->glDeleteLists(paletteList, 1);
    surfaceList = paletteList = 0;
    gl = nullptr;
}

void q3DView::initializeGL() {
    QOpenGLContext* ctx = context();
    // The function object belongs to the context, so it is not deleted here and must not be used
    // after the context is gone.
    gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(ctx);
    if (!gl || !gl->initializeOpenGLFunctions()) {
        gl = nullptr;
        return;
    }
    // The context may go (the window is moved to another screen): free what lives in it;
    // the next initializeGL rebuilds it all from the view's own data.
    connect(ctx, &QOpenGLContext::aboutToBeDestroyed, this, &q3DView::ContextGone, Qt::UniqueConnection);
    GLint side = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    maxTextureSide = side > 0 ? side : 2048;

    gl->glListBase(0);
    gl->glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    gl->glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    gl->glShadeModel(GL_SMOOTH);
    const GLfloat ambient[] = {0.2f, 0.2f, 0.22f, 1.0f};
    const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat specular[] = {0.89f, 0.89f, 0.89f, 1.0f};
    gl->glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    gl->glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    gl->glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    // Makes the colour sent with each vertex the front material; without it lighting would ignore
    // the colours stored in the lists.
    gl->glEnable(GL_COLOR_MATERIAL);
    gl->glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl->glEnable(GL_ALPHA_TEST);
    gl->glAlphaFunc(GL_GREATER, 0.0f);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LEQUAL);
    gl->glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    // After a lost context this brings back the picture draped last, since textureFile outlives
    // the context.
    LoadTexture(textureFile);
    for (TBillboard* s : signs) s->texture = UploadTexture(s->image);
    // Colours are compiled into a list, so the palette look needs its own; the wire grid and the
    // textured look share surfaceList.
    surfaceList = BuildSurface(kSurfaceGrid);
    paletteList = BuildSurface(kSurfacePalette);
    initError = DrainErrors(gl);
}

unsigned UploadTextureImage(QOpenGLFunctions_2_1* gl, const QImage& source, int maxSide) {
    if (source.isNull() || !gl) return 0;
    QImage src = source;
    // Keeps the proportions: 4000 by 1000 with a limit of 2048 becomes 2048 by 512.
    if (maxSide > 0 && (src.width() > maxSide || src.height() > maxSide))
        src = src.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (src.format() != QImage::Format_ARGB32 && src.format() != QImage::Format_ARGB32_Premultiplied)
        src.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (src.isNull()) return 0;
    // One pass: over opaque white (transparent parts show white), bottom row first as
    // the texture coordinates of the surface expect, as RGBA bytes.
    const int w = src.width(), h = src.height();
    const bool premultiplied = src.format() == QImage::Format_ARGB32_Premultiplied;
    // The size is computed in size_t because a 32768 by 32768 image needs 4 GiB, more than an int
    // holds. A failed allocation gives 0 instead of an exception.
    std::unique_ptr<uchar[]> img(new (std::nothrow) uchar[size_t(w) * size_t(h) * 4]);
    if (!img) return 0;
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(h - 1 - y));
        uchar* out = img.get() + size_t(y) * size_t(w) * 4;
        for (int x = 0; x < w; ++x, out += 4) {
            const QRgb p = in[x];
            const int a = qAlpha(p);
            // Both branches add the white that shows through, 255 - a. For a = 128 a straight red
            // of 200 gives (200 * 128 + 127) / 255 = 100, plus 127 is 227; premultiplied, the same
            // red is stored as 100 and also gives 227. The min guards against premultiplied pixels
            // whose colour exceeds their alpha.
            if (premultiplied) {
                out[0] = uchar(std::min(255, qRed(p) + 255 - a));
                out[1] = uchar(std::min(255, qGreen(p) + 255 - a));
                out[2] = uchar(std::min(255, qBlue(p) + 255 - a));
            } else {
                out[0] = uchar((qRed(p) * a + 127) / 255 + 255 - a);
                out[1] = uchar((qGreen(p) * a + 127) / 255 + 255 - a);
                out[2] = uchar((qBlue(p) * a + 127) / 255 + 255 - a);
            }
            out[3] = 255;
        }
    }
    GLuint name = 0;
    gl->glGenTextures(1, &name);
    gl->glBindTexture(GL_TEXTURE_2D, name);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The default minifying filter expects mipmaps, and none are uploaded, so without this line
    // the texture would be incomplete and not applied.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.get());
    gl->glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    return name;
}

unsigned CompileSurfaceList(QOpenGLFunctions_2_1* gl, const TSurfaceStrips& strips) {
    if (!gl) return 0;
    const GLuint list = gl->glGenLists(1);
    if (!list) return 0;
    gl->glNewList(list, GL_COMPILE);
    // Runs on across the strips, so vertices must hold strips * perStrip entries: with 8 per strip
    // the second strip takes entries 8 to 15. The list keeps its own copy of the values, so the
    // strips may be a temporary.
    size_t k = 0;
    for (int s = 0; s < strips.strips; ++s) {
        gl->glBegin(GL_TRIANGLE_STRIP);
        for (int v = 0; v < strips.perStrip; ++v, ++k) {
            const TSurfaceVertex& x = strips.vertices[k];
            gl->glColor4fv(x.colour);
            // A vertex without a normal is lit with the last normal set before it.
            if (x.hasNormal) gl->glNormal3f(x.normal.x(), x.normal.y(), x.normal.z());
            gl->glTexCoord2f(x.s, x.t);
            gl->glVertex3f(x.position.x(), x.position.y(), x.position.z());
        }
        gl->glEnd();
    }
    gl->glEndList();
    return list;
}

unsigned q3DView::UploadTexture(const QImage& source) {
    return UploadTextureImage(gl, source, maxTextureSide);
}

void q3DView::LoadTexture(const QString& fileName) {
    // Stored even without a context, so that initializeGL loads it later.
    textureFile = fileName;
    if (!gl) return;
    // The old texture goes before the new image is read, so a file that cannot be read leaves
    // texture at 0.
    if (texture) gl->glDeleteTextures(1, &texture);
    texture = 0;
    if (fileName.isEmpty()) {
        texture = UploadTexture(texImage);
    } else {
        const QImage file(fileName);
        texture = UploadTexture(file);
    }
    if (texture) gl->glBindTexture(GL_TEXTURE_2D, texture);
}

unsigned q3DView::BuildSurface(int listMode) {
    return CompileSurfaceList(gl, FillSurface(grid, listMode, palette));
}

void q3DView::resizeGL(int w, int h) {
    if (!gl) return;
    gl->glViewport(0, 0, w, h);
    gl->glMatrixMode(GL_PROJECTION);
    gl->glLoadIdentity();
    const double aspect = h > 0 ? double(w) / double(h) : 1.0;
    const double zNear = 0.0005, zFar = 15000.0;
    // Half of a 90 degree vertical view: tan(45°) is 1, so top equals zNear, 0.0005. A 400 by 200
    // window has aspect 2 and right becomes 0.001, which keeps the scene undistorted.
    const double top = std::tan(M_PI / 4.0) * zNear;
    const double right = top * aspect;
    gl->glFrustum(-right, right, -top, top, zNear, zFar);
    gl->glMatrixMode(GL_MODELVIEW);
    update();
}

void q3DView::paintGL() {
    if (!gl) return;
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadIdentity();
    // GL applies the last call to a vertex first: the scene is shifted by the camera offset, then
    // turned by yaw, then by pitch.
    gl->glRotatef(camera.pitch, 1.0f, 0.0f, 0.0f);
    gl->glRotatef(camera.yaw, 0.0f, 1.0f, 0.0f);
    gl->glTranslatef(camera.camX, camera.camY, camera.camZ);
    // Placed after the camera, so the light stays fixed to the terrain.
    const GLfloat lightPos[] = {900.0f, -800.0f, -900.0f, 1.0f};
    gl->glLightfv(GL_LIGHT0, GL_POSITION, lightPos);

    gl->glPushMatrix();
    // The height scale below stretches normals as well; this brings them back to unit length, or
    // the brightness would change with vScale.
    gl->glEnable(GL_NORMALIZE);
    gl->glScalef(1.0f, camera.vScale, 1.0f);
    gl->glEnable(GL_LIGHT0);
    gl->glEnable(GL_LIGHTING);
    gl->glEnable(GL_BLEND);
    switch (mode) {
        case kSurfaceGrid:
            gl->glDisable(GL_TEXTURE_2D);
            gl->glPolygonMode(GL_FRONT, GL_LINE);
            gl->glLineWidth(1.0f);
            gl->glCallList(surfaceList);
            break;
        case kSurfacePalette:
            gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            gl->glDisable(GL_TEXTURE_2D);
            gl->glCallList(paletteList);
            break;
        default:
            gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            gl->glEnable(GL_TEXTURE_2D);
            // Bound on every frame, because the sign pass leaves the last sign's texture bound.
            gl->glBindTexture(GL_TEXTURE_2D, texture);
            gl->glCallList(surfaceList);
            break;
    }
    // glPopMatrix restores only the matrix, so these states are switched off by hand. Lighting
    // must be off for the signs, whose glColor4f is meant to apply directly.
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_LIGHT0);
    gl->glDisable(GL_LIGHTING);
    gl->glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    gl->glPopMatrix();

    if (!signs.isEmpty()) {
        gl->glEnable(GL_TEXTURE_2D);
        // Matches the corner order of SignQuad. Images are uploaded bottom row first, so the
        // corners get the picture's bottom left, top left, top right and bottom right.
        static const float tex[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (const TBillboard* s : signs) {
            gl->glPushMatrix();
            // The height scale was popped with the surface, so only the sign's foot is scaled: y =
            // 2 with vScale = 3 stands at 6, while the sign keeps its proportions.
            gl->glTranslatef(s->x, s->y * camera.vScale, s->z);
            if (s->angle != 0.0f && s->auxCode != 10) gl->glRotatef(s->angle, 0.0f, 1.0f, 0.0f);
            gl->glScalef(s->scale, s->scale, s->scale);
            gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            gl->glBindTexture(GL_TEXTURE_2D, s->texture);
            gl->glEnable(GL_BLEND);
            QVector3D q[4];
            SignQuad(*s, q);
            // Multiplied with the opaque texture this gives alpha 0.7, so 30% of what is already
            // drawn shows through. That is why the signs come after the surface.
            gl->glColor4f(1.0f, 1.0f, 1.0f, 0.7f);
            gl->glBegin(GL_QUADS);
            for (int k = 0; k < 4; ++k) {
                gl->glTexCoord2f(tex[k][0], tex[k][1]);
                gl->glVertex3f(q[k].x(), q[k].y(), q[k].z());
            }
            gl->glEnd();
            gl->glDisable(GL_BLEND);
            gl->glPopMatrix();
        }
        gl->glDisable(GL_TEXTURE_2D);
    }
    // What the widget composes next expects filled polygons.
    gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    paintError = DrainErrors(gl);
}

void q3DView::mousePressEvent(QMouseEvent* event) {
    // Sets the start of a drag; otherwise the first move would be measured from the end of the
    // previous one.
    lastPos = event->position().toPoint();
}

void q3DView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Mouse tracking is not switched on here, so moves arrive while a button is held. The last
    // argument is true when the left button is among them.
    camera.Drag(lastPos, pos, width(), height(), event->buttons() & Qt::LeftButton);
    update();
    lastPos = pos;
}

void q3DView::wheelEvent(QWheelEvent* event) {
    camera.Wheel(event->angleDelta().y());
    update();
}

void q3DView::keyPressEvent(QKeyEvent* event) {
    camera.Key(event->key());
    update();
}

void q3DView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QMenu* looks = menu.addMenu("Вид 3D");
    looks->addAction(paletteAct);
    looks->addAction(gridAct);
    looks->addAction(textureAct);
    QMenu* sources = menu.addMenu("Загрузить текстуру");
    sources->addAction(fileAct);
    sources->addAction(mapsAct);
    menu.exec(event->globalPos());
}

// The texture look is taken only when a texture exists; otherwise the mode stays as it was.
void q3DView::SetMode() {
    if (paletteAct->isChecked())
        mode = kSurfacePalette;
    else if (gridAct->isChecked())
        mode = kSurfaceGrid;
    else if (textureAct->isChecked() && texture != 0)
        mode = kSurfaceTexture;
    update();
}

QString q3DView::AskTextureFile() {
    return QFileDialog::getOpenFileName(this, "Открыть файл", QString(), "Файлы текстур (*.png)");
}

void q3DView::loadtex() {
    // Stays empty when the map picture is chosen, which LoadTexture takes as the request for
    // texImage.
    QString file;
    if (fileAct->isChecked()) {
        const QString chosen = AskTextureFile();
        // Cancelling leaves the texture and textureFile as they were.
        if (chosen.isEmpty()) return;
        // An absolute path still finds the file when a later initializeGL reloads it after the
        // working directory has changed.
        file = QFileInfo(chosen).absoluteFilePath();
    }
    // A menu slot runs outside the GL callbacks, so the context is made current by hand. The mode
    // is not touched: under the palette or grid look the new picture shows only once the texture
    // look is chosen.
    if (gl && context()) {
        makeCurrent();
        LoadTexture(file);
        doneCurrent();
    } else {
        textureFile = file;
    }
    update();
}
