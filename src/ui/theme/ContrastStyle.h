#pragma once

#include "Colours.h"

#include <QProxyStyle>

namespace kelvo::ui::theme {

// The desktop's widget style with the program's flat push buttons and with borders that can be seen: the
// boxes of check boxes, the rings of radio buttons and the frames of fields and spin boxes are drawn again
// over what the style drew, in a colour that stands at least 3:1 against the window (`controlBorder`). Styles
// such as Fusion derive these borders from the window colour, a shade or two away from it, which in a dark
// palette leaves them nearly invisible.
class ContrastStyle : public QProxyStyle
{
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Puts a `ContrastStyle` around the application's style, once.
void useContrastStyle();

// Gives the push buttons of `window`, and of the windows and dialogs it owns, the flat look:
// a gradient in a rounded border, the caption with room around it, the accent under the mouse
// and reversed while pressed. Drawn by the style rather than through a style sheet, which would
// make every widget of the window slower to build, lay out and draw.
void setFlatButtons(QWidget* window, const ButtonColours& colours);

} // namespace kelvo::ui::theme
