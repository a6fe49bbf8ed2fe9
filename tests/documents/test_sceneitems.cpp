// Text and picture items on a map window's scene: the wheel, the context menu, the
// scale and rotate modes, paste, copy and cut through the window, the editor on a text
// item, a picture from a file, and a zoom of the window.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneWheelEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTextEdit>

#include "documentstest.h"
#include "documents/documentinput.h"
#include "documents/mypixmapitem.h"
#include "documents/mytextitem.h"
#include "documents/ttextedit.h"
#include "fixtures/f20sfixture.h"
#include "support/scriptedprompter.h"
#include "support/testapp.h"

namespace test_sceneitems_cases {

namespace {

// QPixmap needs a running application, so this may be called only after TestApp(), which SetUp
// sees to.
QPixmap Pixmap(QColor colour, int size = 2) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return QPixmap::fromImage(image);
}

// The event goes straight to the item through its scene, so no cursor position or hit test is
// involved, but the item has to be on a scene. Delivery is synchronous, which lets the event live
// on the stack.
void Wheel(QGraphicsItem* item, int delta, Qt::KeyboardModifiers modifiers,
           Qt::Orientation orientation = Qt::Vertical) {
    QGraphicsSceneWheelEvent event(QEvent::GraphicsSceneWheel);
    event.setDelta(delta);
    event.setOrientation(orientation);
    event.setModifiers(modifiers);
    item->scene()->sendEvent(item, &event);
}

// Runs the next item menus by choosing the entry of that text; keeps the entries shown
// and what was selected while the menu was up.
struct MenuChooser {
    explicit MenuChooser(QGraphicsScene* scene, QString choice) {
        // The runner holds a pointer to this object and must not outlive it, so the destructor
        // replaces it.
        ItemMenuRunner() = [this, scene, choice](QMenu& menu, const QPoint&) -> QAction* {
            entries.clear();
            // This stays null when no entry has the wanted text, the same result as QMenu::exec
            // gives for a dismissed menu.
            QAction* chosen = nullptr;
            for (QAction* a : menu.actions()) {
                entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
                if (a->text() == choice) chosen = a;
            }
            selectedAtMenu = scene->selectedItems();
            return chosen;
        };
    }
    // The plain runner is put back, not the one found at the start, so two choosers must not
    // overlap; the tests keep each in a block of its own.
    ~MenuChooser() {
        ItemMenuRunner() = [](QMenu& menu, const QPoint& at) { return menu.exec(at); };
    }
    QStringList entries;
    QList<QGraphicsItem*> selectedAtMenu;
};

void ContextMenu(QGraphicsItem* item) {
    QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
    event.setScreenPos(QPoint(10, 10));
    item->scene()->sendEvent(item, &event);
}

// No event loop runs between the steps of a test, so objects given to deleteLater() stay alive
// until this call sends the pending deletions. A test can therefore look at an item between its
// removal and its end.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class SceneItemsTest : public ::testing::Test {
protected:
    // TestApp() comes first because widgets and pixmaps need the application. The window gets
    // plain pointers to input and prompter, which stay owned by the fixture.
    void SetUp() override {
        TestApp();
        store = fixtures::MakeRenderStore();
        window = doctest::MakeWindow(store.get(), 250.0);
        window->SetDocumentInput(&input);
        window->prompter = &prompter;
    }
    void TearDown() override {
        // Members are destroyed in reverse order of declaration, so without this reset the
        // prompter and the input would go before the window that was given their addresses. The
        // flush then carries out deletions still pending.
        window.reset();
        FlushDeletes();
    }
    std::unique_ptr<TResFStore> store;
    std::unique_ptr<MapChild> window;
    TDocumentInput input;
    TScriptedPrompter prompter;
};

}  // namespace

