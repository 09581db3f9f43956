/*
 * Narrows a list of partner profiles and turns single profile fields into forms that can be shown
 * or opened. Only own_company_code reads the database; the other functions work on the values
 * passed to them. Its result is what without_own compares with, and mail_url builds a link only
 * after is_valid_email has accepted the address. Remote text that fails a check comes back as
 * nullopt or as a Logo without an image, not as an exception.
 */
#include "core/partners/partners_network.h"

#include "core/db/database.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>

namespace orva::partners {

QString own_company_code(qint64 company_id) {
    Session s(Session::Access::Read);
    const auto company = database::get<Company>(s, company_id);
    return company ? company->company_code : QString();
}

QList<QVariantMap> without_own(const QList<QVariantMap>& profiles, const QString& own_code) {
    if (own_code.isEmpty()) return profiles;
    QList<QVariantMap> out;
    for (const QVariantMap& p : profiles)
        if (p.value(QStringLiteral("company_code")).toString() != own_code) out << p;
    return out;
}

QList<QVariantMap> filter_partners(const QList<QVariantMap>& profiles, const QString& text) {
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty()) return profiles;
    QList<QVariantMap> out;
    for (const QVariantMap& p : profiles)
        for (const char* key : {"company_name", "company_code", "city", "state", "email", "mobile"})
            if (p.value(QString::fromLatin1(key)).toString().toLower().contains(needle)) {
                out << p;
                // Leaves the key loop at the first hit, so a profile that matches in both city and
                // state is listed once.
                break;
            }
    return out;
}

QString partner_location(const QVariantMap& profile) {
    QStringList parts;
    for (const char* key : {"city", "state"}) {
        const QString part = profile.value(QString::fromLatin1(key)).toString().trimmed();
        if (!part.isEmpty()) parts << part;
    }
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral(", "));
}

std::optional<QUrl> website_url(const QString& website) {
    if (website.isEmpty()) return std::nullopt;
    // A text of another scheme ("javascript:", "file:") must not become a host of an https address;
    // a host with a port ("shop.example:8080") stays one.
    static const QRegularExpression other_scheme(QStringLiteral("\\A[A-Za-z][A-Za-z0-9+.-]*:(?![0-9])"));
    if (!website.startsWith(QLatin1String("http")) && other_scheme.match(website).hasMatch()) return std::nullopt;
    const QString text = website.startsWith(QLatin1String("http")) ? website : QStringLiteral("https://") + website;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    // "https://bank.example@evil.example" shows one host and opens another.
    if (url.host().isEmpty() || !url.userInfo().isEmpty()) return std::nullopt;
    return url;
}

bool is_valid_email(const QString& email) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(\A[A-Za-z0-9._+'-]{1,64}@[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)+\z)"));
    // The pattern lets dots follow one another in the local part, so ".." is refused separately.
    return email.size() <= 254 && pattern.match(email).hasMatch() && !email.contains(QLatin1String(".."));
}

std::optional<QUrl> mail_url(const QString& email) {
    const QString address = email.trimmed();
    if (!is_valid_email(address)) return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    return url;
}

Logo decode_logo(const QString& logo_base64) {
    Logo logo;
    if (logo_base64.isEmpty()) return logo;
    const qsizetype comma = logo_base64.indexOf(QLatin1Char(','));
    // Without a comma the whole text is the data. The limit below comes to 524288 / 3 * 4 + 4096 =
    // 703144 characters and is tested before decoding.
    const QString data = comma < 0 ? logo_base64 : logo_base64.mid(comma + 1);
    // Four Base64 characters carry three bytes; allow for line breaks and padding.
    if (data.size() > MAX_LOGO_BYTES / 3 * 4 + 4096) return logo;
    const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::Base64Encoding);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || decoded.decoded.isEmpty()) return logo;
    QByteArray bytes = decoded.decoded;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The text did decode, so from here on a failure means "not an image"; the returns above leave
    // the state at None.
    logo.state = LogoState::NotAnImage;
    // Asks for the dimensions before the pixels are decoded, so an oversized image is turned away
    // early. A format that can't tell its size goes on to read(), which then decides.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MAX_LOGO_SIDE || size.height() > MAX_LOGO_SIDE)) {
        logo.state = LogoState::None;
        return logo;
    }
    QImage image;
    if (reader.read(&image) && !image.isNull()) {
        logo.state = LogoState::Image;
        logo.image = image;
    }
    return logo;
}

}  // namespace orva::partners
