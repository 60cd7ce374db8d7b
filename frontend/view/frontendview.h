#pragma once

#include "controller/activitylog.h"
#include "controller/linkcontroller.h"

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

// The view's one way to the front end: a singleton per engine whose controller is handed to that
// engine before the page loads and never changes afterwards. Each engine gets its own, so a test
// can load pages for several front ends one after another.
class FrontEndView : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FrontEnd)
    QML_SINGLETON
    Q_PROPERTY(LinkController *controller READ controller CONSTANT)
public:
    // Must run before the engine loads anything from the module.
    static void attach(QQmlEngine *engine, LinkController *controller);

    static FrontEndView *create(QQmlEngine *engine, QJSEngine *);

    LinkController *controller() const { return m_controller; }

private:
    explicit FrontEndView(LinkController *controller);
    QPointer<LinkController> m_controller;
};
