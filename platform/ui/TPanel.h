#pragma once
// TPanel: a flat container without bevels that shows its caption centred (an empty caption
// shows nothing). Backed by QFrame without a frame.

#include <QFrame>
#include <QString>

class QPaintEvent;

namespace vcl {

class TPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TPanel(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
};

} // namespace vcl
