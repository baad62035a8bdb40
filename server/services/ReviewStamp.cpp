/*
 * Turns a record's key and one version of it into a short hex text that changes when a hashed
 * field does. Both reviewStamp overloads end in the same sequence of StampHash::add calls; the one
 * taking a RecordVersion first renders its values as text. A stamp made from database texts and
 * one made from a loaded version therefore agree only while both render a value identically.
 */
#include "services/ReviewStamp.h"

#include <QByteArray>
#include <sodium.h>
#include <stdexcept>

namespace qzserver {
namespace {

class StampHash {
public:
    StampHash() {
        // sodium_init returns 1 when the library is already running, so only a negative result is
        // a failure and repeated calls are harmless.
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium cannot start");
        crypto_generichash_init(&m_state, nullptr, 0, kBytes);
    }
    void add(std::string_view field) {
        // The length prefix fixes the field borders: "ab" and "c" feed 2:ab1:c, "a" and "bc" feed
        // 1:a2:bc, so text moved between neighbouring fields changes the stamp.
        const QByteArray length = QByteArray::number(qsizetype(field.size())) + ':';
        update(length.constData(), size_t(length.size()));
        update(field.data(), field.size());
    }
    void add(qint64 number) {
        const QByteArray digits = QByteArray::number(number);
        add(std::string_view(digits.constData(), size_t(digits.size())));
    }
    QString hex() {
        unsigned char digest[kBytes];
        crypto_generichash_final(&m_state, digest, kBytes);
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(digest), kBytes).toHex());
    }

private:
    static constexpr size_t kBytes = kReviewStampLength / 2;
    void update(const char* bytes, size_t size) {
        crypto_generichash_update(&m_state, reinterpret_cast<const unsigned char*>(bytes), size);
    }
    crypto_generichash_state m_state;
};

std::string_view view(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

} // namespace

QString reviewStamp(const StampedVersion& version) {
    StampHash hash;
    // Changing this prefix, the fields or their order changes the stamps, and those clients still
    // hold are then refused.
    hash.add(std::string_view("qz-review-1"));
    hash.add(version.id);
    hash.add(version.flag);
    hash.add(version.maker);
    hash.add(version.type);
    hash.add(version.registrationDate);
    hash.add(version.exRightDate);
    hash.add(version.fundCode);
    hash.add(version.perUnitAmount);
    hash.add(version.shares);
    hash.add(version.amount);
    return hash.hex();
}

QString reviewStamp(qint64 id, const RecordVersion& pending) {
    const RecordValues& values = pending.values;
    // These arrays own the bytes the views below point into, so they must live until the hash is
    // done.
    const QByteArray registrationDate = values.registrationDate.toString(Qt::ISODate).toUtf8();
    const QByteArray exRightDate = values.exRightDate.toString(Qt::ISODate).toUtf8();
    const QByteArray fundCode = values.fundCode.toUtf8();
    const QByteArray perUnitAmount = values.perUnitAmount.text().toUtf8();
    const QByteArray shares = values.shares.text().toUtf8();
    const QByteArray amount = values.amount.text().toUtf8();
    return reviewStamp({id, pending.flag, pending.maker, values.type, view(registrationDate),
                        view(exRightDate), view(fundCode), view(perUnitAmount), view(shares),
                        view(amount)});
}

bool isReviewStampShaped(QStringView text) {
    if (text.size() != kReviewStampLength)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

} // namespace qzserver
