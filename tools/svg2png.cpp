// Renders an SVG picture into PNG files of the given square sizes, for the
// icon theme folders: svg2png IN.svg OUTDIR NAME SIZE... writes
// OUTDIR/SIZExSIZE/NAME.png.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Sizes are handled in the order given, and the first bad or unwritable one ends the run, leaving
// the PNGs of earlier sizes on disk. It returns 2 for bad arguments and 1 for a file that cannot
// be read or written.
int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: svg2png IN.svg OUTDIR NAME SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "svg2png: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        // toInt gives 0 for text that is no whole number, so the check below stops "abc" as well
        // as 0 and -16.
        const int size = QByteArray(argv[i]).toInt();
        if (size <= 0) {
            std::fprintf(stderr, "svg2png: bad size %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage starts with undefined pixels, which would show wherever the picture paints
        // nothing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        // The one size fills both %2 marks, so 48 gives OUTDIR/48x48.
        const QString dir = QStringLiteral("%1/%2x%2").arg(outDir).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(dir, name);
        if (!QDir().mkpath(dir) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "svg2png: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
