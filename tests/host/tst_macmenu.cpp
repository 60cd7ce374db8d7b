// The standard application menu bar of macOS: its menus, items, shortcuts and roles, and what
// each item does to the window and to the focused text field.
#include "host/desktop/macmenu.h"

#include "host/desktop/autostart.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Any role other than these four is written as "other", so a change of role shows up in the
// described menu.
QString roleName(QAction::MenuRole role)
{
    switch (role) {
    case QAction::AboutRole:
        return QStringLiteral("about");
    case QAction::QuitRole:
        return QStringLiteral("quit");
    case QAction::NoRole:
        return QStringLiteral("none");
    case QAction::ApplicationSpecificRole:
        return QStringLiteral("application");
    default:
        return QStringLiteral("other");
    }
}

// "Menu: Item [shortcut] (role)", one line per item, "Menu: -" for a separator.
QStringList describe(QMenuBar *bar)
{
    QStringList lines;
    const auto menus = bar->actions();
    for (QAction *menuAction : menus) {
        QMenu *menu = menuAction->menu();
        const auto items = menu->actions();
        for (QAction *item : items) {
            if (item->isSeparator()) {
                lines << menu->title() + QStringLiteral(": -");
                continue;
            }
            lines << QStringLiteral("%1: %2 [%3] (%4)")
                         .arg(menu->title(), item->text(), item->shortcut().toString(QKeySequence::PortableText),
                             roleName(item->menuRole()));
        }
    }
    return lines;
}

// Searches every menu in order and returns the first action with exactly this text, or nullptr
// when none has it.
QAction *item(const MacMenuBar &bar, const QString &text)
{
    const auto menus = bar.menuBar()->actions();
    for (QAction *menuAction : menus) {
        const auto items = menuAction->menu()->actions();
        for (QAction *action : items) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

// The host's rule for a close request: hide the window and refuse the close.
class CloseHides : public QObject
{
public:
    // Counts the close events this filter has seen.
    int requests = 0;

protected:
    // Ignoring the event and returning true both refuse the close and keep the event away from the
    // window; the window is hidden instead.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            ++requests;
            event->ignore();
            static_cast<QWindow *>(watched)->hide();
            return true;
        }
        return false;
    }
};

} // namespace

class TestMacMenu : public QObject
{
    Q_OBJECT

private slots:
    // An empty [] means the item has no shortcut. Menus come in bar order: the application menu,
    // then File, Edit and Window.
    void itemsShortcutsAndRoles()
    {
        const MacMenuBar bar(QStringLiteral("Kestrap Link"), QStringLiteral("0.5.0"));
        // Ctrl is the Command key on macOS. About and Quit move into the application menu by
        // their roles; nothing else may be guessed into it from its text.
        QCOMPARE(describe(bar.menuBar()),
            (QStringList{
                "Kestrap Link: About Kestrap Link [] (about)",
                "Kestrap Link: Quit Kestrap Link [Ctrl+Q] (quit)",
                "File: Close Window [Ctrl+W] (none)",
                "Edit: Undo [Ctrl+Z] (none)",
                "Edit: Redo [Ctrl+Shift+Z] (none)",
                "Edit: -",
                "Edit: Cut [Ctrl+X] (none)",
                "Edit: Copy [Ctrl+C] (none)",
                "Edit: Paste [Ctrl+V] (none)",
                "Edit: Select All [Ctrl+A] (none)",
                "Window: Minimize [Ctrl+M] (none)",
                "Window: Zoom [] (none)",
                "Window: -",
                "Window: Bring All to Front [] (none)",
            }));
    }

    // The tray's switch for starting at login, also in the application menu under About.
    void startAtLoginInTheApplicationMenu()
    {
        // The autostart entry lives in the temporary folder, so switching it on writes there and
        // not among the account's real login items.
        QTemporaryDir dir;
        const QString entry = dir.filePath(QStringLiteral("autostart/com.kestrap.link.desktop"));
        DesktopAutostart autostart(entry, QStringLiteral("/opt/k/kestrap-link"), QStringLiteral("Kestrap Link"),
            QStringLiteral("com.kestrap.link"));
        const MacMenuBar bar(QStringLiteral("Kestrap Link"), QStringLiteral("0.5.0"), &autostart);
        // Only the application menu is compared. The switch sits between About and Quit with
        // ApplicationSpecificRole, so it stays in that menu.
        QCOMPARE(describe(bar.menuBar()).mid(0, 3),
            (QStringList{
                "Kestrap Link: About Kestrap Link [] (about)",
                "Kestrap Link: Start at login [] (application)",
                "Kestrap Link: Quit Kestrap Link [Ctrl+Q] (quit)",
            }));
        QAction *switchItem = item(bar, QStringLiteral("Start at login"));
        QVERIFY(switchItem->isCheckable());
        QVERIFY(!switchItem->isChecked());
        // Triggering the item switches autostart on, which writes the entry file and checks the
        // mark.
        switchItem->trigger();
        QVERIFY(QFileInfo::exists(entry));
        QVERIFY(switchItem->isChecked());

        // Switched off elsewhere: the mark follows when the menu opens.
        QVERIFY(autostart.setEnabled(false).ok);
        QVERIFY(switchItem->isChecked());
        emit bar.menuBar()->actions().first()->menu()->aboutToShow();
        QVERIFY(!switchItem->isChecked());
    }

