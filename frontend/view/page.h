#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include "shell.h"

struct HostServices;

// The view's way to the front end: one singleton holding the shell facade and the front end's
// objects, created by the host's page factory before the page is loaded.
class Page : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Shell *shell READ shell CONSTANT)
    Q_PROPERTY(QObject *controller READ controller CONSTANT)
public:
    static Page *create(QQmlEngine *, QJSEngine *);
    static Page *instance();

    Shell *shell() const { return m_shell; }
    QObject *controller() const { return m_controller; }

    // Makes the page's objects known before the page loads; the host's page factory calls it.
    static void install(Shell *shell, QObject *controller);

private:
    explicit Page(QObject *parent = nullptr);
    QPointer<Shell> m_shell;
    QPointer<QObject> m_controller;
};

// The page factory of the shipped program: creates the front end and installs it.
void loadFrontEnd(HostServices &services);
