/*
 * Keeps the icons and their common size. changed() is emitted after the new state is stored, so
 * listeners read the new values, and a setter given the present value stays silent.
 */
#include "TImageList.h"

#include "TComponent.h"

namespace vcl {

TImageList::TImageList(QObject* owner) : QObject(owner) {
    SetOwner(this, owner);
}

void TImageList::SetWidth(int width) {
    if (width == m_width)
        return;
    m_width = width;
    emit changed();
}

void TImageList::SetHeight(int height) {
    if (height == m_height)
        return;
    m_height = height;
    emit changed();
}

// A null icon is appended like any other and takes an index.
int TImageList::Add(const QIcon& icon) {
    m_icons.append(icon);
    emit changed();
    return Count() - 1;
}

QIcon TImageList::Icon(int index) const {
    return index >= 0 && index < Count() ? m_icons.at(index) : QIcon();
}

void TImageList::Clear() {
    if (m_icons.isEmpty())
        return;
    m_icons.clear();
    emit changed();
}

} // namespace vcl
