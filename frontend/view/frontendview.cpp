#include "view/frontendview.h"

#include "view/logging.h"

#include <QImageReader>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickImageProvider>
#include <QQuickWindow>

namespace {

// Carries the controller from attach() to the engine's first use of the singleton.
class AttachedController : public QObject
{
    Q_OBJECT
public:
    AttachedController(LinkController *controller, Updater *updater, ViewSwitches *switches, QObject *parent)
        : QObject(parent)
        , controller(controller)
        , updater(updater)
        , switches(switches)
    {
    }
    QPointer<LinkController> controller;
    QPointer<Updater> updater;
    QPointer<ViewSwitches> switches;
};

// The program's own icons for the page ("image://icons/32x32.png"), read as the PNGs they are. An
// Image given the resource itself lets a reader guess its format, asking every image-format plugin
// first (SVG, JPEG, GIF, ...) and keeping each loaded, with its libraries, for the life of the
// process.
class IconProvider : public QQuickImageProvider
{
public:
    IconProvider()
        : QQuickImageProvider(QQmlImageProviderBase::Image)
    {
    }

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        QImageReader reader(QStringLiteral(":/icons/") + id, "png");
        reader.setAutoDetectImageFormat(false);
        if (requestedSize.isValid())
            reader.setScaledSize(requestedSize);
        const QImage image = reader.read();
        if (image.isNull())
            qCWarning(lcView).noquote() << "no icon" << id << "in the program:" << reader.errorString();
        if (size)
            *size = image.size();
        return image;
    }
};

} // namespace

FrontEndView::FrontEndView(LinkController *controller, Updater *updater, ViewSwitches *switches)
    : m_controller(controller)
    , m_updater(updater)
    , m_switches(switches ? switches : new ViewSwitches(this))
{
}

void FrontEndView::attach(QQmlEngine *engine, LinkController *controller, Updater *updater, ViewSwitches *switches)
{
    // The singleton may already hold the first one, and the view must never see its controller change.
    if (engine->findChild<AttachedController *>(QString(), Qt::FindDirectChildrenOnly)) {
        qCWarning(lcView) << "a controller was already attached to this engine; keeping the first";
        return;
    }
    new AttachedController(controller, updater, switches, engine);
    engine->addImageProvider(QStringLiteral("icons"), new IconProvider);
    // The page's window tells the controller whenever the user gets to see it again: shown from
    // the tray, or brought to the front from behind OBS or from the task bar.
    if (auto *app = qobject_cast<QQmlApplicationEngine *>(engine); app && controller) {
        QObject::connect(app, &QQmlApplicationEngine::objectCreated, controller, [controller](QObject *object) {
            auto *window = qobject_cast<QQuickWindow *>(object);
            if (!window)
                return;
            QObject::connect(window, &QWindow::visibleChanged, controller, [controller](bool visible) {
                if (visible)
                    controller->windowShown();
            });
            QObject::connect(window, &QWindow::activeChanged, controller, [controller, window] {
                if (window->isActive())
                    controller->windowShown();
            });
        });
    }
}

FrontEndView *FrontEndView::create(QQmlEngine *engine, QJSEngine *)
{
    const auto *attached = engine->findChild<AttachedController *>(QString(), Qt::FindDirectChildrenOnly);
    if (!attached)
        qCWarning(lcView) << "the page loaded without a front end; it stays on its first screen";
    // The engine owns what it gets here: one per engine, gone with it.
    return attached ? new FrontEndView(attached->controller, attached->updater, attached->switches)
                    : new FrontEndView(nullptr, nullptr, nullptr);
}

LinkController *FrontEndView::attachedController(QQmlEngine *engine)
{
    const auto *attached = engine->findChild<AttachedController *>(QString(), Qt::FindDirectChildrenOnly);
    return attached ? attached->controller.data() : nullptr;
}

#include "frontendview.moc"
