#pragma once
// TControlFont: a control's font as the toolkit publishes it, an object of its own under the
// name "Font" whose Color, Style, Name, Size and Height are read and written by name
// ("Font" then "Color" turns a control's text red). It belongs to one widget and writes every
// change straight into that widget's QFont and into the text roles of its palette, so the
// widget draws with it at once. Until a value is written the widget keeps the font and text
// colour it inherits. (A canvas and cell-parameter handlers work with the plain value TFont.)
// Backed by QFont and QPalette.

#include "ui/TColor.h"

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
    /// Bits of Style.
    enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

    /// The font of `control`, which also owns it.
    explicit TControlFont(QWidget* control);

    /// The text colour; clWindowText until written.
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    /// An OR of TFontStyle bits; 0 for a plain font.
    int Style() const;
    void SetStyle(int style);
    /// The family name ("宋体"); a family the system lacks falls back through fontconfig.
    QString Name() const;
    void SetName(const QString& name);
    /// The size in points; 0 when the font was given in pixels and has no point size.
    int Size() const;
    void SetSize(int points);
    /// A negative number is the character height in pixels (-12: 12 pixels), as form layouts
    /// give it; a positive one the cell height, taken as pixels too; 0 changes nothing.
    int Height() const;
    void SetHeight(int height);

    /// Takes every attribute of `other`; a null font changes nothing.
    void Assign(const TControlFont* other);

signals:
    /// Emitted once for each change of any attribute.
    void changed();

private:
    QWidget* control() const;
    void applyFont(const class QFont& font);

    TColor m_color = clWindowText;
};

} // namespace vcl
