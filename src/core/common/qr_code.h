// QR codes encoded on this machine, for the e-invoice box of the print documents.
#pragma once
#include <QImage>
#include <QString>

namespace orva {

// The smallest QR code (version 1 upwards) that holds the text at error-correction level M, the level
// kept as asked rather than raised where the version has room; black modules on white, `module_px`
// pixels per module and a quiet zone of `quiet_modules`. A null image when the text cannot be encoded.
QImage qr_image(const QString& text, int module_px = 3, int quiet_modules = 1);

// The same image as a PNG data address ("data:image/png;base64,..."); empty when it cannot be made.
QString qr_png_data_uri(const QString& text);

}  // namespace orva
