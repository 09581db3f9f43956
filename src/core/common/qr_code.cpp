/*
 * Encodes text as a QR code, paints its modules into a one-bit image and, for use inside HTML,
 * packs that image as a base64 PNG address. Failure travels as an empty value: a null image from
 * the first function becomes an empty string from the second.
 */
#include "core/common/qr_code.h"

#include <QBuffer>
#include <QByteArray>
#include <exception>
#include <qrcodegen.hpp>

namespace orva {

QImage qr_image(const QString& text, int module_px, int quiet_modules) {
    if (module_px < 1 || quiet_modules < 0) return {};
    try {
        const QByteArray utf8 = text.toUtf8();
        const auto segments = qrcodegen::QrSegment::makeSegments(utf8.constData());
        const auto qr = qrcodegen::QrCode::encodeSegments(segments, qrcodegen::QrCode::Ecc::MEDIUM,
                                                          qrcodegen::QrCode::MIN_VERSION,
                                                          qrcodegen::QrCode::MAX_VERSION, -1, false);
        // The quiet zone counts on both sides: a version 1 code has 21 modules, so with the
        // defaults the image is (21 + 2) * 3 = 69 pixels square.
        const int modules = qr.getSize() + 2 * quiet_modules;
        QImage image(modules * module_px, modules * module_px, QImage::Format_Mono);
        // Index 0 is white and 1 black; the fill and the pixel writes below rely on this order.
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        image.fill(0);
        for (int y = 0; y < qr.getSize(); ++y)
            for (int x = 0; x < qr.getSize(); ++x) {
                if (!qr.getModule(x, y)) continue;
                const int left = (x + quiet_modules) * module_px, top = (y + quiet_modules) * module_px;
                for (int dy = 0; dy < module_px; ++dy)
                    for (int dx = 0; dx < module_px; ++dx) image.setPixel(left + dx, top + dy, 1);
            }
        return image;
    } catch (const std::exception&) {
        return {};  // too long for the largest version
    }
}

QString qr_png_data_uri(const QString& text) {
    const QImage image = qr_image(text);
    if (image.isNull()) return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

}  // namespace orva