    void shownOnlyOnMacOS()
    {
        // With a default AppConfig the bar exists only on macOS; elsewhere the result is empty.
        const auto bar = MacMenuBar::createForPlatform(AppConfig());
#ifdef Q_OS_MACOS
        QVERIFY(bar);
#else
        QVERIFY(!bar);
#endif
    }

    void aboutNamesTheProgram()
    {
        MacMenuBar bar(QStringLiteral("Kestrap Link"), QStringLiteral("0.5.0"));
        int shown = 0;
        // The About item calls the handler set here, so the test counts calls without a dialog
        // opening.
        bar.setAboutHandler([&shown] { ++shown; });
        item(bar, QStringLiteral("About Kestrap Link"))->trigger();
        QCOMPARE(shown, 1);
    }

    void windowItemsActOnTheFocusedWindow()
    {
        MacMenuBar bar(QStringLiteral("Kestrap Link"), QStringLiteral("0.5.0"));
        QWindow window;
        CloseHides rule;
        window.installEventFilter(&rule);
        window.resize(460, 720);
        window.show();
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Zoom switches the maximized state on, and a second trigger switches it off again.
        item(bar, QStringLiteral("Zoom"))->trigger();
        QVERIFY(window.windowStates() & Qt::WindowMaximized);
        item(bar, QStringLiteral("Zoom"))->trigger();
        QVERIFY(!(window.windowStates() & Qt::WindowMaximized));

        // Close Window is a close request, which the host answers by hiding.
        item(bar, QStringLiteral("Close Window"))->trigger();
        QCOMPARE(rule.requests, 1);
        QVERIFY(!window.isVisible());

        // A hidden window stays hidden when everything else comes to the front.
        item(bar, QStringLiteral("Bring All to Front"))->trigger();
        QVERIFY(!window.isVisible());

        window.show();
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Minimizing keeps the window visible in Qt's sense; it only changes the window state.
        item(bar, QStringLiteral("Minimize"))->trigger();
        QVERIFY(window.windowStates() & Qt::WindowMinimized);
        QVERIFY(window.isVisible());
    }

    void editItemsActOnTheFocusedField()
    {
        MacMenuBar bar(QStringLiteral("Kestrap Link"), QStringLiteral("0.5.0"));
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // Two text fields in one window, the first already filled, so edits in the second can be
        // checked without touching the first.
        component.setData("import QtQuick\n"
                          "Window {\n"
                          "    width: 460; height: 720; visible: true\n"
                          "    TextInput { objectName: \"password\"; width: 200; height: 30; text: \"hunter2\" }\n"
                          "    TextInput { objectName: \"code\"; y: 40; width: 200; height: 30 }\n"
                          "}\n",
            QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *password = window->findChild<QQuickItem *>(QStringLiteral("password"));
        auto *code = window->findChild<QQuickItem *>(QStringLiteral("code"));
        QVERIFY(password && code);
        // The clipboard is emptied first, so the copied text can only have come from the Copy
        // item.
        QGuiApplication::clipboard()->clear();

        password->forceActiveFocus();
        item(bar, QStringLiteral("Select All"))->trigger();
        QCOMPARE(password->property("selectedText").toString(), QStringLiteral("hunter2"));
        item(bar, QStringLiteral("Copy"))->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("hunter2"));

        code->forceActiveFocus();
        item(bar, QStringLiteral("Paste"))->trigger();
        QCOMPARE(code->property("text").toString(), QStringLiteral("hunter2"));
        // Undo removes the pasted text, and Redo puts it back.
        item(bar, QStringLiteral("Undo"))->trigger();
        QCOMPARE(code->property("text").toString(), QString());
        item(bar, QStringLiteral("Redo"))->trigger();
        QCOMPARE(code->property("text").toString(), QStringLiteral("hunter2"));

        item(bar, QStringLiteral("Select All"))->trigger();
        // The clipboard is emptied again, so its text afterwards proves that Cut copied before
        // removing.
        QGuiApplication::clipboard()->clear();
        item(bar, QStringLiteral("Cut"))->trigger();
        QCOMPARE(code->property("text").toString(), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("hunter2"));
        // The other field was not touched.
        QCOMPARE(password->property("text").toString(), QStringLiteral("hunter2"));
    }

    void quitEndsTheProgram()
    {
        MacMenuBar bar(QStringLiteral("Kestrap Link"), QStringLiteral("0.5.0"));
        // Quit is triggered once the event loop below is running, because only a running loop can
        // be ended.
        QTimer::singleShot(0, &bar, [&bar] { item(bar, QStringLiteral("Quit Kestrap Link"))->trigger(); });
        // Should Quit do nothing, end the loop with a status the check below refuses.
        QTimer guard;
        guard.setSingleShot(true);
        // If Quit does nothing, this ends the loop with status 1 after 20 seconds.
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        guard.start(20000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

// QTEST_MAIN creates a full application here, as the menu bar and its actions are widgets.
QTEST_MAIN(TestMacMenu)
#include "tst_macmenu.moc"
