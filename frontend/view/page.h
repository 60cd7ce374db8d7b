#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include "controller/linkcontroller.h"
#include "controller/updater.h"
#include "host/shell.h"

struct HostServices;

// The view's way to the front end: one singleton holding the shell facade and the front end's
// controller, filled by the host's page factory before the page is loaded.
class Page : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Shell *shell READ shell CONSTANT)
    Q_PROPERTY(LinkController *controller READ controller CONSTANT)
    Q_PROPERTY(Updater *updater READ updater CONSTANT)
public:
    static Page *create(QQmlEngine *, QJSEngine *);
    static Page *instance();

    Shell *shell() const { return m_shell; }
    LinkController *controller() const { return m_controller; }
    Updater *updater() const { return m_updater; }

    // Makes the page's objects known before the page loads; the host's page factory calls it.
    static void install(Shell *shell, LinkController *controller);
    static void installUpdater(Updater *updater);

private:
    explicit Page(QObject *parent = nullptr);
    QPointer<Shell> m_shell;
    QPointer<LinkController> m_controller;
    QPointer<Updater> m_updater;
};

// Registers the embedded Geist faces (when the build found them); the system font serves otherwise.
void loadViewFonts();

// The page factory of the shipped program: loads the embedded font, creates the front end (it
// lives as long as the engine that shows it), installs it and starts it.
void loadFrontEnd(HostServices &services);
