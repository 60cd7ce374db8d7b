#pragma once

#include "controller/activitylog.h"
#include "controller/linkcontroller.h"
#include "controller/updater.h"
#include "relay/relaycard.h"
#include "view/viewswitches.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

// The controller's types as the view names them. They live in the controller's library, which
// knows nothing of QML modules, so the view's module registers them.
struct LinkControllerForeign
{
    Q_GADGET
    QML_FOREIGN(LinkController)
    QML_NAMED_ELEMENT(LinkController)
    QML_UNCREATABLE("The link controller belongs to the front end.")
};

struct ActivityLogForeign
{
    Q_GADGET
    QML_FOREIGN(ActivityLog)
    QML_NAMED_ELEMENT(ActivityLog)
    QML_UNCREATABLE("The activity log belongs to the link controller.")
};

// The kinds of activity-log entries, compared by the log box (Activity.Success, ...).
namespace ActivityForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(Activity)
QML_NAMED_ELEMENT(Activity)
} // namespace ActivityForeign

struct UpdaterForeign
{
    Q_GADGET
    QML_FOREIGN(Updater)
    QML_NAMED_ELEMENT(Updater)
    QML_UNCREATABLE("The update logic belongs to the front end.")
};

// Named apart from the card's QML file (RelayCard.qml), which draws it.
struct RelayCardForeign
{
    Q_GADGET
    QML_FOREIGN(RelayCard)
    QML_NAMED_ELEMENT(RelayCardLogic)
    QML_UNCREATABLE("The relay card's logic belongs to the link controller.")
};

// The view's one way to the front end: a singleton per engine whose controller is handed to that
// engine before the page loads and never changes afterwards. Each engine gets its own, so a test
// can load pages for several front ends one after another.
class FrontEndView : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FrontEnd)
    QML_SINGLETON
    Q_PROPERTY(LinkController *controller READ controller CONSTANT)
    // Null where the front end has no update logic (some tests); the banner and the check link
    // then stay hidden.
    Q_PROPERTY(Updater *updater READ updater CONSTANT)
    // The view's own state, kept across hides and rebuilds of the window.
    Q_PROPERTY(ViewSwitches *switches READ switches CONSTANT)
public:
    // Must run before the engine loads anything from the module. The window an application
    // engine creates then tells the controller whenever it is shown or brought to the front.
    // `switches` must outlive the engine; without it the engine's page keeps its own.
    static void attach(
        QQmlEngine *engine, LinkController *controller, Updater *updater = nullptr, ViewSwitches *switches = nullptr);

    static FrontEndView *create(QQmlEngine *engine, QJSEngine *);
    // What attach() handed to this engine; null before.
    static LinkController *attachedController(QQmlEngine *engine);

    LinkController *controller() const { return m_controller; }
    Updater *updater() const { return m_updater; }
    ViewSwitches *switches() const { return m_switches; }

private:
    FrontEndView(LinkController *controller, Updater *updater, ViewSwitches *switches);
    QPointer<LinkController> m_controller;
    QPointer<Updater> m_updater;
    QPointer<ViewSwitches> m_switches;
};
