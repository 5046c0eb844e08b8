#pragma once

#include <QProxyStyle>

namespace kelvo::ui::theme {

// The desktop's widget style with borders that can be seen: the boxes of check boxes, the
// rings of radio buttons and the frames of fields and spin boxes are drawn again over what the
// style drew, in a colour that stands at least 3:1 against the window (`controlBorder`).
// Styles such as Fusion derive these borders from the window colour, a shade or two away
// from it, which in a dark palette leaves them nearly invisible.
class ContrastStyle : public QProxyStyle
{
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

// Puts a `ContrastStyle` around the application's style, once.
void useContrastStyle();

} // namespace kelvo::ui::theme
