#pragma once
// TImageList: a numbered strip of images of one size, shared by the controls and actions that
// show pictures by image index. Backed by a list of QIcon.

#include <QIcon>
#include <QList>
#include <QObject>

namespace vcl {

class TImageList : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Width READ Width WRITE SetWidth NOTIFY changed)
    Q_PROPERTY(int Height READ Height WRITE SetHeight NOTIFY changed)
    Q_PROPERTY(int Count READ Count NOTIFY changed)
public:
    /// An empty list of 16 by 16 images, owned by `owner` (also its Qt parent).
    explicit TImageList(QObject* owner = nullptr);

    // --- size of the images ---

    int Width() const { return m_width; }
    void SetWidth(int width);
    int Height() const { return m_height; }
    void SetHeight(int height);

    // --- the images ---

    int Count() const { return static_cast<int>(m_icons.size()); }
    /// Appends an image and answers its index.
    int Add(const QIcon& icon);
    /// The image at `index`; a null icon for an index out of range (such as -1, "no image").
    QIcon Icon(int index) const;
    void Clear();

signals:
    /// Emitted once for every change of the size or of the images.
    void changed();

private:
    QList<QIcon> m_icons;
    int m_width = 16;
    int m_height = 16;
};

} // namespace vcl
