/*
 * Gives every block of the document behind a TextEdit one line height, applied again on each
 * contents change and whenever the document or the pixels change; zero or less restores single
 * spacing.
 */
#include "view/lineheight.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

LineHeight::LineHeight(QObject *parent)
    : QObject(parent)
{
}

void LineHeight::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    // Stops listening to the old document before the new one is watched.
    QObject::disconnect(m_contents);
    m_document = document;
    m_text = document ? document->textDocument() : nullptr;
    if (m_text)
        m_contents = connect(m_text, &QTextDocument::contentsChanged, this, &LineHeight::apply);
    emit documentChanged();
    apply();
}

void LineHeight::setPixels(qreal pixels)
{
    // Adding 1 keeps qFuzzyCompare usable near zero, where it would otherwise fail: 0 against
    // 0.0000001 counts as equal.
    if (qFuzzyCompare(m_pixels + 1, pixels + 1))
        return;
    m_pixels = pixels;
    emit pixelsChanged();
    apply();
}

void LineHeight::apply()
{
    // Setting the format changes the contents once more; that change must not start another round.
    if (m_applying || !m_text)
        return;
    const int type = m_pixels > 0 ? QTextBlockFormat::FixedHeight : QTextBlockFormat::SingleHeight;
    const qreal height = m_pixels > 0 ? m_pixels : 0;
    // The document is edited only when some block differs, so a settled document raises no further
    // contents change and no extra round.
    bool settled = true;
    for (QTextBlock block = m_text->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.lineHeightType() != type || !qFuzzyCompare(format.lineHeight() + 1, height + 1)) {
            settled = false;
            break;
        }
    }
    if (settled)
        return;
    m_applying = true;
    QTextCursor cursor(m_text);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(height, type);
    cursor.mergeBlockFormat(format);
    m_applying = false;
}