TEST(SceneItems, WheelFactorIsHeldWithinBounds) {
    struct Case {
        int delta;
        double factor;
    } cases[] = {
        {0, 1.0}, {120, 0.99}, {-120, 1.01}, {11880, 0.01}, {120000, 0.01}, {-108000, 10.0}, {-240000, 10.0},
    };
    // The factor is 1 - delta / 12000, held between 0.01 and 10. One notch of 120 gives 0.99 and
    // 11880 gives exactly 0.01; 120000 would give -9, which would mirror the item, and becomes
    // 0.01. At the other end -240000 would give 21 and becomes 10.
    for (const Case& c : cases) EXPECT_NEAR(ItemWheelFactor(c.delta), c.factor, 1e-12) << c.delta;
}

TEST_F(SceneItemsTest, WheelScalesOrRotates) {
    struct Case {
        const char* name;
        bool picture;
        bool scaleMode;
        Qt::KeyboardModifiers modifiers;
        int delta;
        QTransform expected;
    } cases[] = {
        {"text, scale mode", false, true, Qt::NoModifier, 120, QTransform::fromScale(0.99, 0.99)},
        {"picture, scale mode", true, true, Qt::NoModifier, -120, QTransform::fromScale(1.01, 1.01)},
        {"Ctrl rotates in scale mode", false, true, Qt::ControlModifier, 240, QTransform().rotate(2.0)},
        {"Ctrl rotates a picture", true, true, Qt::ControlModifier, 120, QTransform().rotate(1.0)},
        {"Ctrl with Shift scales", false, true, Qt::ControlModifier | Qt::ShiftModifier, 120,
         QTransform::fromScale(0.99, 0.99)},
        {"rotate mode", true, false, Qt::NoModifier, -120, QTransform().rotate(-1.0)},
        {"huge step held at 0.01", false, true, Qt::NoModifier, 1200000, QTransform::fromScale(0.01, 0.01)},
        {"huge step held at 10", true, true, Qt::NoModifier, -1200000, QTransform::fromScale(10, 10)},
    };
    // A turn of 120 is one degree, so 240 rotates by 2. Ctrl rotates in scale mode only when it is
    // alone; with Shift added the wheel scales again. Each round makes a new item, so the
    // transform shows a single step and not a sum.
    for (const Case& c : cases) {
        QGraphicsItem* item = c.picture
                                  ? static_cast<QGraphicsItem*>(
                                        TDocumentInput::CreatePixItem(window.get(), {0, 0}, Pixmap(Qt::red)))
                                  : TDocumentInput::CreateTextItem(window.get(), {0, 0}, QStringLiteral("t"), true);
        // The two modes exclude each other, so turning rotate mode off brings scale mode back.
        window->SetRotateItemMode(!c.scaleMode);
        Wheel(item, c.delta, c.modifiers);
        const QTransform t = item->transform();
        EXPECT_NEAR(t.m11(), c.expected.m11(), 1e-9) << c.name;
        EXPECT_NEAR(t.m12(), c.expected.m12(), 1e-9) << c.name;
        EXPECT_NEAR(t.m21(), c.expected.m21(), 1e-9) << c.name;
        EXPECT_NEAR(t.m22(), c.expected.m22(), 1e-9) << c.name;
    }
    // A sideways turn leaves the item to the window.
    MyTextItem* item = TDocumentInput::CreateTextItem(window.get(), {0, 0}, QStringLiteral("t"), true);
    // Scale mode is still on from the last case, so a vertical turn of 120 would have left a scale
    // of 0.99 here.
    Wheel(item, 120, Qt::NoModifier, Qt::Horizontal);
    EXPECT_TRUE(item->transform().isIdentity());
}

