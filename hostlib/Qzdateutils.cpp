#include "Qzdateutils.h"

namespace qz {

QString qzDateToStr(vcl::TDateTime value) {
    return vcl::toQDate(value).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace qz
