#pragma once
// TControlFont: a control's font as the toolkit publishes it, an object of its own under the
// name "Font" whose Color, Style, Name, Size and Height are read and written by name ("Font"
// then "Color" turns a control's text red). The attributes are those of the canvas's TFont
// (Style an OR of TFontStyle bits), and a TFont value can be taken or given whole. It belongs
// to one widget and writes every change straight into that widget's QFont and into the text
// roles of its palette, so the widget draws with it at once. Until a value is written the
// widget keeps the font and text colour it inherits. Backed by QFont and QPalette.

#include "ui/TColor.h"
#include "ui/TFont.h"

#include <QObject>
#include <QString>

class QWidget;

namespace vcl {

class TControlFont : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor NOTIFY changed)
    Q_PROPERTY(int Style READ Style WRITE SetStyle NOTIFY changed)
    Q_PROPERTY(QString Name READ Name WRITE SetName NOTIFY changed)
    Q_PROPERTY(int Size READ Size WRITE SetSize NOTIFY changed)
    Q_PROPERTY(int Height READ Height WRITE SetHeight NOTIFY changed)

public:
    /// The font of `control`, which also owns it.
    explicit TControlFont(QWidget* control);

    /// The text colour; clWindowText until written.
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    /// An OR of TFontStyle bits (fsBold, fsItalic, fsUnderline, fsStrikeOut); 0 for plain.
    int Style() const;
    void SetStyle(int style);
    /// The family name ("宋体"); a family the system lacks falls back through fontconfig.
    QString Name() const;
    void SetName(const QString& name);
    /// The size in points; 0 when the font was given in pixels and has no point size.
    int Size() const;
    void SetSize(int points);
    /// A negative number is the character height in pixels (-12: 12 pixels), as form layouts
    /// give it; a positive one is taken as the same height; 0 changes nothing.
    int Height() const;
    void SetHeight(int height);

    /// The attributes as a canvas font.
    TFont Value() const;
    /// Takes every attribute of `font`.
    void Assign(const TFont& font);
    /// Takes every attribute of `other`; a null font changes nothing.
    void Assign(const TControlFont* other);

signals:
    /// Emitted once for each change of any attribute.
    void changed();

private:
    QWidget* control() const;
    void applyFont(const QFont& font);

    TColor m_color = clWindowText;
};

} // namespace vcl
