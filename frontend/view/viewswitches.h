#pragma once

#include <QObject>
#include <QQmlEngine>

// What the view keeps of its own beyond the controller's state: which optional parts the user
// opened, whether the log follows its newest entry, and where the page and the log were scrolled.
// It lives with the front end, not in the page, so the window finds it as the user left it when it
// is built again after it was released in the tray.
class ViewSwitches : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The view's switches belong to the front end.")
    Q_PROPERTY(bool setupStepsShown MEMBER m_setupStepsShown NOTIFY setupStepsShownChanged)
    Q_PROPERTY(bool setupCodeFormShown MEMBER m_setupCodeFormShown NOTIFY setupCodeFormShownChanged)
    // The setup-code field takes the cursor as soon as the pairing screen shows it.
    Q_PROPERTY(bool setupCodeFocusPending MEMBER m_setupCodeFocusPending NOTIFY setupCodeFocusPendingChanged)
    Q_PROPERTY(bool autoScroll MEMBER m_autoScroll NOTIFY autoScrollChanged)
    // Where the page and the activity log were scrolled to (their contentY).
    Q_PROPERTY(qreal pageScroll MEMBER m_pageScroll NOTIFY pageScrollChanged)
    Q_PROPERTY(qreal logScroll MEMBER m_logScroll NOTIFY logScrollChanged)
public:
    using QObject::QObject;

signals:
    void setupStepsShownChanged();
    void setupCodeFormShownChanged();
    void setupCodeFocusPendingChanged();
    void autoScrollChanged();
    void pageScrollChanged();
    void logScrollChanged();

private:
    bool m_setupStepsShown = false;
    bool m_setupCodeFormShown = false;
    bool m_setupCodeFocusPending = false;
    bool m_autoScroll = true;
    qreal m_pageScroll = 0;
    qreal m_logScroll = 0;
};
