#pragma once

// The real page on a real front end: LinkRig's fakes and controller, handed to the engine as the
// shipped page factory hands it, and Main.qml loaded offscreen. Items are found by their
// objectName (the stylesheet class of the role they play); helpers read what a user would see.

#include "linkrig.h"
#include "view/frontendview.h"
#include "view/page.h"

#include <QAccessible>
#include <QMetaEnum>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// Every item with that objectName in the tree below root (root included), in tree order;
// `visibleOnly` keeps those a user can see. The visual tree is walked: Repeater-made items have no
// QObject parent in it.
inline QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name, bool visibleOnly = true)
{
    QList<QQuickItem *> out;
    const auto collect = [&](const auto &self, QQuickItem *item) -> void {
        if (item->objectName() == name && (!visibleOnly || item->isVisible()))
            out << item;
        for (QQuickItem *child : item->childItems())
            self(self, child);
    };
    collect(collect, root);
    return out;
}

// A button of the page (a push button or a toggle), as a screen reader knows it: by the role its
// kind declares. Its label is its contentItem.
inline bool isButton(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface && (iface->role() == QAccessible::Button || iface->role() == QAccessible::CheckBox)
        && item->property("contentItem").value<QQuickItem *>();
}

// A left click in the middle of the item, as the window's user would make it.
inline void clickCentre(QQuickWindow *window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

struct ViewRig : LinkRig
{
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    // The update logic the page shows, when set before load(); none otherwise.
    Updater *updater = nullptr;

    // Builds the front end (not started) and loads the page at the given size.
    void load(QSize size = {560, 1400})
    {
        if (!frontEnd)
            make();
        engine = std::make_unique<QQmlApplicationEngine>();
        FrontEndView::attach(engine.get(), c, updater);
        engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Kestrap/Link/Main.qml")));
        QVERIFY(!engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QVERIFY(window);
        window->resize(size);
        shell->setWindowHider([w = window] { w->hide(); });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    // The view's own switches (steps and setup-code form open, auto-scroll, scroll positions).
    QObject *switches() const { return window->property("switches").value<QObject *>(); }

    // The page goes before the front end it shows.
    ~ViewRig() { engine.reset(); }

    // Every item with that objectName on the page, in tree order.
    QList<QQuickItem *> all(const QString &name, bool visibleOnly = true) const
    {
        return itemsNamed(window->contentItem(), name, visibleOnly);
    }

    // The one visible item with that objectName, or null.
    QQuickItem *item(const QString &name) const
    {
        const auto items = all(name);
        return items.size() == 1 ? items.first() : nullptr;
    }

    bool shows(const QString &name) const { return !all(name).isEmpty(); }

    static QString text(const QObject *item) { return item ? item->property("text").toString() : QString(); }

    // The texts of the visible items with that objectName.
    QStringList texts(const QString &name) const
    {
        QStringList out;
        for (QQuickItem *i : all(name))
            out << text(i);
        return out;
    }

    // The visible button reading that text (buttons of one class share the objectName).
    QQuickItem *button(const QString &label) const
    {
        for (const char *cls : {"btn-primary", "btn-secondary", "btn-danger", "signin-help-btn", "setup-code-toggle",
                 "guide-toggle", "obs-retry", "autoscroll-toggle", "update-check-link"}) {
            for (QQuickItem *i : all(QString::fromLatin1(cls)))
                if (text(i) == label)
                    return i;
        }
        return nullptr;
    }

    QStringList buttonLabels() const
    {
        QStringList out;
        for (const char *cls : {"btn-primary", "btn-secondary", "btn-danger", "signin-help-btn", "setup-code-toggle",
                 "guide-toggle", "obs-retry", "autoscroll-toggle", "update-check-link"})
            out << texts(QString::fromLatin1(cls));
        return out;
    }

    void click(QQuickItem *target) const
    {
        QVERIFY(target);
        QVERIFY(target->isVisible());
        clickCentre(window, target);
    }

    // Types into whatever has keyboard focus.
    void type(const QString &text) const
    {
        for (const QChar ch : text)
            QTest::keyClick(window, ch.toLatin1());
    }

    // Gives the window keyboard focus (the offscreen platform activates on request).
    void activate() const
    {
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // The screen the view is told about, as its lower-case name ("loading", "obs", ...).
    QString screenName() const
    {
        const int value = c->property("screen").toInt();
        return QString::fromLatin1(QMetaEnum::fromType<LinkController::Screen>().valueToKey(value)).toLower();
    }

    // The wizard dots as "1" (active) and "0".
    QString dots() const
    {
        QString out;
        for (QQuickItem *d : all(QStringLiteral("wizard-step-dot")))
            out += d->property("active").toBool() ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    }

    static QColor colour(const QObject *item) { return item->property("color").value<QColor>(); }

    static QString accessibleName(QQuickItem *item)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        return iface ? iface->text(QAccessible::Name) : QString();
    }
};
