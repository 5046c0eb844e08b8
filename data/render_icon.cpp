// Renders the SVG icon as a square PNG: render_icon SVG SIZE OUT.png
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    bool ok = false;
    const int size = args.value(2).toInt(&ok);
    // The list includes the program name, so three arguments make a size of 4. Without a SIZE,
    // value(2) is an empty string and toInt sets ok to false.
    if (args.size() != 4 || !ok || size <= 0) {
        std::fprintf(stderr, "usage: kelvo-render-icon SVG SIZE OUT.png\n");
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "kelvo-render-icon: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show wherever the drawing covers
    // nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(0, 0, size, size));
    // Painting on the image has to end before the image is saved.
    painter.end();
    QDir().mkpath(QFileInfo(args[3]).absolutePath());
    if (!image.save(args[3], "PNG")) {
        std::fprintf(stderr, "kelvo-render-icon: cannot write %s\n", qPrintable(args[3]));
        return 1;
    }
    return 0;
}
