// The page's own controls on Qt Quick's items, each in a small window as a user meets it: the
// buttons (pressed by the pointer, the keyboard and a screen reader), the focus ring only for focus
// the keyboard brought, the scroll bar, the field and the toggle's tooltip.

#include "viewrig.h"

#include <QAccessibleActionInterface>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

namespace {

// A small window holding the QML given, written as if in the page's own module.
struct ControlsView
{
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;

    bool load(const QByteArray &qml)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Kestrap.Link\n" + qml,
            QUrl(QStringLiteral("qrc:/qt/qml/Kestrap/Link/ControlsTest.qml")));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!root) {
            qWarning() << component.errors();
            return false;
        }
        root->setParentItem(window.contentItem());
        window.resize(400, 300);
        window.show();
        window.requestActivate();
        return QTest::qWaitForWindowActive(&window);
    }

    QQuickItem *item(const QString &name) const { return itemsNamed(root.get(), name, false).value(0); }
    QPoint centre(QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // The pointer onto the item; the first move into the window only tells it where the pointer is.
    void hover(QQuickItem *item)
    {
        QTest::mouseMove(&window, centre(item) - QPoint(1, 0));
        QTest::mouseMove(&window, centre(item));
    }
};

// Two buttons in a row, the first one of each kind of press.
const QByteArray kTwoButtons = "Item { width: 400; height: 300\n"
                               "  PillButton { objectName: 'first'; x: 20; y: 20; width: 160; text: 'First' }\n"
                               "  PillButton { objectName: 'second'; x: 200; y: 20; width: 160; text: 'Second' }\n"
                               "}";

bool ringShown(QQuickItem *button)
{
    const QList<QQuickItem *> rings = itemsNamed(button, QStringLiteral("focus-ring"), false);
    return rings.size() == 1 && rings.first()->isVisible();
}

} // namespace

