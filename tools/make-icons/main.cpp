// kestrap-make-icons <icon.svg> <icons-dir>
//
// Renders the one vector source into every icon the program carries: the three PNGs, the macOS
// icon container and the Windows icon container. The host decodes its built-in 32 x 32 pixels
// from the 32 x 32 PNG. Each size is rendered from the vector rather than scaled from a bitmap,
// so small sizes stay sharp.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QString>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Straight (not premultiplied) RGBA, the layout of the PNGs and of the host's built-in icon.
QImage render(QSvgRenderer &svg, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    svg.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image.convertToFormat(QImage::Format_RGBA8888);
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        fail(QStringLiteral("could not encode a %1 px PNG").arg(image.width()));
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("could not write %1: %2").arg(path, file.errorString()));
}

void appendBigEndian32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLittleEndian16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void appendLittleEndian32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Apple icon container: "icns", total length, then (type, length incl. its 8-byte header, PNG).
QByteArray icns(QSvgRenderer &svg)
{
    const std::pair<const char *, int> entries[] = {{"ic07", 128}, {"ic08", 256}, {"ic09", 512}, {"ic10", 1024}};
    QByteArray body;
    for (const auto &[type, size] : entries) {
        const QByteArray png = pngBytes(render(svg, size));
        body.append(type, 4);
        appendBigEndian32(body, quint32(8 + png.size()));
        body.append(png);
    }
    QByteArray out("icns");
    appendBigEndian32(out, quint32(8 + body.size()));
    out.append(body);
    return out;
}

// Windows icon container with PNG-compressed images (accepted since Windows Vista).
QByteArray ico(QSvgRenderer &svg)
{
    const int sizes[] = {16, 32, 48, 256};
    const int count = int(std::size(sizes));
    std::vector<QByteArray> images;
    for (int size : sizes)
        images.push_back(pngBytes(render(svg, size)));

    QByteArray out;
    appendLittleEndian16(out, 0); // reserved
    appendLittleEndian16(out, 1); // type: icon
    appendLittleEndian16(out, quint16(count));
    quint32 offset = 6 + 16 * count;
    for (int i = 0; i < count; ++i) {
        const int size = sizes[i];
        out.append(char(size >= 256 ? 0 : size)); // 0 means 256
        out.append(char(size >= 256 ? 0 : size));
        out.append(char(0)); // no palette
        out.append(char(0)); // reserved
        appendLittleEndian16(out, 1); // colour planes
        appendLittleEndian16(out, 32); // bits per pixel
        appendLittleEndian32(out, quint32(images[i].size()));
        appendLittleEndian32(out, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        out.append(image);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    // Rendering needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: kestrap-make-icons <icon.svg> <icons-dir>\n");
        return 2;
    }
    const QString source = args.at(1);
    const QString dir = args.at(2);

    try {
        QSvgRenderer svg(source);
        if (!svg.isValid())
            fail(QStringLiteral("%1 is not a valid SVG file").arg(source));

        writeFile(dir + QStringLiteral("/32x32.png"), pngBytes(render(svg, 32)));
        writeFile(dir + QStringLiteral("/128x128.png"), pngBytes(render(svg, 128)));
        writeFile(dir + QStringLiteral("/128x128@2x.png"), pngBytes(render(svg, 256)));
        writeFile(dir + QStringLiteral("/icon.icns"), icns(svg));
        writeFile(dir + QStringLiteral("/icon.ico"), ico(svg));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kestrap-make-icons: %s\n", e.what());
        return 1;
    }
    return 0;
}
