#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextDocument>

class QTextDocument;

// A fixed line height for a TextEdit, which unlike Text has no such property: every block of
// its document gets the height, again after each new text, so selectable texts keep the line
// spacing of the plain ones beside them.
class LineHeight : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged REQUIRED)
    // In pixels; 0 leaves the font's own spacing.
    Q_PROPERTY(qreal pixels READ pixels WRITE setPixels NOTIFY pixelsChanged)
public:
    explicit LineHeight(QObject *parent = nullptr);

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    qreal pixels() const { return m_pixels; }
    void setPixels(qreal pixels);

signals:
    void documentChanged();
    void pixelsChanged();

private:
    void apply();

    QPointer<QQuickTextDocument> m_document;
    QPointer<QTextDocument> m_text;
    QMetaObject::Connection m_contents;
    qreal m_pixels = 0;
    bool m_applying = false;
};