TEST_F(SceneItemsTest, ContextMenuActsOnItsItemAlone) {
    MyTextItem* text = TDocumentInput::CreateTextItem(window.get(), {10, 10}, QStringLiteral("a"), true);
    MyPixMapItem* pix = TDocumentInput::CreatePixItem(window.get(), {50, 50}, Pixmap(Qt::blue));
    MyTextItem* other = TDocumentInput::CreateTextItem(window.get(), {90, 90}, QStringLiteral("b"), true);
    const QStringList common = {QStringLiteral("Масштабировать"), QStringLiteral("Повернуть"), QStringLiteral("-"),
                                QStringLiteral("Копировать"), QStringLiteral("Вставить"), QStringLiteral("Удалить")};

    // "Повернуть" on the picture: rotate mode for it alone, told to the main window.
    QSignalSpy modes(window.get(), &MapChild::scaleRotateModeChanged);
    {
        MenuChooser menu(window->scene, QStringLiteral("Повернуть"));
        ContextMenu(pix);
        EXPECT_EQ(menu.entries, common);
        // The item is selected alone before the menu is shown, so an action that works on the
        // selection touches nothing else.
        EXPECT_EQ(menu.selectedAtMenu, QList<QGraphicsItem*>{pix});
    }
    EXPECT_FALSE(pix->IsScaleMode());
    EXPECT_TRUE(text->IsScaleMode());
    ASSERT_EQ(modes.count(), 1);
    // The signal carries true for scale mode, so false tells of rotate mode. The text item keeps
    // its own mode, unlike after the window's setters, which reach both kinds of item.
    EXPECT_FALSE(modes.at(0).at(0).toBool());

    // "Удалить" with every item selected takes off exactly the one of the menu.
    for (QGraphicsItem* item : window->scene->items()) item->setSelected(true);
    QPointer<MyTextItem> gone = text;
    {
        MenuChooser menu(window->scene, QStringLiteral("Удалить"));
        ContextMenu(text);
        EXPECT_EQ(menu.entries, (common + QStringList{QStringLiteral("-"), QStringLiteral("Редактировать")}));
    }
    EXPECT_EQ(TDocumentInput::SceneItems(window.get()).size(), 2);
    // The item can still be asked for its scene because it is taken off at once but deleted later;
    // after the flush below the raw pointer must not be used.
    EXPECT_EQ(text->scene(), nullptr);
    EXPECT_EQ(pix->scene(), window->scene);
    EXPECT_EQ(other->scene(), window->scene);
    FlushDeletes();
    EXPECT_TRUE(gone.isNull());  // deleted, not leaked
}

TEST_F(SceneItemsTest, WindowModesReachEveryItem) {
    MyTextItem* text = TDocumentInput::CreateTextItem(window.get(), {0, 0}, QStringLiteral("a"), true);
    MyPixMapItem* pix = TDocumentInput::CreatePixItem(window.get(), {5, 5}, Pixmap(Qt::blue));
    window->SetRotateItemMode(true);
    EXPECT_FALSE(text->IsScaleMode());
    EXPECT_FALSE(pix->IsScaleMode());
    window->SetScaleItemMode(true);
    EXPECT_TRUE(text->IsScaleMode());
    EXPECT_TRUE(pix->IsScaleMode());
}

