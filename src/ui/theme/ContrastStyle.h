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
    using QProxyStyle::polish;
    using QProxyStyle::QProxyStyle;

    void polish(QWidget* widget) override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

// Puts a `ContrastStyle` around the application's style, once.
void useContrastStyle();

// Gives the push buttons of `window`, and of the windows and dialogs it owns, the style sheet
// `sheet`: those there now at once, others as they are first polished. A sheet on the window
// itself would put every widget in it through the style sheet machinery, which makes them
// slower to build, lay out and draw.
void setButtonStyleSheet(QWidget* window, const QString& sheet);

} // namespace kelvo::ui::theme
