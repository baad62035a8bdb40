#include "QzTOVRIN_PLUSFrm.h"

#include <QFont>

namespace tovrin {

TFrmTOVRIN_PLUS::TFrmTOVRIN_PLUS(QObject* owner) : vcl::TForm(owner) {
    setWindowTitle(QStringLiteral("单位业绩报酬"));
    resize(1104, 529);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(13);
    setFont(font);
}

} // namespace tovrin