TEST_F(SceneItemsTest, PastePrecedence) {
    struct Case {
        const char* name;
        bool image;
        QString html;
        QString text;
        int type;  // 0: nothing made
        bool plain;
        QString shown;
    } cases[] = {
        {"image before HTML and text", true, QStringLiteral("<b>h</b>"), QStringLiteral("t"), kPixItemType, false, {}},
        {"HTML before text", false, QStringLiteral("<b>жирный</b>"), QStringLiteral("t"), kTextItemType, false,
         QStringLiteral("жирный")},
        {"text alone", false, {}, QStringLiteral("простой"), kTextItemType, true, QStringLiteral("простой")},
        {"nothing", false, {}, {}, 0, false, {}},
    };
    for (const Case& c : cases) {
        // Deleting an item also takes it off its scene, so each case starts with none.
        for (QGraphicsItem* item : TDocumentInput::SceneItems(window.get())) delete item;
        auto* data = new QMimeData;
        if (c.image) data->setImageData(Pixmap(Qt::green).toImage());
        if (!c.html.isEmpty()) data->setHtml(c.html);
        if (!c.text.isEmpty()) data->setText(c.text);
        // The clipboard takes ownership of the data, hence a new object for each case. The empty
        // one in the last case also clears out what the case before had left there.
        QApplication::clipboard()->setMimeData(data);
        window->pressPoint = QPointF(33, 44);
        window->PasteItem();
        const QList<QGraphicsItem*> items = TDocumentInput::SceneItems(window.get());
        if (c.type == 0) {
            EXPECT_TRUE(items.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(items.size(), 1) << c.name;
        EXPECT_EQ(items[0]->type(), c.type) << c.name;
        EXPECT_EQ(items[0]->pos(), QPointF(33, 44)) << c.name;
        EXPECT_TRUE(items[0]->isSelected()) << c.name;
        if (c.type == kTextItemType) {
            auto* t = static_cast<MyTextItem*>(items[0]);
            EXPECT_EQ(t->IsPlainText(), c.plain) << c.name;
            EXPECT_EQ(t->toPlainText(), c.shown) << c.name;
        }
    }
}

TEST_F(SceneItemsTest, CopyPutsSelectedItemsOnTheClipboard) {
    MyTextItem* plain = TDocumentInput::CreateTextItem(window.get(), {0, 0}, QStringLiteral("простой"), true);
    MyTextItem* html = TDocumentInput::CreateTextItem(window.get(), {0, 0}, QStringLiteral("<i>наклон</i>"), false);
    MyPixMapItem* pix = TDocumentInput::CreatePixItem(window.get(), {0, 0}, Pixmap(QColor(10, 20, 30), 3));
    QClipboard* clipboard = QApplication::clipboard();

    window->scene->clearSelection();
    plain->setSelected(true);
    window->Copy();
    EXPECT_EQ(clipboard->text(), QStringLiteral("простой"));
    EXPECT_FALSE(clipboard->mimeData()->hasHtml());

    window->scene->clearSelection();
    html->setSelected(true);
    window->Copy();
    // Qt wraps the text in a whole HTML document, so only the word itself is looked for.
    EXPECT_TRUE(clipboard->mimeData()->html().contains(QStringLiteral("наклон")));

    window->scene->clearSelection();
    pix->setSelected(true);
    window->Copy();
    EXPECT_EQ(clipboard->image().size(), QSize(3, 3));
    EXPECT_EQ(clipboard->image().pixelColor(1, 1), QColor(10, 20, 30));

    // Several: each copies itself, the last one stays; pasting it makes one more item.
    plain->setSelected(true);
    pix->setSelected(true);
    // Qt promises no order for selectedItems(), so the list is taken just before the copy, with
    // the selection unchanged, and its last entry tells what the clipboard must hold.
    const QList<QGraphicsItem*> selected = window->scene->selectedItems();
    window->Copy();
    if (selected.last() == pix) {
        EXPECT_FALSE(clipboard->image().isNull());
    } else {
        EXPECT_EQ(clipboard->text(), QStringLiteral("простой"));
    }
    window->PasteItem();
    // Each copy replaces the clipboard's contents, so two selected items still give one new item:
    // 3 + 1 = 4.
    EXPECT_EQ(TDocumentInput::SceneItems(window.get()).size(), 4);
}

TEST_F(SceneItemsTest, CutTakesSelectedItemsOffAndDeletesThem) {
    // A QPointer turns null by itself when its object is deleted, so the checks at the end can
    // tell who is gone without touching freed memory.
    QPointer<MyTextItem> text = TDocumentInput::CreateTextItem(window.get(), {0, 0}, QStringLiteral("a"), true);
    QPointer<MyPixMapItem> pix = TDocumentInput::CreatePixItem(window.get(), {0, 0}, Pixmap(Qt::blue));
    QPointer<MyTextItem> kept = TDocumentInput::CreateTextItem(window.get(), {0, 0}, QStringLiteral("b"), true);
    window->scene->clearSelection();
    text->setSelected(true);
    pix->setSelected(true);
    window->Cut_Item();
    EXPECT_EQ(TDocumentInput::SceneItems(window.get()), QList<QGraphicsItem*>{kept.data()});
    FlushDeletes();
    EXPECT_TRUE(text.isNull());
    EXPECT_TRUE(pix.isNull());
    EXPECT_FALSE(kept.isNull());
}

TEST_F(SceneItemsTest, EditorIsReleasedAfterItsCloseHasFinished) {
    MyTextItem* item = TDocumentInput::CreateTextItem(window.get(), {0, 0}, QStringLiteral("старый"), true);
    window->EditTextItem();
    QPointer<TTextEdit> editor = item->Editor();
    ASSERT_FALSE(editor.isNull());
    EXPECT_EQ(editor->size(), QSize(600, 200));
    EXPECT_EQ(editor->Editor()->toPlainText(), QStringLiteral("старый"));
    // The second signal of the close still reaches a live editor's receivers.
    QSignalSpy plain(editor.data(), &TTextEdit::SetParamFontP);
    editor->Editor()->setPlainText(QStringLiteral("новый"));
    editor->close();
    EXPECT_EQ(plain.count(), 1);
    EXPECT_EQ(item->toPlainText(), QStringLiteral("новый"));
    // The item was made as plain text, but closing the editor leaves it marked as formatted, even
    // though only the words were changed.
    EXPECT_FALSE(item->IsPlainText());
    EXPECT_EQ(item->Editor(), nullptr);
    // The item lets go of the editor while close() is still running in it, so the deletion has to
    // wait for the event queue; deleting at once would destroy the object under its own call.
    EXPECT_FALSE(editor.isNull());
    FlushDeletes();
    EXPECT_TRUE(editor.isNull());
}

TEST_F(SceneItemsTest, PictureFromFile) {
    fixtures::ScratchDir dir("sceneitems_pix");
    const QString png = QString::fromStdString(dir.Path()) + "/p.png";
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::yellow);
    ASSERT_TRUE(image.save(png));

    window->pressPoint = QPointF(7, 8);
    // The prompter gives out one name a call: the picture, a file that is not there, and an empty
    // name, which counts as cancelled.
    prompter.names = {png, QString::fromStdString(dir.Path()) + "/missing.png", QString()};
    window->LoadPixFromFile();
    const QList<QGraphicsItem*> items = TDocumentInput::SceneItems(window.get());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->type(), kPixItemType);
    EXPECT_EQ(static_cast<MyPixMapItem*>(items[0])->pixmap().size(), QSize(4, 3));
    EXPECT_EQ(items[0]->pos(), QPointF(7, 8));
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_EQ(prompter.shown[0].title, QStringLiteral("Укажите файл"));

    window->LoadPixFromFile();  // a file that does not open
    EXPECT_EQ(prompter.Texts(TUserPrompter::Icon::Critical), QStringList{QStringLiteral("Файл не открыт")});
    window->LoadPixFromFile();  // cancelled
    EXPECT_EQ(TDocumentInput::SceneItems(window.get()).size(), 1);
}

