// Feeds ini text to vcl::IniDocument.
// Input: "section|key|value" on the first line, the ini text after it.
//
// Any bytes must read without harm and consistently (every listed key has a value). A text
// that may be written back must give back its own bytes unchanged, and come back from the
// bytes it writes as the same document. A value set
// where a line can hold it must read back, also after the round trip through bytes; a refused
// one changes nothing; a removed key or section is gone.

#include "FuzzSupport.h"
#include "sys/IniDocument.h"

namespace {

void checkConsistentReading(const vcl::IniDocument& document, const QString& section) {
    const QStringList keys = document.keys(section);
    for (const QString& key : keys)
        qzfuzz::check(document.value(section, key).has_value(), "a listed key has a value", key);
    qzfuzz::check(document.keyValues(section).size() == keys.size(),
                  "one key=value line per listed key");
    qzfuzz::check(keys.isEmpty() || document.hasSection(section), "a section with keys is present");
}

void checkReadsBack(const vcl::IniDocument& document, const QString& section, const QString& key,
                    const QString& value, const char* what) {
    const std::optional<QString> read = document.value(section, key);
    qzfuzz::check(read.has_value() && *read == value, what,
                  qzfuzz::versus(read.value_or(QStringLiteral("<absent>")), value));
}

void checkRoundTrip(const vcl::IniDocument& document, const QString& section) {
    const QByteArray bytes = document.toBytes();
    const vcl::IniDocument reread = vcl::IniDocument::fromBytes(bytes);
    qzfuzz::check(reread.isWritable(), "written bytes are writable again");
    qzfuzz::check(reread.toBytes() == bytes, "written bytes read back to the same bytes",
                  QString::fromUtf8(bytes.toPercentEncoding()));
    qzfuzz::check(reread.keyValues(section) == document.keyValues(section),
                  "written bytes read back to the same keys");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qzfuzz::ProbedInput input = qzfuzz::splitProbe(data, size, 3);
    // setValue trims what it is given; reading and removing take names as they are stored.
    const QString& rawSection = input.probe.at(0);
    const QString& rawKey = input.probe.at(1);
    const QString& value = input.probe.at(2);
    const QString section = rawSection.trimmed();
    const QString key = rawKey.trimmed();

    vcl::IniDocument document = vcl::IniDocument::fromBytes(input.body);
    checkConsistentReading(document, section);
    const bool writable = document.isWritable();
    qzfuzz::check(writable == document.writableError().isEmpty(),
                  "a document that may not be written says why");
    if (writable) {
        qzfuzz::check(document.toBytes() == input.body, "an unchanged text writes back as read",
                      QString::fromUtf8(input.body.toPercentEncoding()));
        checkRoundTrip(document, section);
    }

    const QByteArray before = document.toBytes();
    const bool changed = document.setValue(rawSection, rawKey, value);
    if (!vcl::IniDocument::isStorable(rawSection, rawKey, value)) {
        qzfuzz::check(!changed && document.toBytes() == before,
                      "a value no line can hold changes nothing");
        return 0;
    }
    qzfuzz::check(changed == (document.toBytes() != before), "setValue says whether it changed");
    checkReadsBack(document, section, key, value.trimmed(), "a set value reads back");
    checkConsistentReading(document, section);
    checkReadsBack(vcl::IniDocument::fromBytes(document.toBytes()), section, key, value.trimmed(),
                   "a set value survives the round trip");
    if (writable)
        checkRoundTrip(document, section);

    document.removeKey(section, key);
    qzfuzz::check(!document.value(section, key).has_value(), "a removed key is gone");
    document.removeSection(section);
    qzfuzz::check(!document.hasSection(section) && document.keys(section).isEmpty(),
                  "a removed section is gone");
    return 0;
}
