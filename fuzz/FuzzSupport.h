#pragma once
// What every fuzz target shares: how an input is framed and how a broken promise of the code
// under test stops the run.
//
// An input is a probe line and a body: the first line holds '|'-separated fields (a path, a
// name, a value, a number: whatever the target probes with), the rest is the text fed to the
// parser. Seeds stay readable that way, and the fuzzer mutates probe and body alike.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace qzfuzz {

struct ProbedInput {
    QStringList probe; ///< exactly the number of fields asked for; missing ones are empty
    QByteArray body;   ///< everything after the first line break; empty when there is none
};

/// Splits `data` into a probe line of `fields` fields and a body. Text is UTF-8; U+0000 is
/// removed from the fields, since no text field of the code under test can hold it.
inline ProbedInput splitProbe(const std::uint8_t* data, std::size_t size, int fields) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype lineEnd = bytes.indexOf('\n');
    const QByteArray line = lineEnd < 0 ? bytes : bytes.first(lineEnd);
    ProbedInput input;
    input.body = lineEnd < 0 ? QByteArray() : bytes.sliced(lineEnd + 1);
    input.probe = QString::fromUtf8(line).remove(QChar(u'\0')).split(u'|');
    while (input.probe.size() < fields)
        input.probe.append(QString());
    while (input.probe.size() > fields) {
        const QString last = input.probe.takeLast();
        input.probe.last() += u'|' + last;
    }
    return input;
}

/// Prints what broke and the text involved, then aborts: libFuzzer keeps the input as a crash.
[[noreturn]] inline void fail(const char* what, const QString& detail = {}) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    std::abort();
}

inline void check(bool condition, const char* what, const QString& detail = {}) {
    if (!condition)
        fail(what, detail);
}

/// Two texts side by side for a failure message.
inline QString versus(const QString& got, const QString& expected) {
    return QStringLiteral("got [%1], expected [%2]").arg(got, expected);
}

} // namespace qzfuzz
