// The application server's request parsing: the bodies of sign-in and call requests, the
// bearer header, and the answers its client reads. The probe line is the Authorization header;
// the body is given to every reader.
//
// Promises checked: an accepted request keeps to the field limits and carries no control
// characters where none are allowed, and writing it back and reading it again gives the same
// request; a bearer token is base64url of bounded length; an accepted profile survives its own
// round trip.

#include "FuzzSupport.h"
#include "protocol/Protocol.h"

namespace {

using namespace qzprotocol;

bool hasControl(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

void checkSignIn(const QByteArray& body) {
    QString error;
    const auto request = readSignIn(body, &error);
    if (!request) {
        qzfuzz::check(!error.isEmpty(), "a refused sign-in says why");
        return;
    }
    qzfuzz::check(request->login.size() <= kMaxLoginLength, "login within its limit");
    qzfuzz::check(!hasControl(request->login), "no control characters in a login", request->login);
    qzfuzz::check(request->password.size() <= kMaxPasswordLength, "password within its limit");
    qzfuzz::check(!request->password.contains(QChar(u'\0')), "no NUL in a password");
    const auto again = readSignIn(writeSignIn(*request), &error);
    qzfuzz::check(again && again->login == request->login && again->password == request->password,
                  "a sign-in reads back as written", error);
}

void checkCall(const QByteArray& body) {
    QString error;
    const auto request = readCall(body, &error);
    if (!request) {
        qzfuzz::check(!error.isEmpty(), "a refused call says why");
        return;
    }
    qzfuzz::check(request->service.size() <= kMaxServiceLength, "service within its limit");
    qzfuzz::check(!hasControl(request->service), "no control characters in a service name");
    qzfuzz::check(!request->params.contains(QChar(u'\0')), "no NUL in a parameter document");
    const auto again = readCall(writeCall(*request), &error);
    qzfuzz::check(again && again->service == request->service && again->params == request->params,
                  "a call reads back as written", error);
}

void checkBearer(const QString& header) {
    const auto token = readBearer(header.toStdString());
    if (!token)
        return;
    qzfuzz::check(!token->isEmpty() && token->size() <= 128, "a token of bounded length", *token);
    for (const QChar c : *token)
        qzfuzz::check((c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' || c == u'_',
                      "a token of base64url characters", *token);
}

void checkAnswers(const QByteArray& body) {
    QString error;
    readSignInAnswer(body, &error);
    readDate(body, &error);
    readError(body);
    const auto profile = readProfile(body, &error);
    if (!profile)
        return;
    const auto again = readProfile(writeProfile(*profile), &error);
    qzfuzz::check(again && again->who.id == profile->who.id &&
                      again->formGrant == profile->formGrant &&
                      again->bookGrants == profile->bookGrants &&
                      again->dictionaries.keys() == profile->dictionaries.keys(),
                  "a profile reads back as written", error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qzfuzz::ProbedInput input = qzfuzz::splitProbe(data, size, 1);
    checkBearer(input.probe.at(0));
    checkSignIn(input.body);
    checkCall(input.body);
    checkAnswers(input.body);
    return 0;
}
