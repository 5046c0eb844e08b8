#include "ContrastStyle.h"

#include "Contrast.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

namespace kelvo::ui::theme {

namespace {

const char* const buttonSheetProperty = "kelvoButtonSheet";

QString buttonSheetFor(const QWidget* widget)
{
    const QWidget* root = widget;
    while (root->parentWidget())
        root = root->parentWidget();
    return root->property(buttonSheetProperty).toString();
}

QColor borderFor(const QStyleOption* option)
{
    const QPalette::ColorGroup group =
        option->state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    // A field with the focus keeps the style's mark of it, in a colour that is seen as well.
    if (option->state & QStyle::State_HasFocus)
        return readableOn(option->palette.color(group, QPalette::Highlight),
                          {option->palette.color(group, QPalette::Window)}, controlContrast);
    return controlBorder(option->palette, group);
}

void strokeRect(QPainter* painter, const QRect& rect, const QColor& colour, qreal radius = 0)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, radius > 0);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(colour, 1));
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (radius > 0)
        painter->drawRoundedRect(r, radius, radius);
    else
        painter->drawRect(r);
    painter->restore();
}

} // namespace

void ContrastStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (!(option->state & State_Enabled))
        return; // a disabled control is meant to recede
    switch (element) {
    case PE_IndicatorCheckBox:
        strokeRect(painter, option->rect, borderFor(option));
        break;
    case PE_IndicatorRadioButton: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        // A ring a pixel and a half wide whose inner pixels are fully covered.
        painter->setPen(QPen(borderFor(option), 1.5));
        const QRectF r = QRectF(option->rect).adjusted(1.25, 1.25, -1.25, -1.25);
        const qreal side = std::min(r.width(), r.height());
        QRectF circle(0, 0, side, side);
        circle.moveCenter(r.center());
        painter->drawEllipse(circle);
        painter->restore();
        break;
    }
    case PE_FrameLineEdit:
        // Line edits inside spin boxes and combo boxes get their frame from those.
        if (widget && widget->parentWidget() &&
            (widget->parentWidget()->inherits("QAbstractSpinBox") ||
             widget->parentWidget()->inherits("QComboBox")))
            break;
        strokeRect(painter, option->rect, borderFor(option), 2);
        break;
    case PE_Frame:
        // Text areas; lists and grids have theirs from PE_Frame as well, and gain by it.
        strokeRect(painter, option->rect, borderFor(option));
        break;
    default:
        break;
    }
}

void ContrastStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (!(option->state & State_Enabled))
        return;
    if (control == CC_SpinBox) {
        const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        if (spin && spin->frame)
            strokeRect(painter, option->rect, borderFor(option), 2);
    } else if (control == CC_ComboBox) {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (combo && combo->editable && combo->frame)
            strokeRect(painter, option->rect, borderFor(option), 2);
    }
}

void ContrastStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // The sheet's own style polishes the button again and comes back here: by then the button
    // has the sheet.
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        const QString sheet = buttonSheetFor(button);
        if (!sheet.isEmpty() && button->styleSheet() != sheet)
            button->setStyleSheet(sheet);
    }
}

void setButtonStyleSheet(QWidget* window, const QString& sheet)
{
    window->setProperty(buttonSheetProperty, sheet);
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->testAttribute(Qt::WA_WState_Polished) && button->styleSheet() != sheet)
            button->setStyleSheet(sheet);
}

void useContrastStyle()
{
    if (qobject_cast<ContrastStyle*>(QApplication::style()))
        return;
    // A style of the same kind as the one in use: the proxy takes it over.
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(new ContrastStyle(base));
}

} // namespace kelvo::ui::theme