class TestControls : public QObject
{
    Q_OBJECT
private slots:
    // Every way a person presses a button, and the ways that must not press it.
    void buttonPresses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("clicks");
        QTest::newRow("click") << "click" << true << 1;
        QTest::newRow("Space") << "Space" << true << 1;
        QTest::newRow("Return") << "Return" << true << 1;
        QTest::newRow("Enter") << "Enter" << true << 1;
        QTest::newRow("screen reader's press") << "accessible" << true << 1;
        QTest::newRow("pressed, let go outside") << "drag out" << true << 0;
        QTest::newRow("right click") << "right click" << true << 0;
        QTest::newRow("click while disabled") << "click" << false << 0;
        QTest::newRow("Tab while disabled passes it by") << "Space" << false << 0;
    }
    void buttonPresses()
    {
        QFETCH(QString, how);
        QFETCH(bool, enabled);
        QFETCH(int, clicks);
        ControlsView view;
        QVERIFY(view.load(kTwoButtons));
        QQuickItem *button = view.item(QStringLiteral("first"));
        QVERIFY(button);
        button->setEnabled(enabled);
        QSignalSpy clicked(button, SIGNAL(clicked()));
        const QPoint at = view.centre(button);
        if (how == QLatin1String("click")) {
            QTest::mouseClick(&view.window, Qt::LeftButton, {}, at);
        } else if (how == QLatin1String("right click")) {
            QTest::mouseClick(&view.window, Qt::RightButton, {}, at);
        } else if (how == QLatin1String("drag out")) {
            QTest::mousePress(&view.window, Qt::LeftButton, {}, at);
            QTest::mouseMove(&view.window, at + QPoint(0, 200));
            QTest::mouseRelease(&view.window, Qt::LeftButton, {}, at + QPoint(0, 200));
        } else if (how == QLatin1String("accessible")) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
            QVERIFY(iface && iface->actionInterface());
            iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            QTest::keyClick(&view.window, Qt::Key_Tab);
            QCOMPARE(button->hasActiveFocus(), enabled);
            const Qt::Key key = how == QLatin1String("Space") ? Qt::Key_Space
                : how == QLatin1String("Return")              ? Qt::Key_Return
                                                              : Qt::Key_Enter;
            QTest::keyClick(&view.window, key);
        }
        QCOMPARE(clicked.count(), clicks);
    }

    // Space presses on its release, as desktop buttons do: the button looks pressed while the key
    // is held, and a held key's repeats press it no more than once.
    void spacePressesOnRelease()
    {
        ControlsView view;
        QVERIFY(view.load(kTwoButtons));
        QQuickItem *button = view.item(QStringLiteral("first"));
        QSignalSpy clicked(button, SIGNAL(clicked()));
        QTest::keyClick(&view.window, Qt::Key_Tab);
        QVERIFY(button->hasActiveFocus());
        QTest::keyPress(&view.window, Qt::Key_Space);
        QVERIFY(button->property("pressed").toBool());
        QCOMPARE(clicked.count(), 0);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QCoreApplication::sendEvent(&view.window, &repeat);
        QCOMPARE(clicked.count(), 0);
        QTest::keyRelease(&view.window, Qt::Key_Space);
        QVERIFY(!button->property("pressed").toBool());
        QCOMPARE(clicked.count(), 1);
        // Held down by the pointer: pressed while on the button.
        QTest::mousePress(&view.window, Qt::LeftButton, {}, view.centre(button));
        QVERIFY(button->property("pressed").toBool());
        QTest::mouseRelease(&view.window, Qt::LeftButton, {}, view.centre(button));
        QVERIFY(!button->property("pressed").toBool());
        QCOMPARE(clicked.count(), 2);
    }

    // The ring shows where the keyboard brought the focus, not where a click put it; a click on a
    // button the keyboard is on keeps the ring (no new focus came).
    void focusRingOnlyFromTheKeyboard_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ring");
        QTest::newRow("Tab") << "Tab" << true;
        QTest::newRow("Backtab") << "Backtab" << true;
        QTest::newRow("click") << "click" << false;
        QTest::newRow("Tab, then a click on it") << "Tab click" << true;
        QTest::newRow("Tab to the other, click back") << "Tab Tab click" << false;
        QTest::newRow("given with the Tab reason") << "forced Tab" << true;
        QTest::newRow("given with the mouse reason") << "forced mouse" << false;
    }
    void focusRingOnlyFromTheKeyboard()
    {
        QFETCH(QString, how);
        QFETCH(bool, ring);
        ControlsView view;
        QVERIFY(view.load(kTwoButtons));
        QQuickItem *first = view.item(QStringLiteral("first"));
        QQuickItem *second = view.item(QStringLiteral("second"));
        for (const QString &step : how.split(QLatin1Char(' '))) {
            if (step == QLatin1String("Tab"))
                QTest::keyClick(&view.window, Qt::Key_Tab);
            else if (step == QLatin1String("Backtab"))
                QTest::keyClick(&view.window, Qt::Key_Backtab);
            else if (step == QLatin1String("click"))
                QTest::mouseClick(&view.window, Qt::LeftButton, {}, view.centre(first));
            else if (step == QLatin1String("forced"))
                continue;
            else if (step == QLatin1String("mouse"))
                first->forceActiveFocus(Qt::MouseFocusReason);
        }
        if (how == QLatin1String("forced Tab"))
            first->forceActiveFocus(Qt::TabFocusReason);
        // Backtab from nowhere wraps to the last button: look at that one.
        QQuickItem *button = how == QLatin1String("Backtab") ? second : first;
        QVERIFY(button->hasActiveFocus());
        QCOMPARE(button->property("visualFocus").toBool(), ring);
        QCOMPARE(ringShown(button), ring);
        QVERIFY(!ringShown(button == first ? second : first));
    }

    // Under the pointer while enabled; a disabled button is not hovered.
    void hovered()
    {
        ControlsView view;
        QVERIFY(view.load(kTwoButtons));
        QQuickItem *first = view.item(QStringLiteral("first"));
        QQuickItem *second = view.item(QStringLiteral("second"));
        view.hover(first);
        QTRY_VERIFY(first->property("hovered").toBool());
        QVERIFY(!second->property("hovered").toBool());
        first->setEnabled(false);
        QVERIFY(!first->property("hovered").toBool());
        view.hover(second);
        QTRY_VERIFY(second->property("hovered").toBool());
    }

    // The bar shows what part of the content is in view, and scrolls it: a drag of the handle
    // moves the content by as much of it as the drag is of the bar; a press beside the handle
    // brings the handle's middle there. Only drawn while the content is taller than the view.
    void scrollBar_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<qreal>("from");
        QTest::addColumn<qreal>("pressAt"); // on the bar, from its top
        QTest::addColumn<qreal>("dragBy");
        QTest::addColumn<qreal>("contentY");
        QTest::newRow("press below the handle") << "press" << 0.0 << 80.0 << 0.0 << 750.0;
        QTest::newRow("press above the handle") << "press" << 500.0 << 2.0 << 0.0 << 0.0;
        QTest::newRow("press past the end") << "press" << 0.0 << 99.0 << 0.0 << 900.0;
        QTest::newRow("drag the handle down") << "drag" << 0.0 << 5.0 << 10.0 << 100.0;
        QTest::newRow("drag the handle up") << "drag" << 500.0 << 55.0 << -20.0 << 300.0;
        QTest::newRow("drag past the top") << "drag" << 200.0 << 25.0 << -60.0 << 0.0;
    }
    void scrollBar()
    {
        QFETCH(QString, how);
        QFETCH(qreal, from);
        QFETCH(qreal, pressAt);
        QFETCH(qreal, dragBy);
        QFETCH(qreal, contentY);
        ControlsView view;
        QVERIFY(view.load("Item { width: 400; height: 300\n"
                          "  Flickable { id: f; objectName: 'flick'; x: 100; y: 50; width: 100; height: 100\n"
                          "    contentHeight: 1000; boundsBehavior: Flickable.StopAtBounds }\n"
                          "  ThinScrollBar { objectName: 'bar'; flickable: f }\n"
                          "}"));
        QQuickItem *flick = view.item(QStringLiteral("flick"));
        QQuickItem *bar = view.item(QStringLiteral("bar"));
        QQuickItem *handle = view.item(QStringLiteral("scroll-handle"));
        QVERIFY(flick && bar && handle);
        QVERIFY(bar->isVisible());
        // Along the flickable's right edge, 6 pixels wide, the handle a tenth of it.
        QCOMPARE(bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height())), QRectF(194, 50, 6, 100));
        QCOMPARE(handle->height(), 10.0);
        flick->setProperty("contentY", from);
        QCOMPARE(handle->y(), from / 10);
        const QPoint at = bar->mapToScene(QPointF(3, pressAt)).toPoint();
        QTest::mousePress(&view.window, Qt::LeftButton, {}, at);
        if (how == QLatin1String("drag")) {
            QTest::mouseMove(&view.window, at + QPoint(0, int(dragBy / 2)));
            QTest::mouseMove(&view.window, at + QPoint(0, int(dragBy)));
        }
        QTest::mouseRelease(&view.window, Qt::LeftButton, {}, at + QPoint(0, int(dragBy)));
        QCOMPARE(flick->property("contentY").toReal(), contentY);
        QCOMPARE(handle->y(), contentY / 10);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::ScrollBar);

        // Content that fits: no bar.
        flick->setProperty("contentHeight", 100);
        QVERIFY(!bar->isVisible());
        flick->setProperty("contentHeight", 101);
        QVERIFY(bar->isVisible());
    }

    // A long view keeps the handle as tall as the bar is wide, and its end at the bar's end.
    void scrollBarHandleHasAMinimumSize()
    {
        ControlsView view;
        QVERIFY(view.load("Item { width: 400; height: 300\n"
                          "  Flickable { id: f; objectName: 'flick'; width: 100; height: 120; contentHeight: 100000 }\n"
                          "  ThinScrollBar { objectName: 'bar'; flickable: f }\n"
                          "}"));
        QQuickItem *flick = view.item(QStringLiteral("flick"));
        QQuickItem *handle = view.item(QStringLiteral("scroll-handle"));
        QCOMPARE(handle->height(), 6.0);
        flick->setProperty("contentY", 100000 - 120);
        QCOMPARE(handle->y() + handle->height(), 120.0);
    }

    // The field: its label is its name, the hint shows while it is empty, typing reports each
    // edit, Return accepts, and it takes no more than its maximum; a password shows no letters.
    void field()
    {
        ControlsView view;
        QVERIFY(view.load("Item { width: 400; height: 300\n"
                          "  property var edits: []\n"
                          "  property int accepts: 0\n"
                          "  Field { x: 20; y: 20; width: 300; label: 'Code'; inputName: 'code'\n"
                          "    placeholder: 'e.g. 1234'; maximumLength: 4; echoMode: TextInput.Password\n"
                          "    onEdited: (text) => parent.edits = parent.edits.concat([text])\n"
                          "    onAccepted: parent.accepts++ }\n"
                          "}"));
        QQuickItem *input = view.item(QStringLiteral("code"));
        QVERIFY(input);
        QCOMPARE(ViewRig::accessibleName(input), QStringLiteral("Code"));
        QCOMPARE(input->property("placeholderText").toString(), QStringLiteral("e.g. 1234"));
        QQuickItem *hint = nullptr;
        for (QQuickItem *child : input->childItems())
            if (child->property("text").toString() == QLatin1String("e.g. 1234"))
                hint = child;
        QVERIFY(hint && hint->isVisible());
        QTest::keyClick(&view.window, Qt::Key_Tab);
        QVERIFY(input->hasActiveFocus());
        QVERIFY(input->property("visualFocus").toBool());
        QVERIFY(ringShown(input));
        for (const char key : {'1', '2', '3', '4', '5'})
            QTest::keyClick(&view.window, key);
        QCOMPARE(input->property("text").toString(), QStringLiteral("1234"));
        QVERIFY(!input->property("displayText").toString().contains(QLatin1Char('1')));
        QVERIFY(!hint->isVisible());
        QCOMPARE(view.root->property("edits").toStringList(), (QStringList{"1", "12", "123", "1234"}));
        QTest::keyClick(&view.window, Qt::Key_Return);
        QCOMPARE(view.root->property("accepts").toInt(), 1);
    }

    // The hint over a toggle: half a second after the pointer came to rest on it, in a box just
    // above it (kept inside the window), gone when the pointer leaves.
    void hoverTip_data()
    {
        QTest::addColumn<qreal>("x");
        QTest::newRow("in the middle") << 180.0;
        QTest::newRow("at the window's right edge") << 340.0;
    }
    void hoverTip()
    {
        QFETCH(qreal, x);
        ControlsView view;
        QVERIFY(view.load("Item { width: 400; height: 300\n"
                          "  PillButton { id: b; objectName: 'toggle'; x: "
            + QByteArray::number(x)
            + "; y: 200; width: 60; text: 'On'\n"
              "    HoverTip { text: 'Scrolls to the newest line'; hovered: b.hovered } }\n"
              "  PillButton { objectName: 'other'; x: 20; y: 20; text: 'Other' }\n"
              "}"));
        QQuickItem *toggle = view.item(QStringLiteral("toggle"));
        QQuickItem *tip = view.item(QStringLiteral("hover-tip"));
        QVERIFY(toggle && tip);
        view.hover(toggle);
        QTRY_VERIFY(toggle->property("hovered").toBool());
        QVERIFY(!tip->isVisible());
        QTRY_VERIFY(tip->isVisible());
        QCOMPARE(ViewRig::accessibleName(tip), QStringLiteral("Scrolls to the newest line"));
        const QRectF box = tip->mapRectToScene(QRectF(0, 0, tip->width(), tip->height()));
        const QRectF button = toggle->mapRectToScene(QRectF(0, 0, toggle->width(), toggle->height()));
        QCOMPARE(box.bottom(), button.top() - 3);
        QVERIFY(box.width() > button.width());
        if (button.center().x() + box.width() / 2 <= view.window.width() - 6)
            QCOMPARE(box.center().x(), button.center().x());
        else
            QCOMPARE(box.right(), view.window.width() - 6.0);
        view.hover(view.item(QStringLiteral("other")));
        QTRY_VERIFY(!toggle->property("hovered").toBool());
        QVERIFY(!tip->isVisible());
    }
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
