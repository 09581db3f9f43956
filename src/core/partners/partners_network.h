// The partners network directory: which profiles are listed, the search, and the safe forms of a
// partner's remote contact data (web address, mail link, logo) before anything opens or decodes them.
#pragma once
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace orva::partners {

// The company's own cloud code, empty when it has none.
QString own_company_code(qint64 company_id);
// The profiles without the own one (same code exactly); every profile when the code is empty.
QList<QVariantMap> without_own(const QList<QVariantMap>& profiles, const QString& own_code);
// The profiles whose name, code, city, state, e-mail or mobile contains the text (stripped, any case).
QList<QVariantMap> filter_partners(const QList<QVariantMap>& profiles, const QString& text);
// City and state, stripped, joined by ", "; "—" when both are empty.
QString partner_location(const QVariantMap& profile);

// The address a website action opens: the text unchanged when it begins with "http", else with
// "https://" before it; only an http or https address with a host and without user information.
std::optional<QUrl> website_url(const QString& website);
// A plain address: one "@", a local part of letters, digits and . _ + ' -, and a dotted domain of
// letters, digits and hyphens; nothing that a mail link could read as a header or a second address.
bool is_valid_email(const QString& email);
// "mailto:" and the stripped address, only for a valid address.
std::optional<QUrl> mail_url(const QString& email);

// Logos larger than this (decoded) are not decoded at all.
inline constexpr qsizetype MAX_LOGO_BYTES = 512 * 1024;
// Nor are images whose width or height exceeds this.
inline constexpr int MAX_LOGO_SIDE = 2048;
enum class LogoState { None, Image, NotAnImage };
struct Logo {
    LogoState state = LogoState::None;  // None: "—"; NotAnImage: an empty cell
    QImage image;
};
// A data URI or bare Base64 text: the part after the first comma, characters outside the alphabet
// skipped. Too large a text or image shows as no logo.
Logo decode_logo(const QString& logo_base64);

}  // namespace orva::partners