TEST_F(SceneItemsTest, ZoomScalesAndMovesItemsButNotTheMarker) {
    MyTextItem* text = TDocumentInput::CreateTextItem(window.get(), {100, 60}, QStringLiteral("a"), true);
    auto* marker = new QGraphicsPixmapItem(Pixmap(Qt::red));
    marker->setPos(200, 200);
    window->scene->addItem(marker);
    // The window tells the marker from other picture items by this pointer; doubled like the rest,
    // it would move from (200, 200) to (400, 400).
    window->markerItem = marker;
    // Children move and scale along with their parents, so only top-level items are passed; a
    // child in the list would be scaled twice.
    QList<QGraphicsItem*> top;
    for (QGraphicsItem* item : window->scene->items())
        if (!item->parentItem()) top.append(item);
    window->ScaleItems(2.0, top);
    // Position and transform are both multiplied by the factor: (100, 60) goes to (200, 120), and
    // the item itself grows to twice its size.
    EXPECT_EQ(text->pos(), QPointF(200, 120));
    EXPECT_EQ(text->transform(), QTransform::fromScale(2, 2));
    EXPECT_EQ(marker->pos(), QPointF(200, 200));
    EXPECT_TRUE(marker->transform().isIdentity());
}

}  // namespace test_sceneitems_cases
