#include "QzTOVRIN_PLUSFrm.h"

#include "HostServices.h"

#include <QFont>

namespace tovrin {

TFrmTOVRIN_PLUS::TFrmTOVRIN_PLUS(QObject* owner) : vcl::TForm(owner) {
    setWindowTitle(QStringLiteral("单位业绩报酬"));
    resize(1104, 529);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(13);
    setFont(font);
    // The module as built keeps review off; a host may start its window with review on.
    if (const auto& hostReviewMode = qz::InstalledHostServices().reviewMode)
        FReviewMode = hostReviewMode(QStringLiteral("TOVRIN_PLUS"));
}

} // namespace tovrin
