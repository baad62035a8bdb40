/*
 * Turns the messages between server and clients into compact JSON and back. Each writer has a
 * reader that expects the same member names, so the two must change together. Most readers parse
 * the body with objectOf, then take the required members through textMember or integerMember,
 * which check type and limits; a refusal passes up as an empty optional with the reason in error.
 * Bearer tokens and SHA-256 fingerprints are handled here too, as plain text rather than JSON.
 */
#include "Protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>
#include <cmath>

namespace qzprotocol {
namespace {

// error may be null when the caller wants no reason; T is named at each call, as nothing in the
// arguments reveals it.
template <typename T> std::optional<T> refuse(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return std::nullopt;
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

/// The body as a JSON object; nothing, with the reason, for anything else.
std::optional<QJsonObject> objectOf(const QByteArray& body, QString* error) {
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError)
        return refuse<QJsonObject>(error, QStringLiteral("请求不是有效的 JSON：%1（第 %2 个字节）")
                                              .arg(parse.errorString())
                                              .arg(parse.offset));
    // An array such as [1,2] parses without error but has no members to look up.
    if (!document.isObject())
        return refuse<QJsonObject>(error, QStringLiteral("请求必须是一个 JSON 对象"));
    return document.object();
}

// Tab and line breaks count as well, being below 0x20; 0x7f is DEL.
bool hasControlCharacter(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

/// The text member `key`: present, a string, at most `maxLength` characters, and without
/// control characters unless `controlsAllowed` (then only without NUL).
std::optional<QString> textMember(const QJsonObject& object, const char* key, qsizetype maxLength,
                                  bool controlsAllowed, QString* error) {
    // A missing member comes back as Undefined, so the test for a string covers both absence and a
    // wrong type.
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return refuse<QString>(error, QStringLiteral("请求缺少文本字段 \"%1\"").arg(key));
    const QString text = value.toString();
    // size counts UTF-16 units, so a character outside the basic plane counts as two.
    if (text.size() > maxLength)
        return refuse<QString>(
            error, QStringLiteral("字段 \"%1\" 过长（最多 %2 个字符）").arg(key).arg(maxLength));
    if (controlsAllowed ? text.contains(QChar(u'\0')) : hasControlCharacter(text))
        return refuse<QString>(error, QStringLiteral("字段 \"%1\" 含有控制字符").arg(key));
    return text;
}

std::optional<qint64> integerMember(const QJsonObject& object, const char* key, QString* error) {
    const QJsonValue value = object.value(QLatin1String(key));
    // Whole numbers up to 2^53, which a JSON number holds exactly; anything larger or with a
    // fraction is no integer of this protocol (and converting it would be undefined).
    const double number = value.toDouble();
    if (!value.isDouble() || !(std::fabs(number) <= 9007199254740992.0) ||
        std::trunc(number) != number)
        return refuse<qint64>(error, QStringLiteral("应答缺少整数字段 \"%1\"").arg(key));
    return qint64(number);
}

QJsonObject operatorJson(const OperatorInfo& who) {
    return {{QStringLiteral("id"), who.id},
            {QStringLiteral("login"), who.login},
            {QStringLiteral("name"), who.name}};
}

std::optional<OperatorInfo> readOperator(const QJsonValue& value, QString* error) {
    if (!value.isObject())
        return refuse<OperatorInfo>(error, QStringLiteral("应答缺少操作员"));
    const QJsonObject object = value.toObject();
    const auto id = integerMember(object, "id", error);
    const auto login = textMember(object, "login", kMaxLoginLength, false, error);
    const auto name = textMember(object, "name", 256, false, error);
    // The three reads ran regardless of each other, so error holds the reason of the last one that
    // failed.
    if (!id || !login || !name)
        return std::nullopt;
    return OperatorInfo{int(*id), *login, *name};
}

} // namespace

QByteArray writeSignIn(const SignInRequest& request) {
    return compact(
        {{QStringLiteral("login"), request.login}, {QStringLiteral("password"), request.password}});
}

std::optional<SignInRequest> readSignIn(const QByteArray& body, QString* error) {
    const auto object = objectOf(body, error);
    if (!object)
        return std::nullopt;
    const auto login = textMember(*object, "login", kMaxLoginLength, false, error);
    if (!login)
        return std::nullopt;
    const auto password = textMember(*object, "password", kMaxPasswordLength, true, error);
    if (!password)
        return std::nullopt;
    // Trimming only decides whether the login is blank; it is returned as it was sent, with any
    // spaces around it.
    if (login->trimmed().isEmpty())
        return refuse<SignInRequest>(error, QStringLiteral("请输入操作员"));
    return SignInRequest{*login, *password};
}

QByteArray writeCall(const CallRequest& request) {
    return compact(
        {{QStringLiteral("service"), request.service}, {QStringLiteral("params"), request.params}});
}

// params may be as long as the body: decoding never makes more UTF-16 units than the JSON had
// bytes, so this limit cannot turn away a text that arrived whole.
std::optional<CallRequest> readCall(const QByteArray& body, QString* error) {
    const auto object = objectOf(body, error);
    if (!object)
        return std::nullopt;
    const auto service = textMember(*object, "service", kMaxServiceLength, false, error);
    if (!service)
        return std::nullopt;
    // The document's own text rules are the services' to check; the size is the request's.
    const auto params = textMember(*object, "params", body.size(), true, error);
    if (!params)
        return std::nullopt;
    return CallRequest{*service, *params};
}

std::optional<QString> readBearer(const std::string& authorization) {
    static constexpr std::string_view kScheme = "Bearer ";
    // A header of just the scheme and its space is refused by the <=, so a returned token has at
    // least one character.
    if (authorization.size() <= kScheme.size() || authorization.compare(0, kScheme.size(), kScheme))
        return std::nullopt;
    const std::string_view token = std::string_view(authorization).substr(kScheme.size());
    // Tokens are base64url; anything else cannot be one, and is not looked up.
    const bool wellFormed =
        token.size() <= 128 && std::all_of(token.begin(), token.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '-' || c == '_';
        });
    // "Bearer ab_-9" yields ab_-9, while "Bearer ab=" or a second space after the scheme fails on
    // a character outside the set.
    if (!wellFormed)
        return std::nullopt;
    return QString::fromLatin1(token.data(), qsizetype(token.size()));
}

QByteArray writeSignInAnswer(const SignInAnswer& answer) {
    return compact({{QStringLiteral("token"), answer.token},
                    {QStringLiteral("operator"), operatorJson(answer.who)},
                    {QStringLiteral("idleSeconds"), answer.idleSeconds},
                    {QStringLiteral("expiresAt"), answer.expiresAt}});
}

std::optional<SignInAnswer> readSignInAnswer(const QByteArray& body, QString* error) {
    const auto object = objectOf(body, error);
    if (!object)
        return std::nullopt;
    const auto token = textMember(*object, "token", 128, false, error);
    const auto who = readOperator(object->value(QLatin1String("operator")), error);
    const auto idle = integerMember(*object, "idleSeconds", error);
    const auto expires = integerMember(*object, "expiresAt", error);
    // All four parts are required; error keeps the reason of the last one that failed.
    if (!token || !who || !idle || !expires)
        return std::nullopt;
    return SignInAnswer{*token, *who, *idle, *expires};
}

// The book grants go out as an array of pairs, because a JSON object's keys must be text and books
// are numbers; dictionaries are keyed by text and form an object.
QByteArray writeProfile(const Profile& profile) {
    QJsonArray books;
    for (auto book = profile.bookGrants.cbegin(); book != profile.bookGrants.cend(); ++book)
        books.append(QJsonObject{{QStringLiteral("book"), book.key()},
                                 {QStringLiteral("grant"), book.value()}});
    QJsonObject dictionaries;
    for (auto entry = profile.dictionaries.cbegin(); entry != profile.dictionaries.cend();
         ++entry) {
        QJsonArray items;
        for (const DictionaryItem& item : entry.value())
            items.append(QJsonObject{{QStringLiteral("code"), item.code},
                                     {QStringLiteral("caption"), item.caption}});
        dictionaries.insert(entry.key(), items);
    }
    return compact({{QStringLiteral("operator"), operatorJson(profile.who)},
                    {QStringLiteral("formGrant"), profile.formGrant},
                    {QStringLiteral("bookGrants"), books},
                    {QStringLiteral("dictionaries"), dictionaries}});
}

// The operator and formGrant are required. A missing bookGrants or dictionaries reads as empty,
// but one malformed book entry refuses the whole profile, so the grants are not taken in part.
std::optional<Profile> readProfile(const QByteArray& body, QString* error) {
    const auto object = objectOf(body, error);
    if (!object)
        return std::nullopt;
    Profile profile;
    const auto who = readOperator(object->value(QLatin1String("operator")), error);
    const auto formGrant = integerMember(*object, "formGrant", error);
    if (!who || !formGrant)
        return std::nullopt;
    profile.who = *who;
    profile.formGrant = int(*formGrant);
    for (const QJsonValue book : object->value(QLatin1String("bookGrants")).toArray()) {
        const auto number = integerMember(book.toObject(), "book", error);
        const auto grant = integerMember(book.toObject(), "grant", error);
        if (!number || !grant)
            return std::nullopt;
        profile.bookGrants.insert(int(*number), int(*grant));
    }
    const QJsonObject dictionaries = object->value(QLatin1String("dictionaries")).toObject();
    for (auto entry = dictionaries.constBegin(); entry != dictionaries.constEnd(); ++entry) {
        // The lookup creates the list before items are read, so a dictionary without items still
        // appears in the profile.
        QList<DictionaryItem>& items = profile.dictionaries[entry.key()];
        // Unlike the grants, an item without a code or caption is kept, with empty text in its
        // place.
        for (const QJsonValue item : entry.value().toArray())
            items.append({item.toObject().value(QLatin1String("code")).toString(),
                          item.toObject().value(QLatin1String("caption")).toString()});
    }
    return profile;
}

QByteArray writeDate(const QString& now) {
    return compact({{QStringLiteral("now"), now}});
}

std::optional<QString> readDate(const QByteArray& body, QString* error) {
    const auto object = objectOf(body, error);
    if (!object)
        return std::nullopt;
    return textMember(*object, "now", 32, false, error);
}

QByteArray writeError(const QString& text) {
    return compact({{QStringLiteral("error"), text}});
}

// Has no failure of its own: a body that is not JSON, or holds no error text, is answered with its
// first 200 bytes.
QString readError(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue text = document.object().value(QLatin1String("error"));
    if (text.isString())
        return text.toString();
    return QString::fromUtf8(body.left(200));
}

// The bytes AB 01 become AB:01; a 32-byte digest gives 64 digits and 31 colons, 95 characters.
QString fingerprintText(const QByteArray& sha256) {
    return QString::fromLatin1(sha256.toHex(':').toUpper());
}

// The reverse of fingerprintText, which also takes lower case and text without colons. An empty
// result means the text was no fingerprint, so callers must test for it before they compare.
QByteArray fingerprintDigest(const QString& text) {
    QString hex = text.trimmed();
    hex.remove(u':');
    const bool isHex = std::all_of(hex.cbegin(), hex.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f');
    });
    // Both tests are needed: fromHex skips characters it does not know, and all_of is true for an
    // empty text, which the length then refuses.
    if (!isHex || hex.size() != 64)
        return {};
    return QByteArray::fromHex(hex.toLatin1());
}

} // namespace qzprotocol
