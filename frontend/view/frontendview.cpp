#include "view/frontendview.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcView, "kestrap.view")

// Carries the controller from attach() to the engine's first use of the singleton.
class AttachedController : public QObject
{
    Q_OBJECT
public:
    AttachedController(LinkController *controller, Updater *updater, QObject *parent)
        : QObject(parent)
        , controller(controller)
        , updater(updater)
    {
    }
    QPointer<LinkController> controller;
    QPointer<Updater> updater;
};

} // namespace

FrontEndView::FrontEndView(LinkController *controller, Updater *updater)
    : m_controller(controller)
    , m_updater(updater)
{
}

void FrontEndView::attach(QQmlEngine *engine, LinkController *controller, Updater *updater)
{
    // The singleton may already hold the first one, and the view must never see its controller change.
    if (engine->findChild<AttachedController *>(QString(), Qt::FindDirectChildrenOnly)) {
        qCWarning(lcView) << "a controller was already attached to this engine; keeping the first";
        return;
    }
    new AttachedController(controller, updater, engine);
}

FrontEndView *FrontEndView::create(QQmlEngine *engine, QJSEngine *)
{
    const auto *attached = engine->findChild<AttachedController *>(QString(), Qt::FindDirectChildrenOnly);
    if (!attached)
        qCWarning(lcView) << "the page loaded without a front end; it stays on its first screen";
    // The engine owns what it gets here: one per engine, gone with it.
    return attached ? new FrontEndView(attached->controller, attached->updater) : new FrontEndView(nullptr, nullptr);
}

LinkController *FrontEndView::attachedController(QQmlEngine *engine)
{
    const auto *attached = engine->findChild<AttachedController *>(QString(), Qt::FindDirectChildrenOnly);
    return attached ? attached->controller.data() : nullptr;
}

#include "frontendview.moc"
